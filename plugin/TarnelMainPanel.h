// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/UrlOpener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The window's content at its logical size: the brand, the help button, the title with room
    for the UI-size control, the explanation, the update offer, and the footer with the
    "Enabled" switch and "Re-arm Notes". It owns these controls, lays them out and paints the
    panel behind them; the editor scales it as a whole and puts its dialogs over it. Tab and a
    screen reader take its controls in reading order, and it draws the focus mark of the
    buttons it owns.
*/
class TarnelMainPanel : public juce::Component
{
public:
    static constexpr int logicalWidth = 460;
    static constexpr int logicalHeight = 330;

    TarnelMainPanel();
    ~TarnelMainPanel() override;

    /** Places a control of the editor's in the title row (the UI-size control); it must be a
        child of the panel. */
    void setScaleControl (juce::Component* control);

    /** Shows the update offer with its download address, or hides it for an empty one. */
    void setUpdateOffer (const juce::URL& downloadUrl);

    juce::TextButton& getEnabledButton() noexcept { return enabledButton; }
    juce::TextButton& getHelpButton() noexcept { return helpButton; }

    /** The look of the small buttons in the header (help), for the editor's own. */
    juce::LookAndFeel& getSmallButtonLook() noexcept { return helpButtonLookAndFeel; }

    std::function<void()> onHelp;
    std::function<void()> onRearm;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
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

private:
    friend class EditorTestAccess;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void configureControls();
    void setReadingOrder();
    void updateEnabledTitle();
    void layOutFooter (juce::Rectangle<int> footer);
    void layOutMiddle (juce::Rectangle<int> middle);

    HelpButtonLookAndFeel helpButtonLookAndFeel;
    EnabledButtonLookAndFeel enabledButtonLookAndFeel;

    juce::Label brandLabel;
    juce::Label titleLabel;
    juce::TextButton helpButton;
    juce::Label descriptionLabel;
    kelvor::UrlOpener::Hyperlink updateLink;
    juce::TextButton enabledButton;
    juce::Label missedNoteLabel;
    juce::Label rearmHintLabel;
    juce::TextButton rearmButton;
    juce::Component* scaleControl = nullptr;

    // Where the layout put the footer and the line between its first two columns.
    juce::Rectangle<int> footerArea;
    int dividerX = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnelMainPanel)
};
