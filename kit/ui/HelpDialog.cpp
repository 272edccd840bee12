// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpDialog.h"

#include <algorithm>

#include "Palette.h"
#include "services/ConsentStore.h"

namespace kelvor
{
namespace
{
namespace Colours
{
const juce::Colour control = Palette::surface;
const juce::Colour border = Palette::border;
const juce::Colour accent = Palette::accent;
const juce::Colour text = Palette::text;
const juce::Colour secondaryText = Palette::secondaryText;
const juce::Colour update = Palette::highlight;
const juce::Colour iconHover { 0xffffffff };
} // namespace Colours

const juce::String title ("Help & Privacy");
const juce::String copyIdText ("Copy ID");
const juce::String copiedText ("Copied");
constexpr int copiedFeedbackMs = 1200;
constexpr int tooltipDelayMs = 700;

// Panel and header, in dialog pixels.
constexpr int maxMargin = 40;
constexpr int marginDivisor = 12;
constexpr int maxPanelWidth = 880;
constexpr int maxPanelHeight = 680;
constexpr float cornerRadius = 6.0f;
constexpr int headerHeight = 55;
constexpr int footerHeight = 38;
constexpr int sidePadding = 25;
constexpr int closeWidth = 68;
constexpr int closeHeight = 24;
constexpr int closeTop = 15;
constexpr int closeOffset = 43; // from the inner right edge to the close button's x
constexpr int compactPanelWidth = 560;
constexpr int iconGap = 12;
constexpr int titleGap = 8;
constexpr int versionWidth = 90;
constexpr int bodyInset = 10;
constexpr int scrollBarThickness = 6;
constexpr int scrollStepX = 16;
constexpr int scrollStepY = 48;
constexpr int contentScrollBarRoom = 12;

// Body layout, in content pixels.
constexpr int textLeft = 20;
constexpr int bodyTop = 20;
constexpr int textInset = 40;
constexpr int cardTextX = 32;
constexpr int linkHeight = 24;
constexpr float headingHeight = 18.0f;
constexpr float bodyHeight = 14.0f;
constexpr float linkFontHeight = 14.0f;

// The header icons, drawn from 24 x 24 SVG documents in the text colour.
const char* const svgOpen = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" "
                            "stroke=\"#cad3f5\" stroke-width=\"1.8\">";

const juce::String globeIcon = juce::String (svgOpen)
    + "<circle cx=\"12\" cy=\"12\" r=\"8.5\"/>"
      "<path d=\"M3.5 12h17M12 3.5c4.5 5 4.5 12 0 17-4.5-5-4.5-12 0-17z\"/></svg>";

// Round joins: the face's outline closes at a sharp corner whose mitre would stick out.
const juce::String chatIcon = juce::String (svgOpen)
    + "<path stroke-linejoin=\"round\" d=\"M7.5 7.5c3-1.2 6-1.2 9 0 1.3 2.1 2 4.4 2.1 7-1.1.9-2.2 1.5-3.4 1.9"
      "l-.9-1.3c-1.5.4-3.1.4-4.6 0l-.9 1.3c-1.2-.4-2.3-1-3.4-1.9.1-2.6.8-4.9 2.1-7z\"/>"
      "<circle cx=\"9.5\" cy=\"12\" r=\"1\" fill=\"#cad3f5\" stroke=\"none\"/>"
      "<circle cx=\"14.5\" cy=\"12\" r=\"1\" fill=\"#cad3f5\" stroke=\"none\"/></svg>";

const juce::String envelopeIcon = juce::String (svgOpen)
    + "<rect x=\"4\" y=\"6\" width=\"16\" height=\"12\" rx=\"2\"/><path d=\"m5 8 7 5 7-5\"/></svg>";

const juce::String bookIcon = juce::String (svgOpen)
    + "<path stroke-linejoin=\"round\" d=\"M4 5.5c3 0 5 .7 8 2.3v11c-3-1.6-5-2.3-8-2.3zm16 0c-3 0-5 .7-8 "
      "2.3v11c3-1.6 5-2.3 8-2.3z\"/></svg>";

std::unique_ptr<juce::Drawable> makeIcon (const juce::String& svg)
{
    if (auto xml = juce::parseXML (svg))
        return juce::Drawable::createFromSVG (*xml);

    return {};
}

juce::Font makeFont (float height, bool bold)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

void openLink (const juce::String& url)
{
    if (url.isNotEmpty())
        UrlOpener::open (juce::URL (url));
}

DialogLook::Style style()
{
    DialogLook::Style s;
    s.corner = 4.0f;
    s.textHeight = 13.0f;
    s.boldText = false;
    s.outlineAlpha = 0.6f;
    return s;
}

DialogLook::Frame frame()
{
    DialogLook::Frame f;
    f.backdrop = juce::Colour (0xb2000000);
    f.card = Palette::deepest;
    f.header = Palette::base;
    f.footer = Palette::base;
    f.footerLine = Palette::border.withAlpha ((juce::uint8) 0x80);
    f.border = Palette::border;
    f.headerHeight = headerHeight;
    f.footerHeight = footerHeight;
    f.corner = cornerRadius;
    f.borderThickness = 1.0f;
    return f;
}
} // namespace

//==============================================================================
HelpDialog::Content::Content (HelpDialog& o)
    : owner (&o)
{
    const auto& config = owner->config;

    for (auto* link : { &downloadUpdateLink, &mcpLink, &termsLink, &noticesLink, &extraLink })
    {
        link->setFont (makeFont (linkFontHeight, true), false, juce::Justification::centredLeft);
        link->setColour (juce::HyperlinkButton::textColourId, Colours::accent);
        link->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible (*link);
    }

    downloadUpdateLink.setButtonText ("Download update");
    downloadUpdateLink.setColour (juce::HyperlinkButton::textColourId, Colours::update);

    mcpLink.setButtonText ("Set up Kelvor MCP");
    mcpLink.setURL (juce::URL (config.mcpUrl));
    termsLink.setButtonText ("Terms & Privacy");
    termsLink.setURL (juce::URL (config.termsUrl));
    noticesLink.setButtonText ("Third-party notices");
    noticesLink.setURL (juce::URL (config.noticesUrl));
    noticesLink.setShippedFile (config.noticesFile);
    extraLink.setButtonText (config.extraLinkText);
    extraLink.setURL (juce::URL (config.extraLinkUrl));

    telemetryToggle.setButtonText ("Help improve " + config.productName);
    telemetryToggle.setTooltip (ConsentStore::getConsentDescription());
    telemetryToggle.onClick = [this]
    {
        if (owner->onTelemetryChanged)
            owner->onTelemetryChanged (telemetryToggle.getToggleState());
    };
    addAndMakeVisible (telemetryToggle);

    copyIdButton.setButtonText (copyIdText);
    copyIdButton.setTooltip ("Copy this " + config.productName + " MCP instance ID");
    copyIdButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    copyIdButton.onClick = [this] { copyInstanceId(); };
    addAndMakeVisible (copyIdButton);

    instanceIdLabel.setFont (makeFont (13.0f, false));
    instanceIdLabel.setColour (juce::Label::textColourId, Colours::text);
    instanceIdLabel.setBorderSize ({ 0, 0, 0, 0 });
    instanceIdLabel.setTitle ("Current instance ID");
    addAndMakeVisible (instanceIdLabel);
}

HelpDialog::Content::~Content() = default;

std::unique_ptr<juce::AccessibilityHandler> HelpDialog::Content::createAccessibilityHandler()
{
    // Only a holder: its texts and controls are read as the dialog's own.
    return createIgnoredAccessibilityHandler (*this);
}

void HelpDialog::Content::readNext (juce::Component& control)
{
    control.setExplicitFocusOrder (++readingOrder);
}

void HelpDialog::Content::copyInstanceId()
{
    if (instanceId.isEmpty())
        return;

    juce::SystemClipboard::copyTextToClipboard (instanceId);
    copyIdButton.setButtonText (copiedText);

    // Each click restores the text on its own. The timer belongs to the content, so a content
    // destroyed meanwhile leaves nothing pending (the framework's callAfterDelay would).
    copyFeedback.restoreTimes.push_back (juce::Time::getMillisecondCounter() + (juce::uint32) copiedFeedbackMs);

    if (! copyFeedback.isTimerRunning())
        copyFeedback.startTimer (copiedFeedbackMs);
}

void HelpDialog::Content::CopyFeedback::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounter();
    auto& times = restoreTimes;
    const auto due = std::remove_if (times.begin(), times.end(), [now] (juce::uint32 t) { return (juce::int32) (t - now) <= 0; });

    if (due != times.end())
        content.copyIdButton.setButtonText (copyIdText);

    times.erase (due, times.end());

    if (times.empty())
    {
        stopTimer();
        return;
    }

    const auto next = *std::min_element (times.begin(), times.end(), [now] (juce::uint32 a, juce::uint32 b)
                                         { return (juce::int32) (a - now) < (juce::int32) (b - now); });
    startTimer (juce::jmax (1, (int) (juce::int32) (next - now)));
}

int HelpDialog::Content::addTextBlock (const juce::String& text, int textX, int rowTop, int width, float fontHeight,
                                       juce::Colour colour, bool bold)
{
    juce::AttributedString attributed;
    attributed.append (text, makeFont (fontHeight, bold), colour);
    attributed.setJustification (juce::Justification::topLeft);
    attributed.setLineSpacing (1.0f);
    attributed.setWordWrap (juce::AttributedString::byWord);

    auto layout = std::make_unique<juce::TextLayout>();
    layout->createLayout (attributed, (float) juce::jmax (1, width), 10000000.0f);

    const auto height = (int) std::ceil (layout->getHeight());

    // The painted text, as a screen reader reads it, in the order the body is laid out.
    if (readings.size() <= blocks.size())
    {
        readings.push_back (std::make_unique<AccessibleText>());
        addChildComponent (*readings.back());
    }

    auto& reading = *readings[blocks.size()];
    reading.setText (text);
    reading.place ({ textX, rowTop, width, juce::jmax (1, height) }, ++readingOrder);

    blocks.push_back ({ text, std::move (layout),
                        juce::Rectangle<float> ((float) textX, (float) rowTop, (float) width, (float) height) });
    return height;
}

void HelpDialog::Content::updateLayout (int width)
{
    const auto textWidth = juce::jmax (1, width - textInset);

    blocks.clear();
    readingOrder = 0;
    auto rowTop = layOutUpdateCard (textWidth);
    rowTop = layOutSections (rowTop, textWidth);
    rowTop = layOutMcp (rowTop, textWidth);
    rowTop = layOutPrivacy (rowTop, textWidth);
    rowTop = layOutNotices (rowTop, textWidth);

    for (auto i = blocks.size(); i < readings.size(); ++i)
        readings[i]->setText ({});

    setSize (width, rowTop + 44);
    repaint();
}

int HelpDialog::Content::layOutUpdateCard (int textWidth)
{
    downloadUpdateLink.setVisible (updateVersion.isNotEmpty());
    updateCard = {};

    if (updateVersion.isEmpty())
        return bodyTop;

    // A narrow card puts the link under the text instead of beside it.
    const bool compact = textWidth < 480;
    const auto cardHeight = compact ? 90 : 64;
    const auto cardTextWidth = compact ? textWidth - 24 : textWidth - 168;
    updateCard = { textLeft, bodyTop, textWidth, cardHeight };

    const auto titleHeight = addTextBlock ("Update available: v" + updateVersion, cardTextX, 30, cardTextWidth, 15.0f,
                                           Colours::text, true);
    addTextBlock ("Download the latest " + owner->config.productName + " version.", cardTextX, titleHeight + 34,
                  cardTextWidth, 13.0f, Colours::secondaryText, false);

    if (compact)
        downloadUpdateLink.setBounds (cardTextX, 78, 138, linkHeight);
    else
        downloadUpdateLink.setBounds (textWidth - 130, 40, 138, linkHeight);

    readNext (downloadUpdateLink);

    return cardHeight + 44;
}

int HelpDialog::Content::layOutSections (int rowTop, int textWidth)
{
    const auto labelColumnWidth = juce::jmin (2 * textWidth / 5, 220);

    for (auto& section : owner->config.sections)
    {
        if (section.title.isNotEmpty())
            rowTop += addTextBlock (section.title, textLeft, rowTop, textWidth, headingHeight, Colours::accent, true) + 8;

        if (section.body.isNotEmpty())
            rowTop += addTextBlock (section.body, textLeft, rowTop, textWidth, bodyHeight, Colours::text, false) + 12;

        for (auto& row : section.rows)
        {
            const auto labelHeight = addTextBlock (row.label, textLeft, rowTop, labelColumnWidth - 12, bodyHeight, Colours::text, false);
            const auto textHeight = addTextBlock (row.text, labelColumnWidth + textLeft, rowTop, textWidth - labelColumnWidth,
                                                  bodyHeight, Colours::text, false);
            rowTop += juce::jmax (22, labelHeight, textHeight) + 2;
        }

        rowTop += 12;
    }

    return rowTop;
}

int HelpDialog::Content::layOutMcp (int rowTop, int textWidth)
{
    const auto& config = owner->config;
    const bool shown = config.mcpDescription.isNotEmpty();
    mcpLink.setVisible (shown);
    copyIdButton.setVisible (shown);
    instanceIdLabel.setVisible (shown);
    mcpCard = {};

    if (! shown)
        return rowTop;

    rowTop += addTextBlock ("Kelvor MCP", textLeft, rowTop, textWidth, headingHeight, Colours::accent, true) + 8;
    rowTop += addTextBlock (config.mcpDescription, textLeft, rowTop, textWidth, bodyHeight, Colours::text, false) + 12;

    // A narrow card puts "Copy ID" under the ID instead of beside it.
    const bool narrow = textWidth < 420;
    const auto cardHeight = narrow ? 88 : 58;
    mcpCard = { textLeft, rowTop, textWidth, cardHeight };

    addTextBlock ("Current instance ID", cardTextX, rowTop + 8, textWidth - 24, 12.0f, Colours::secondaryText, true);
    instanceIdLabel.setBounds (cardTextX, rowTop + 28, narrow ? textWidth - 24 : textWidth - 112, 18);
    copyIdButton.setBounds (textWidth - 68, narrow ? rowTop + 56 : rowTop + 17, 76, 24);
    mcpLink.setBounds (textLeft, rowTop + cardHeight + 8, 190, linkHeight);

    for (auto* c : std::initializer_list<juce::Component*> { &instanceIdLabel, &copyIdButton, &mcpLink })
        readNext (*c);

    return rowTop + cardHeight + 56;
}

int HelpDialog::Content::layOutPrivacy (int rowTop, int textWidth)
{
    rowTop += addTextBlock ("Privacy", textLeft, rowTop, textWidth, headingHeight, Colours::accent, true) + 8;
    telemetryToggle.setBounds (textLeft, rowTop, textWidth, 24);
    readNext (telemetryToggle);

    const auto consent = ConsentStore::getConsentDescription();

    if (consent.isEmpty())
    {
        termsLink.setBounds (textLeft, rowTop + 32, 160, linkHeight);
        readNext (termsLink);
        return rowTop + 80;
    }

    const auto consentHeight = addTextBlock (consent, textLeft, rowTop + 32, textWidth, bodyHeight, Colours::text, false);
    termsLink.setBounds (textLeft, rowTop + consentHeight + 44, 160, linkHeight);
    readNext (termsLink);
    return rowTop + consentHeight + 92;
}

int HelpDialog::Content::layOutNotices (int rowTop, int textWidth)
{
    const auto& config = owner->config;
    rowTop += addTextBlock ("Third-party notices", textLeft, rowTop, textWidth, headingHeight, Colours::accent, true) + 8;

    const auto credit = config.creditsText.isNotEmpty() ? "Built with JUCE. " + config.creditsText
                                                        : juce::String ("Built with JUCE.");
    rowTop += addTextBlock (credit, textLeft, rowTop, textWidth, bodyHeight, Colours::text, false) + 12;

    extraLink.setVisible (config.extraLinkUrl.isNotEmpty());

    if (extraLink.isVisible())
    {
        extraLink.setBounds (textLeft, rowTop, textWidth, linkHeight);
        readNext (extraLink);
        rowTop += 32;
    }

    noticesLink.setBounds (textLeft, rowTop, 180, linkHeight);
    readNext (noticesLink);
    return rowTop;
}

void HelpDialog::Content::paint (juce::Graphics& g)
{
    for (auto* card : { &updateCard, &mcpCard })
    {
        if (card->getWidth() <= 0 || card->getHeight() <= 0)
            continue;

        const auto area = card->toFloat();
        g.setColour (Colours::control);
        g.fillRoundedRectangle (area, cornerRadius);
        g.setColour (card == &updateCard ? Colours::update : Colours::border);
        g.drawRoundedRectangle (area.reduced (0.5f), cornerRadius, 1.0f);
    }

    for (auto& block : blocks)
        block.layout->draw (g, block.area);
}

//==============================================================================
HelpDialog::HelpDialog (Config c)
    : Overlay (Layer::help, style(), frame()),
      config (std::move (c)),
      content (*this),
      tooltipWindow (this, tooltipDelayMs)
{
    setTitle (title);
    tooltipWindow.setLookAndFeel (&getLook());

    // Read as the header shows them, then the body, then the footer; Tab takes the same way.
    titleReading.setText (title);
    versionReading.setText ("v" + config.version);
    addChildComponent (titleReading);
    addChildComponent (versionReading);

    // The body scrolls with the arrow keys whatever has the focus; it is no Tab stop itself.
    viewport.setWantsKeyboardFocus (false);
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false, true, false);
    viewport.setSingleStepSizes (scrollStepX, scrollStepY);
    viewport.setScrollBarThickness (scrollBarThickness);
    viewport.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, Colours::accent);
    viewport.getVerticalScrollBar().setTitle ("Scroll help");
    addAndMakeVisible (viewport);

    closeButton.setTitle ("Close help");
    closeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    closeButton.onClick = [this] { close(); };
    addAndMakeVisible (closeButton);

    setUpIconButton (websiteButton, globeIcon, "Open Kelvor website", config.websiteUrl);
    setUpIconButton (discordButton, chatIcon, "Join Kelvor on Discord", config.communityUrl);
    setUpIconButton (emailButton, envelopeIcon, "Contact KELVOR support", config.contactUrl);
    setUpIconButton (documentationButton, bookIcon, "Open " + config.productName + " user guide", config.guideUrl);

    // What each icon does, as a screen reader says it; the tooltips remain their help.
    websiteButton.setTitle (juce::String ("Website") + UrlOpener::Hyperlink::opensInBrowser);
    discordButton.setTitle (juce::String ("Discord community") + UrlOpener::Hyperlink::opensInBrowser);
    emailButton.setTitle ("Contact support");
    documentationButton.setTitle (juce::String ("User guide") + UrlOpener::Hyperlink::opensInBrowser);

    auto order = 0;

    for (auto* part : std::initializer_list<juce::Component*> { &titleReading, &websiteButton, &discordButton,
                                                                &emailButton, &documentationButton, &closeButton,
                                                                &viewport, &versionReading })
        part->setExplicitFocusOrder (++order);

    emailButton.onClick = [this]
    {
        if (onContactSupport)
            onContactSupport();
        else
            openLink (config.contactUrl);
    };

    documentationButton.setVisible (config.guideUrl.isNotEmpty());
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

HelpDialog::~HelpDialog()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    viewport.setViewedComponent (nullptr, false);
    tooltipWindow.setLookAndFeel (nullptr);
}

void HelpDialog::setUpIconButton (juce::DrawableButton& button, const juce::String& svg, const juce::String& tooltip,
                                  const juce::String& url)
{
    auto normal = makeIcon (svg);
    std::unique_ptr<juce::Drawable> over, down;

    if (normal != nullptr)
    {
        over = normal->createCopy();
        over->replaceColour (Colours::text, Colours::iconHover);
        down = over->createCopy();
    }

    button.setImages (normal.get(), over.get(), down.get());
    button.setTooltip (tooltip);
    button.setEdgeIndent (2);
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    button.onClick = [url] { openLink (url); };
    addAndMakeVisible (button);
}

juce::Rectangle<int> HelpDialog::getPanelBounds (int dialogWidth, int dialogHeight)
{
    const auto margin = juce::jmin (juce::jmin (dialogWidth, dialogHeight) / marginDivisor, maxMargin);
    return centreCard ({ dialogWidth, dialogHeight }, margin, margin, maxPanelWidth, maxPanelHeight);
}

void HelpDialog::paintCard (juce::Graphics& g, juce::Rectangle<int> panel)
{
    const auto header = DialogLook::getHeaderArea (panel, getFrame());
    const auto footer = DialogLook::getFooterArea (panel, getFrame());

    const auto titleX = panel.getX() + sidePadding;
    g.setColour (Colours::text);
    g.setFont (makeFont (22.0f, true));
    g.drawFittedText (title, titleX, header.getY(), juce::jmax (1, websiteButton.getX() - titleX - titleGap),
                      header.getHeight(), juce::Justification::centredLeft, 1, 0.75f);

    const auto versionArea = footer.reduced (sidePadding, 0);
    g.setColour (Colours::secondaryText);
    g.setFont (makeFont (12.0f, false));
    g.drawText ("v" + config.version, versionArea.withLeft (versionArea.getRight() - juce::jmin (versionArea.getWidth(), versionWidth)),
                juce::Justification::centredRight, true);
}

void HelpDialog::layOutCard (juce::Rectangle<int> panel)
{
    const auto header = juce::jmin (panel.getHeight(), headerHeight);
    const auto body = panel.getHeight() - header;
    const auto inner = juce::jmax (0, panel.getWidth() - 2 * sidePadding);

    closeButton.setBounds (panel.getX() + inner - closeOffset, panel.getY() + closeTop, closeWidth, closeHeight);

    const bool compact = panel.getWidth() < compactPanelWidth;
    const auto size = compact ? 20 : 24;
    const auto step = compact ? 24 : 30;
    std::vector<juce::DrawableButton*> shown { &websiteButton, &discordButton, &emailButton };

    if (config.guideUrl.isNotEmpty())
        shown.push_back (&documentationButton);

    auto iconX = closeButton.getX() - (int) shown.size() * step - iconGap;
    const auto iconY = closeButton.getY() + closeHeight / 2 - size / 2;

    for (auto* button : shown)
    {
        button->setBounds (iconX, iconY, size, size);
        iconX += step;
    }

    const auto footer = juce::jmin (body, footerHeight);
    const auto footerArea = DialogLook::getFooterArea (panel, getFrame()).reduced (sidePadding, 0);
    const auto titleX = panel.getX() + sidePadding;
    titleReading.setBounds (titleX, panel.getY(), juce::jmax (1, websiteButton.getX() - titleX - titleGap), header);
    versionReading.setBounds (
        footerArea.withLeft (footerArea.getRight() - juce::jmin (footerArea.getWidth(), versionWidth)));
    viewport.setBounds (panel.getX() + bodyInset, panel.getY() + header + bodyInset,
                        juce::jmax (0, panel.getWidth() - 2 * bodyInset), juce::jmax (0, body - footer - 2 * bodyInset));

    content.updateLayout (juce::jmax (1, viewport.getWidth() - contentScrollBarRoom));
}

bool HelpDialog::keyPressedOnCard (const juce::KeyPress& key)
{
    return viewport.keyPressed (key);
}

void HelpDialog::globalFocusChanged (juce::Component* focused)
{
    // A control reached by Tab below or above the visible part of the body scrolls into view.
    if (focused == nullptr || ! content.isParentOf (focused))
        return;

    const auto area = content.getLocalArea (focused, focused->getLocalBounds());
    const auto view = viewport.getViewArea();

    if (area.getY() < view.getY())
        viewport.setViewPosition (view.getX(), area.getY() - bodyInset);
    else if (area.getBottom() > view.getBottom())
        viewport.setViewPosition (view.getX(), area.getBottom() - view.getHeight() + bodyInset);
}

void HelpDialog::closed()
{
    if (onClose)
        onClose();
}

void HelpDialog::setUpdateInfo (const juce::String& version, const juce::String& downloadUrl)
{
    content.updateVersion = downloadUrl.isNotEmpty() ? version : juce::String();
    content.downloadUpdateLink.setURL (downloadUrl.isNotEmpty() ? juce::URL (downloadUrl) : juce::URL());
    resized();
}

void HelpDialog::setTelemetryToggle (bool isOn)
{
    content.telemetryToggle.setToggleState (isOn, juce::dontSendNotification);
}

void HelpDialog::setInstanceId (const juce::String& id)
{
    content.instanceId = id;
    content.instanceIdLabel.setText (id, juce::dontSendNotification);
}
} // namespace kelvor
