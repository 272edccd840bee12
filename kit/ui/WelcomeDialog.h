// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AccessibleText.h"
#include "Overlay.h"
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
class WelcomeDialog : public Overlay
{
public:
    struct Config
    {
        juce::String description; // the product in one sentence
        juce::String termsUrl;    // the maker's terms page
    };

    /** The client gives the product name and keeps the choice; it must outlive the dialog. */
    WelcomeDialog (TelemetryClient& telemetry, Config config);
    ~WelcomeDialog() override;

    /** Shows the dialog, toggle on, when the current welcome version has not been seen yet. */
    bool showIfNeeded();

    /** The card inside a dialog of this size: as high as its texts need. */
    juce::Rectangle<int> getCardBounds() const override;

    juce::ToggleButton& getConsentToggle() noexcept { return consentToggle; }
    juce::TextButton& getContinueButton() noexcept { return continueButton; }
    UrlOpener::Hyperlink& getTermsLink() noexcept { return termsLink; }
    const juce::String& getProductName() const noexcept { return productName; }
    juce::Rectangle<int> getDescriptionArea() const noexcept { return descriptionArea; }
    juce::Rectangle<int> getPrivacyHeadingArea() const noexcept { return privacyHeadingArea; }
    juce::Rectangle<int> getConsentTextArea() const noexcept { return consentTextArea; }

    /** Height of a text wrapped at the width, as the card measures its texts. */
    static int measureText (const juce::String& text, int width);

    /** Called after Continue with the toggle's state. */
    std::function<void (bool)> onClosed;

private:
    void paintCard (juce::Graphics&, juce::Rectangle<int> card) override;
    void layOutCard (juce::Rectangle<int> card) override;
    void continueClicked();
    void drawText (juce::Graphics&, const juce::String& text, juce::Rectangle<int> area, juce::Colour colour) const;

    TelemetryClient& telemetry;
    const juce::String productName;
    const juce::String description;
    juce::ToggleButton consentToggle;
    UrlOpener::Hyperlink termsLink;
    juce::TextButton continueButton { "Continue" };
    juce::Rectangle<int> descriptionArea, privacyHeadingArea, consentTextArea;
    AccessibleText titleReading, descriptionReading, privacyHeadingReading, consentReading;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WelcomeDialog)
};
} // namespace kelvor
