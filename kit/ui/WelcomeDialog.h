#pragma once

#include "UrlOpener.h"
#include "services/TelemetryClient.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kelvor
{
/**
    The first-run screen: a dimmed backdrop over the whole editor with a centred card that
    welcomes the user, describes the product and asks for consent to usage telemetry.

    "Continue" stores the toggle as the user's telemetry choice and marks the current welcome
    version as seen, so the dialog returns only when a release changes that version. There is
    no other way out: while it is visible it blocks the editor.
*/
class WelcomeDialog : public juce::Component
{
public:
    struct Config
    {
        juce::String description; // the product in one sentence
        juce::String termsUrl;    // the maker's terms page
    };

    /** The Continue button: a filled, rounded button with a focus ring. */
    class DialogButtonLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                             bool shouldDrawButtonAsDown) override;
    };

    /** The consent toggle: a rounded box with a tick, then the text. */
    class ToggleLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;
    };

    /** A bold link without underline that brightens under the mouse. */
    class LinkButton : public juce::HyperlinkButton
    {
    public:
        LinkButton (const juce::String& linkText, const juce::URL& address);

        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    protected:
        // Both overloads, so every click goes through the opener, never the framework's browser call.
        void clicked() override;
        void clicked (const juce::ModifierKeys&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinkButton)
    };

    /** The client gives the product name and keeps the choice; it must outlive the dialog. */
    WelcomeDialog (TelemetryClient& telemetry, Config config);
    ~WelcomeDialog() override;

    /** Shows the dialog, toggle on, when the current welcome version has not been seen yet. */
    bool showIfNeeded();

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The card inside a dialog of this size. */
    juce::Rectangle<int> getCardBounds() const;

    juce::ToggleButton& getConsentToggle() noexcept { return consentToggle; }
    juce::TextButton& getContinueButton() noexcept { return continueButton; }
    LinkButton& getTermsLink() noexcept { return termsLink; }
    const juce::String& getProductName() const noexcept { return productName; }
    juce::Rectangle<int> getDescriptionArea() const noexcept { return descriptionArea; }
    juce::Rectangle<int> getPrivacyHeadingArea() const noexcept { return privacyHeadingArea; }
    juce::Rectangle<int> getConsentTextArea() const noexcept { return consentTextArea; }

    /** Height of a text wrapped at the width, as the card measures its texts. */
    static int measureText (const juce::String& text, int width);

    /** Called after Continue with the toggle's state. */
    std::function<void (bool)> onClosed;

private:
    void continueClicked();
    void drawText (juce::Graphics&, const juce::String& text, juce::Rectangle<int> area, juce::Colour colour) const;

    TelemetryClient& telemetry;
    const juce::String productName;
    const juce::String description;
    DialogButtonLookAndFeel buttonLookAndFeel;
    ToggleLookAndFeel toggleLookAndFeel;
    juce::ToggleButton consentToggle;
    LinkButton termsLink;
    juce::TextButton continueButton { "Continue" };
    juce::Rectangle<int> descriptionArea, privacyHeadingArea, consentTextArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WelcomeDialog)
};
} // namespace kelvor
