#include "WelcomeDialog.h"

#include "Palette.h"
namespace kelvor
{
namespace
{
namespace Colours
{
const juce::Colour dimming = Palette::dimming;
const juce::Colour card = Palette::base;
const juce::Colour headerBand = Palette::raised;
const juce::Colour footerBand = Palette::surface.withAlpha (0.72f);
const juce::Colour border = Palette::border;
const juce::Colour footerLine = border.withAlpha (0.38f);
const juce::Colour text = Palette::text;
const juce::Colour consentText = text.withAlpha (0.9f);
const juce::Colour buttonFocus = text.withAlpha (0.82f);
const juce::Colour accent = Palette::accent;
const juce::Colour toggleFocus = accent.withAlpha (0.72f);
const juce::Colour tickDisabled = Palette::secondaryText;
const juce::Colour box = Palette::field;
const juce::Colour boxHover = Palette::fieldHover;
const juce::Colour linkHover { 0xff39c5cf };
} // namespace Colours

constexpr float hoverMix = 0.14f;
constexpr float pressMix = 0.24f;
constexpr float cornerRadius = 6.0f;
constexpr float textFontHeight = 13.5f;
constexpr float titleFontHeight = 22.0f;
constexpr float headingFontHeight = 16.0f;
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
constexpr int fixedHeight = headerHeight + stackGap + descriptionGap + headingHeight + toggleHeight + stackGap
                            + footerHeight; // 147
constexpr int buttonInset = 6;
constexpr int continueWidth = 88;
constexpr int maxLinkWidth = 144;

const juce::String defaultProductName ("Product");
const juce::String privacyHeading ("Privacy");

juce::Font makeFont (float height, bool bold)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

juce::AttributedString makeParagraph (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString attributed;
    attributed.append (text, makeFont (textFontHeight, false), colour);
    attributed.setJustification (juce::Justification::topLeft);
    attributed.setLineSpacing (lineSpacing);
    attributed.setWordWrap (juce::AttributedString::byWord);
    return attributed;
}

juce::String trimmedOr (const juce::String& text, const juce::String& fallback)
{
    const auto trimmed = text.trim();
    return trimmed.isEmpty() ? fallback : trimmed;
}
} // namespace

//==============================================================================
void WelcomeDialog::DialogButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                                   const juce::Colour& background, bool over,
                                                                   bool down)
{
    auto fill = background;

    if (over)
        fill = fill.interpolatedWith (Colours::accent, hoverMix);

    if (down)
        fill = fill.interpolatedWith (Colours::accent, pressMix);

    const juce::Rectangle<float> area (0.5f, 0.5f, (float) juce::jmax (button.getWidth() - 1, 0),
                                       (float) juce::jmax (button.getHeight() - 1, 0));
    g.setColour (fill);
    g.fillRoundedRectangle (area, cornerRadius);

    const bool primary = (bool) button.getProperties()["isPrimary"];
    g.setColour (primary ? Colours::accent : Colours::border);
    g.drawRoundedRectangle (area, cornerRadius, 1.0f);

    if (button.hasKeyboardFocus (false))
    {
        const juce::Rectangle<float> ring (area.getX() + 2.0f, area.getY() + 2.0f,
                                           juce::jmax (area.getWidth() - 4.0f, 0.0f),
                                           juce::jmax (area.getHeight() - 4.0f, 0.0f));
        g.setColour (Colours::buttonFocus);
        g.drawRoundedRectangle (ring, 4.0f, 1.0f);
    }
}

void WelcomeDialog::DialogButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool,
                                                             bool)
{
    g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                            : juce::TextButton::textColourOffId));
    g.setFont (makeFont (textFontHeight, true));
    g.drawFittedText (button.getButtonText(), 6, 0, juce::jmax (button.getWidth() - 12, 0), button.getHeight(),
                      juce::Justification::centred, 1);
}

//==============================================================================
void WelcomeDialog::ToggleLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool over,
                                                         bool down)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();
    const auto column = juce::jmin (w, 20);

    const juce::Rectangle<float> box ((float) ((column - 16) / 2) + 0.5f, (float) ((h - 16) / 2) + 0.5f, 15.0f,
                                      15.0f);
    auto fill = over ? Colours::boxHover : Colours::box;

    if (down)
        fill = fill.interpolatedWith (Colours::accent, hoverMix);

    g.setColour (fill);
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (Colours::border);
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    if (button.getToggleState())
    {
        juce::Path tick;
        tick.startNewSubPath (box.getX() + 3.0f, box.getY() + 7.5f);
        tick.lineTo (box.getX() + 6.5f, box.getY() + 11.8f);
        tick.lineTo (box.getX() + 12.4f, box.getY() + 3.2f);

        g.setColour (button.isEnabled() ? Colours::text : Colours::tickDisabled);
        g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (makeFont (textFontHeight, true));
    g.drawFittedText (button.getButtonText(), column + 4, 0, juce::jmax (w - column - 4, 0), h,
                      juce::Justification::centredLeft, 1);

    if (button.hasKeyboardFocus (false))
    {
        g.setColour (Colours::toggleFocus);
        g.drawRoundedRectangle ({ 0.5f, 0.5f, (float) juce::jmax (w - 1, 0), (float) juce::jmax (h - 1, 0) }, 4.0f,
                                1.0f);
    }
}

//==============================================================================
WelcomeDialog::LinkButton::LinkButton (const juce::String& linkText, const juce::URL& address)
    : juce::HyperlinkButton (linkText, address)
{
}

void WelcomeDialog::LinkButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    auto colour = findColour (juce::HyperlinkButton::textColourId);

    if (down)
        colour = Colours::linkHover.withAlpha (0.95f);
    else if (over)
        colour = Colours::linkHover.withAlpha (0.88f);

    g.setColour (colour);
    g.setFont (makeFont (textFontHeight, true));
    g.drawText (getButtonText(), getLocalBounds().reduced (1, 0), juce::Justification::centredLeft, true);
}

void WelcomeDialog::LinkButton::clicked()
{
    UrlOpener::open (getURL());
}

void WelcomeDialog::LinkButton::clicked (const juce::ModifierKeys&)
{
    clicked();
}

//==============================================================================
WelcomeDialog::WelcomeDialog (TelemetryClient& client, Config config)
    : telemetry (client),
      productName (trimmedOr (client.config.productName, defaultProductName)),
      description (config.description.trim()),
      termsLink ("Terms & Privacy", juce::URL (config.termsUrl))
{
    setName ("Welcome to " + productName);
    setInterceptsMouseClicks (true, true);

    consentToggle.setLookAndFeel (&toggleLookAndFeel);
    consentToggle.setButtonText ("Help improve " + productName);
    consentToggle.setToggleState (true, juce::dontSendNotification);
    consentToggle.setColour (juce::ToggleButton::textColourId, Colours::text);
    consentToggle.setColour (juce::ToggleButton::tickColourId, Colours::accent);
    consentToggle.setColour (juce::ToggleButton::tickDisabledColourId, Colours::tickDisabled);
    consentToggle.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    consentToggle.setTooltip (TelemetryClient::getConsentDescription());
    addAndMakeVisible (consentToggle);

    termsLink.setColour (juce::HyperlinkButton::textColourId, Colours::accent);
    termsLink.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (termsLink);

    continueButton.setLookAndFeel (&buttonLookAndFeel);
    continueButton.getProperties().set ("isPrimary", true);
    continueButton.setColour (juce::TextButton::buttonColourId, Colours::accent);
    continueButton.setColour (juce::TextButton::textColourOffId, Colours::card);
    continueButton.setColour (juce::TextButton::textColourOnId, Colours::card);
    continueButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    continueButton.onClick = [this] { continueClicked(); };
    addAndMakeVisible (continueButton);

    setVisible (false);
}

WelcomeDialog::~WelcomeDialog()
{
    consentToggle.setLookAndFeel (nullptr);
    continueButton.setLookAndFeel (nullptr);
}

bool WelcomeDialog::showIfNeeded()
{
    if (! telemetry.shouldShowWelcome())
        return false;

    consentToggle.setToggleState (true, juce::dontSendNotification);
    setVisible (true);
    return true;
}

void WelcomeDialog::continueClicked()
{
    const bool consent = consentToggle.getToggleState();

    // The welcome counts as seen only once the choice is stored: otherwise a write failing
    // for a moment could keep an earlier consent the user has just declined, and never ask
    // again. A failed write still lets the user in; the dialog comes back with the next editor.
    if (telemetry.setTelemetryEnabled (consent))
        telemetry.markWelcomeShown();

    setVisible (false);

    if (onClosed)
        onClosed (consent);
}

int WelcomeDialog::measureText (const juce::String& text, int width)
{
    juce::TextLayout layout;
    layout.createLayout (makeParagraph (text, Colours::text), (float) juce::jmax (1, width));
    return juce::jmax (1, (int) (layout.getHeight() + 0.999f));
}

juce::Rectangle<int> WelcomeDialog::getCardBounds() const
{
    const auto bounds = getLocalBounds();
    const auto cw = juce::jmax (bounds.getWidth() - 2 * sideMargin, 0);
    const auto cardWidth = juce::jmin (cw, maxCardWidth);
    const auto textWidth = juce::jmax (cardWidth - 2 * padding, 1);

    const auto d = measureText (description, textWidth);
    const auto e = measureText (TelemetryClient::getConsentDescription(), textWidth);
    const auto contentHeight = juce::jmax (d, minDescriptionHeight) + e + fixedHeight;

    const auto ah = juce::jmax (bounds.getHeight() - 2 * topMargin, 0);
    const auto cardHeight = juce::jmin (ah, contentHeight);

    return { bounds.getX() + (cw - cardWidth) / 2 + sideMargin, bounds.getY() + (ah - cardHeight) / 2 + topMargin,
             cardWidth, cardHeight };
}

void WelcomeDialog::resized()
{
    const auto card = getCardBounds();
    const auto hh = juce::jmin (card.getHeight(), headerHeight);
    const auto fh = juce::jmin (card.getHeight() - hh, footerHeight);
    const auto inner = juce::jmax (card.getWidth() - 2 * padding, 0);
    const auto x = card.getX() + padding;

    const auto buttonTop = card.getBottom() - fh + buttonInset;
    const auto buttonHeight = juce::jmax (fh - 2 * buttonInset, 0);
    const auto b = juce::jmin (inner, continueWidth);
    continueButton.setBounds (x + inner - b, buttonTop, b, buttonHeight);
    termsLink.setBounds (x, buttonTop, juce::jmax (juce::jmin (inner - b, maxLinkWidth), 0), buttonHeight);

    // The stack: each item takes what it needs of the room left, so a low card cuts the later
    // items first.
    auto y = card.getY() + hh + stackGap;
    auto room = juce::jmax (card.getHeight() - hh - fh - 2 * stackGap, 0);

    const auto take = [&] (int height)
    {
        const juce::Rectangle<int> area (x, y, inner, juce::jmin (height, room));
        y += area.getHeight();
        room -= area.getHeight();
        return area;
    };

    descriptionArea = take (juce::jmax (measureText (description, inner), minDescriptionHeight));
    take (descriptionGap);
    privacyHeadingArea = take (headingHeight);
    consentToggle.setBounds (take (toggleHeight));
    consentTextArea = take (measureText (TelemetryClient::getConsentDescription(), inner));
}

void WelcomeDialog::drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                              juce::Colour colour) const
{
    if (area.isEmpty())
        return;

    // A low card cuts the text to its area rather than letting it run into the footer.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (area);

    juce::TextLayout layout;
    layout.createLayout (makeParagraph (text, colour), (float) area.getWidth(), (float) area.getHeight());
    layout.draw (g, area.toFloat());
}

void WelcomeDialog::paint (juce::Graphics& g)
{
    const auto card = getCardBounds();
    const auto hh = juce::jmin (card.getHeight(), headerHeight);
    const auto fh = juce::jmin (card.getHeight() - hh, footerHeight);

    g.fillAll (Colours::dimming);

    const juce::Rectangle<float> cardArea ((float) card.getX() + 0.5f, (float) card.getY() + 0.5f,
                                           (float) juce::jmax (card.getWidth() - 1, 0),
                                           (float) juce::jmax (card.getHeight() - 1, 0));
    g.setColour (Colours::card);
    g.fillRoundedRectangle (cardArea, cornerRadius);

    juce::Path header;
    header.addRoundedRectangle ((float) card.getX(), (float) card.getY(), (float) card.getWidth(), (float) hh,
                                cornerRadius, cornerRadius, true, true, false, false);
    g.setColour (Colours::headerBand);
    g.fillPath (header);

    g.setColour (Colours::text);
    g.setFont (makeFont (titleFontHeight, true));
    g.drawFittedText ("Welcome to " + productName, card.getX() + padding, card.getY(),
                      juce::jmax (card.getWidth() - 2 * padding, 0), hh, juce::Justification::centredLeft, 1);

    const auto footerTop = card.getBottom() - fh;
    {
        // Kept inside the card's rounded bottom corners.
        juce::Graphics::ScopedSaveState state (g);
        juce::Path rounded;
        rounded.addRoundedRectangle (card.toFloat(), cornerRadius);
        g.reduceClipRegion (rounded);

        g.setColour (Colours::footerBand);
        g.fillRect (card.getX(), footerTop, card.getWidth(), fh);
        g.setColour (Colours::footerLine);
        g.drawLine ((float) card.getX() + 1.0f, (float) footerTop, (float) card.getRight() - 1.0f,
                    (float) footerTop, 1.0f);
    }

    drawText (g, description, descriptionArea, Colours::text);

    g.setColour (Colours::accent);
    g.setFont (makeFont (headingFontHeight, true));
    g.drawFittedText (privacyHeading, privacyHeadingArea, juce::Justification::centredLeft, 1);

    drawText (g, TelemetryClient::getConsentDescription(), consentTextArea, Colours::consentText);

    g.setColour (Colours::border);
    g.drawRoundedRectangle (cardArea, cornerRadius, 2.0f);
}
} // namespace kelvor
