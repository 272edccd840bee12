// SPDX-License-Identifier: GPL-3.0-or-later
#include "WelcomeDialog.h"

#include "Palette.h"
#include "Paragraph.h"
#include "services/ConsentStore.h"

namespace kelvor
{
namespace
{
namespace Colours
{
// The card colour also serves as Continue's text colour, so its label reads in the card colour on
// the accent fill.
const juce::Colour card = Palette::base;
const juce::Colour text = Palette::text;
const juce::Colour consentText = text.withAlpha (0.9f);
const juce::Colour accent = Palette::accent;
const juce::Colour tickDisabled = Palette::secondaryText;
} // namespace Colours

constexpr float textFontHeight = 13.5f;
constexpr float titleFontHeight = 22.0f;
constexpr float headingFontHeight = 16.0f;
// Paragraph spacing shared by measureText and drawText, so a measured height matches the drawn
// text.
constexpr float lineSpacing = 2.0f;

// Card layout.
constexpr int sideMargin = 12;
constexpr int topMargin = 4;
constexpr int maxCardWidth = 540;
constexpr int padding = 18;
constexpr int headerHeight = 45;
constexpr int footerHeight = 40;
constexpr int stackGap = 10;
constexpr int descriptionGap = 2;
constexpr int minDescriptionHeight = 18;
constexpr int headingHeight = 18;
constexpr int toggleHeight = 22;
// Every part of the card stack except the two wrapped texts, whose heights depend on the width and
// are measured each time getCardBounds or layOutCard runs.
constexpr int fixedHeight =
    headerHeight + stackGap + descriptionGap + headingHeight + toggleHeight + stackGap + footerHeight; // 147
constexpr int buttonInset = 6;
constexpr int buttonTextInset = 6;
constexpr int continueWidth = 88;
constexpr int maxLinkWidth = 144;

// Used when the client's product name is empty or only spaces.
const juce::String defaultProductName ("Product");
const juce::String privacyHeading ("Privacy");

juce::Font makeFont (float height, bool bold)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

// The one way paragraphs are built, for measuring and for drawing alike; if the two differed, the
// card would be sized for text other than what it draws.
juce::AttributedString makeParagraph (const juce::String& text, juce::Colour colour)
{
    return Paragraph::make (text, makeFont (textFontHeight, false), colour, lineSpacing);
}

// Example: "  Tarnel " gives "Tarnel"; "   " trims to empty and gives the fallback.
juce::String trimmedOr (const juce::String& text, const juce::String& fallback)
{
    const auto trimmed = text.trim();
    return trimmed.isEmpty() ? fallback : trimmed;
}

DialogLook::Style style()
{
    DialogLook::Style s;
    s.textHeight = textFontHeight;
    s.textInset = buttonTextInset;
    return s;
}

} // namespace

//==============================================================================
WelcomeDialog::WelcomeDialog (TelemetryClient& client, Config config)
    : Overlay (Layer::welcome, style(), DialogLook::formFrame (headerHeight, footerHeight, 0.72f, 0.38f)),
      telemetry (client),
      productName (trimmedOr (client.config.productName, defaultProductName)),
      description (config.description.trim()),
      termsLink ("Terms & Privacy", juce::URL (config.termsUrl))
{
    // The dialog's name doubles as its accessible title; paintCard builds the same heading text.
    setName ("Welcome to " + productName);
    setTitle (getName());
    // Escape is turned off, so Continue is the only way to close the dialog and record a choice.
    setClosesOnEscape (false);

    // These readings are added hidden with addChildComponent; paintCard draws the visible text,
    // and layOutCard lays each reading over the area its text is drawn in.
    titleReading.setText (getName());
    descriptionReading.setText (description);
    privacyHeadingReading.setText (privacyHeading);
    consentReading.setText (ConsentStore::getConsentDescription());

    for (auto* reading : { &titleReading, &descriptionReading, &privacyHeadingReading, &consentReading })
        addChildComponent (*reading);

    consentToggle.setButtonText ("Help improve " + productName);
    // The consent toggle starts on; showIfNeeded sets it on again each time the dialog is shown.
    consentToggle.setToggleState (true, juce::dontSendNotification);
    consentToggle.setColour (juce::ToggleButton::textColourId, Colours::text);
    consentToggle.setColour (juce::ToggleButton::tickColourId, Colours::accent);
    consentToggle.setColour (juce::ToggleButton::tickDisabledColourId, Colours::tickDisabled);
    consentToggle.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    consentToggle.setTooltip (ConsentStore::getConsentDescription());
    addAndMakeVisible (consentToggle);

    termsLink.setFont (makeFont (textFontHeight, true), false, juce::Justification::centredLeft);
    termsLink.setColour (juce::HyperlinkButton::textColourId, Colours::accent);
    termsLink.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (termsLink);

    DialogLook::setPrimary (continueButton);
    continueButton.setColour (juce::TextButton::buttonColourId, Colours::accent);
    continueButton.setColour (juce::TextButton::textColourOffId, Colours::card);
    continueButton.setColour (juce::TextButton::textColourOnId, Colours::card);
    continueButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    continueButton.onClick = [this] { continueClicked(); };
    addAndMakeVisible (continueButton);
}

WelcomeDialog::~WelcomeDialog() = default;

bool WelcomeDialog::showIfNeeded()
{
    // Returns false without touching the dialog when the client says the welcome is already seen.
    if (! telemetry.shouldShowWelcome())
        return false;

    consentToggle.setToggleState (true, juce::dontSendNotification);
    show();
    return true;
}

void WelcomeDialog::continueClicked()
{
    // Read before close() and handed to onClosed, so the callback gets the choice as it stood when
    // Continue was clicked.
    const bool consent = consentToggle.getToggleState();

    // Both are queued, never waited for. The welcome is marked in the same record as the
    // choice (the record read back includes what is queued), so the two are stored together
    // or not at all: a failed write never keeps an earlier consent the user has just
    // declined without asking again. The dialog then comes back with the next editor.
    if (telemetry.setTelemetryEnabled (consent))
        telemetry.markWelcomeShown();

    // Closed before onClosed runs, so the callback sees the dialog already gone.
    close();

    if (onClosed)
        onClosed (consent);
}

int WelcomeDialog::measureText (const juce::String& text, int width)
{
    juce::TextLayout layout;
    // A width below 1, as on a card narrower than its padding, is raised to 1 so the layout still
    // has a width to wrap at.
    layout.createLayout (makeParagraph (text, Colours::text), (float) juce::jmax (1, width));
    // Rounds up to whole pixels and never returns less than 1: a height of 37.2 gives 38, 37.0
    // gives 37.
    return juce::jmax (1, (int) (layout.getHeight() + 0.999f));
}

juce::Rectangle<int> WelcomeDialog::getCardBounds() const
{
    // Example: a dialog 400 wide gives a 376-wide card, one 800 wide is held to 540, and one under
    // 24 wide gives 0.
    const auto cardWidth = juce::jmin (juce::jmax (getWidth() - 2 * sideMargin, 0), maxCardWidth);
    const auto textWidth = juce::jmax (cardWidth - 2 * padding, 1);
    // Example: a description measuring 36 and a consent text measuring 54 give 36 + 54 + 147 =
    // 237; a one-line description under 18 still counts as 18.
    const auto contentHeight = juce::jmax (measureText (description, textWidth), minDescriptionHeight)
                               + measureText (ConsentStore::getConsentDescription(), textWidth) + fixedHeight;

    return centreCard (getLocalBounds(), sideMargin, topMargin, maxCardWidth, contentHeight);
}

void WelcomeDialog::layOutCard (juce::Rectangle<int> card)
{
    const auto header = DialogLook::getHeaderArea (card, getFrame());
    const auto footer = DialogLook::getFooterArea (card, getFrame());
    const auto inner = juce::jmax (card.getWidth() - 2 * padding, 0);
    const auto textLeft = card.getX() + padding;

    // Continue keeps its full 88 pixels at the right; the link gets up to 144 from the left of
    // what remains.
    auto buttonRow = footer.reduced (padding, buttonInset);
    continueButton.setBounds (buttonRow.removeFromRight (continueWidth));
    termsLink.setBounds (buttonRow.removeFromLeft (maxLinkWidth));

    // The stack: each item takes what it needs of the room left, so a low card cuts the later
    // items first.
    auto nextTop = header.getBottom() + stackGap;
    // Example: a 300-high card with a 45 header and 40 footer leaves 300 - 45 - 40 - 20 = 195.
    auto room = juce::jmax (card.getHeight() - header.getHeight() - footer.getHeight() - 2 * stackGap, 0);

    const auto take = [&] (int height)
    {
        // Each item is cut to the room left. With 60 left: description 36 leaves 24, the gap 2
        // leaves 22, heading 18 leaves 4, the toggle gets 4, and the consent text gets 0.
        const juce::Rectangle<int> area (textLeft, nextTop, inner, juce::jmin (height, room));
        nextTop += area.getHeight();
        room -= area.getHeight();
        return area;
    };

    descriptionArea = take (juce::jmax (measureText (description, inner), minDescriptionHeight));
    // Only spaces the stack; the returned area is not kept.
    take (descriptionGap);
    privacyHeadingArea = take (headingHeight);
    consentToggle.setBounds (take (toggleHeight));
    consentTextArea = take (measureText (ConsentStore::getConsentDescription(), inner));

    titleReading.setBounds (header.reduced (padding, 0));
    descriptionReading.setBounds (descriptionArea);
    privacyHeadingReading.setBounds (privacyHeadingArea);
    consentReading.setBounds (consentTextArea);
}

void WelcomeDialog::drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                              juce::Colour colour) const
{
    // Skips items the stack cut to zero height.
    if (area.isEmpty())
        return;

    // A low card cuts the text to its area rather than letting it run into the footer.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (area);

    juce::TextLayout layout;
    // Laid out in the area's height as well as its width, and drawn inside the clip set above.
    layout.createLayout (makeParagraph (text, colour), (float) area.getWidth(), (float) area.getHeight());
    layout.draw (g, area.toFloat());
}

void WelcomeDialog::paintCard (juce::Graphics& g, juce::Rectangle<int> card)
{
    const auto header = DialogLook::getHeaderArea (card, getFrame());

    g.setColour (Colours::text);
    g.setFont (makeFont (titleFontHeight, true));
    g.drawFittedText ("Welcome to " + productName, header.reduced (padding, 0), juce::Justification::centredLeft, 1);

    drawText (g, description, descriptionArea, Colours::text);

    g.setColour (Colours::accent);
    g.setFont (makeFont (headingFontHeight, true));
    g.drawFittedText (privacyHeading, privacyHeadingArea, juce::Justification::centredLeft, 1);

    // The consent paragraph is drawn in the text colour at 90% alpha.
    drawText (g, ConsentStore::getConsentDescription(), consentTextArea, Colours::consentText);
}
} // namespace kelvor
