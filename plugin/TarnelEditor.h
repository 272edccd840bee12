// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TarnelHelpDialog.h"
#include "TarnelMainPanel.h"
#include "ui/EditorScale.h"
#include "ui/KeyboardFocus.h"
#include "ui/PopupMenuPlacement.h"
#include "ui/RememberedEditorSize.h"
#include "ui/SupportDialog.h"
#include "ui/UiSizeButton.h"
#include "ui/WelcomeDialog.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class TarnelProcessor;

/**
    The plug-in window: the main panel (`TarnelMainPanel`) scaled as a whole to the window,
    the UI-size control and the resize corner that choose the scale, the dialogs over the
    panel, and the wiring of all of them to the processor and the kit's services. Menus open
    inside the window. It follows whether the window is worked by keyboard or mouse, for the
    focus marks, and keeps only the keys it uses: the others reach the host's shortcuts.
*/
class TarnelEditor : public juce::AudioProcessorEditor, private juce::ChangeListener
{
public:
    static constexpr int logicalWidth = TarnelMainPanel::logicalWidth;
    static constexpr int logicalHeight = TarnelMainPanel::logicalHeight;

    explicit TarnelEditor (TarnelProcessor&);
    ~TarnelEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Space presses the focused button; every other key is left to the host. */
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusOfChildComponentChanged (FocusChangeType) override;

    /** The scaled area that holds every control. */
    TarnelMainPanel& getContent() noexcept { return mainPanel; }

    /** The current project as the support dialog attaches it; empty when it cannot be captured. */
    juce::String createSupportProjectJson();

    /** The resize grip in the window's bottom-right corner; a double-click resets the scale. */
    struct ScaleResetCorner : public juce::ResizableCornerComponent
    {
        ScaleResetCorner (TarnelEditor& owner, juce::ComponentBoundsConstrainer* ownerConstrainer);
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;

        TarnelEditor* editor;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaleResetCorner)
    };

private:
    friend class EditorTestAccess;

    void createDialogs();
    void openHelpDialog();
    void openSupportDialog();
    void refreshHelpDialog();
    void refreshUpdateBanner();
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    TarnelProcessor& processor;

    /** Asks for the heartbeat that follows an opening of the window, once. Owned by the editor,
        so a window closed sooner asks for nothing and leaves nothing pending behind. */
    struct OpeningHeartbeat : public juce::Timer
    {
        explicit OpeningHeartbeat (TarnelProcessor& p) : owner (p) {}
        void timerCallback() override;

        TarnelProcessor& owner;
    };

    OpeningHeartbeat openingHeartbeat { processor };
    kelvor::KeyboardFocus::PointerWatcher pointerWatcher;

    TarnelMainPanel mainPanel;
    std::unique_ptr<TarnelHelpDialog> helpDialog;
    std::unique_ptr<kelvor::SupportDialog> supportDialog;
    std::unique_ptr<kelvor::WelcomeDialog> welcomeDialog;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> enabledAttachment;
    kelvor::PopupMenuPlacement::Host menuHost;
    std::unique_ptr<ScaleResetCorner> scaleResetCorner;
    std::unique_ptr<kelvor::RememberedEditorSize> rememberedSize;
    std::unique_ptr<kelvor::EditorScale> editorScale;
    std::unique_ptr<kelvor::UiSizeButton> uiSizeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnelEditor)
};
