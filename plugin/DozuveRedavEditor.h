#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class DozuveRedavProcessor;

/**
    The plug-in window: title, explanation, the "Enabled" switch bound to the parameter and the
    "Re-arm Notes" button. Everything is laid out at 460 x 330 logical pixels inside a content
    wrapper that is scaled as a whole to the window.
*/
class DozuveRedavEditor : public juce::AudioProcessorEditor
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

private:
    friend class EditorTestAccess;

    void configureControls();
    void layOut();

    DozuveRedavProcessor& processor;

    juce::Label brandLabel;
    juce::Label titleLabel;
    HelpButtonLookAndFeel helpButtonLookAndFeel;
    juce::TextButton helpButton;
    juce::Label descriptionLabel;
    juce::HyperlinkButton updateLink;
    EnabledButtonLookAndFeel enabledButtonLookAndFeel;
    juce::TextButton enabledButton;
    juce::Label missedNoteLabel;
    juce::Label rearmHintLabel;
    juce::TextButton rearmButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> enabledAttachment;
    ContentWrapper contentWrapper;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DozuveRedavEditor)
};
