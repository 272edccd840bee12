#pragma once

#include "TarnelHelpDialog.h"
#include "ui/EditorScaling.h"
#include "ui/PopupMenuPlacement.h"
#include "ui/SupportDialog.h"
#include "ui/UrlOpener.h"
#include "ui/WelcomeDialog.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class DozuveRedavProcessor;

/**
    The plug-in window: title, explanation, the "Enabled" switch bound to the parameter and the
    "Re-arm Notes" button. Everything is laid out at 460 x 330 logical pixels inside a content
    wrapper that is scaled as a whole to the window; the UI-size control in the title row and the
    resize corner choose the scale, and menus open inside the window.

    The dialogs are overlays in the wrapper covering its whole area; each layout sizes them and
    keeps them in their order without moving the keyboard focus.
*/
class DozuveRedavEditor : public juce::AudioProcessorEditor,
                          private juce::ChangeListener
{
public:
    static constexpr int logicalWidth = 460;
    static constexpr int logicalHeight = 330;

    explicit DozuveRedavEditor (DozuveRedavProcessor&);
    ~DozuveRedavEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The scaled area that holds every control. */
    juce::Component& getContent() noexcept { return contentWrapper; }

    /** The current project as the support dialog attaches it; empty when it cannot be captured. */
    juce::String createSupportProjectJson();

    //==============================================================================
    class ContentWrapper : public juce::Component
    {
    public:
        ContentWrapper() = default;
        void setEditor (DozuveRedavEditor* newEditor) noexcept { editor = newEditor; }
        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        DozuveRedavEditor* editor = nullptr;
    };

    class EnabledButtonLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool isHighlighted, bool isDown) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    };

    class HelpButtonLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool isHighlighted, bool isDown) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    };

    /** The resize grip in the window's bottom-right corner; a double-click resets the scale. */
    struct ScaleResetCorner : public juce::ResizableCornerComponent
    {
        ScaleResetCorner (DozuveRedavEditor& owner, juce::ComponentBoundsConstrainer* ownerConstrainer);
        void mouseDoubleClick (const juce::MouseEvent&) override;

        DozuveRedavEditor* editor;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaleResetCorner)
    };

private:
    friend class EditorTestAccess;

    void configureControls();
    void createDialogs();
    void layOut();

    void openHelpDialog();
    void openSupportDialog();
    void refreshHelpDialog();
    void refreshUpdateBanner();
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    DozuveRedavProcessor& processor;

    /** Asks for the heartbeat that follows an opening of the window, once. Owned by the editor,
        so a window closed sooner asks for nothing and leaves nothing pending behind. */
    struct OpeningHeartbeat : public juce::Timer
    {
        explicit OpeningHeartbeat (DozuveRedavProcessor& p) : owner (p) {}
        void timerCallback() override;

        DozuveRedavProcessor& owner;
    };

    OpeningHeartbeat openingHeartbeat { processor };

    juce::Label brandLabel;
    juce::Label titleLabel;
    HelpButtonLookAndFeel helpButtonLookAndFeel;
    juce::TextButton helpButton;
    juce::Label descriptionLabel;
    kelvor::UrlOpener::Hyperlink updateLink;
    EnabledButtonLookAndFeel enabledButtonLookAndFeel;
    juce::TextButton enabledButton;
    juce::Label missedNoteLabel;
    juce::Label rearmHintLabel;
    juce::TextButton rearmButton;
    std::unique_ptr<TarnelHelpDialog> helpDialog;
    std::unique_ptr<kelvor::SupportDialog> supportDialog;
    std::unique_ptr<kelvor::WelcomeDialog> welcomeDialog;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> enabledAttachment;
    ContentWrapper contentWrapper;
    kelvor::PopupMenuPlacement::Host menuHost;
    std::unique_ptr<ScaleResetCorner> scaleResetCorner;
    std::unique_ptr<kelvor::EditorScaling> editorScaling;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DozuveRedavEditor)
};
