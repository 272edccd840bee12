// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpContent.h"

#include "Palette.h"
#include "Paragraph.h"
#include "services/ConsentStore.h"

#include <cmath>

namespace kelvor
{
namespace
{
namespace Colours
{
// Local names for the palette colours.
const juce::Colour card = Palette::surface;
const juce::Colour border = Palette::border;
const juce::Colour accent = Palette::accent;
const juce::Colour text = Palette::text;
const juce::Colour secondaryText = Palette::secondaryText;
// Both the update card's border and its download link take this colour, which sets them apart from
// the other cards and links.
const juce::Colour update = Palette::highlight;
} // namespace Colours

constexpr float headingFontHeight = 18.0f;
constexpr float bodyFontHeight = 14.0f;
constexpr float linkFontHeight = 14.0f;
constexpr float updateTitleFontHeight = 15.0f;
constexpr float updateTextFontHeight = 13.0f;
constexpr float cardHeadingFontHeight = 12.0f;
constexpr float lineSpacing = 1.0f;
// The height bound is large enough that a block is never cut short. Its real height is then read
// back from the layout.
constexpr float unlimitedHeight = 10000000.0f;

// In content pixels. Texts start at textLeft and are as wide as the content less textInset.
constexpr int textLeft = 20;
// With textLeft of 20 this leaves 20 on the right. For example, a content width of 600 gives texts
// 560 wide, from x 20 to 580.
constexpr int textInset = 40;
constexpr int bodyTop = 20;
// updateLayout adds this below the top that layOutNotices returns. That top is the notices link's
// top, so 24 of the 44 px are the link's own height.
constexpr int bottomMargin = 44;
constexpr int headingGap = 8;    // under a heading
constexpr int paragraphGap = 12; // under a paragraph, and after a section
constexpr int blockGap = 24;     // under a card or a closing link
constexpr int linkGap = 8;       // between a card or a toggle and the link under it
constexpr int linkHeight = 24;
constexpr int toggleHeight = 24;

// The sections' rows: a label column of two fifths of the text, at most this wide.
constexpr int maxLabelColumnWidth = 220;
constexpr int labelGap = 12;
constexpr int minRowHeight = 22;
constexpr int rowGap = 2;

// Cards (update, MCP): their texts start cardPadding inside.
constexpr float cardCorner = 6.0f;
constexpr int cardPadding = 12;
// The cards' texts start at x 32.
constexpr int cardTextX = textLeft + cardPadding;

// The update card; below compactUpdateWidth its link goes under the text instead of beside it.
constexpr int compactUpdateWidth = 480;
constexpr int updateCardHeight = 64;
constexpr int compactUpdateCardHeight = 90;
constexpr int updateTextTop = 10; // from the card's top
constexpr int updateTitleGap = 4;
constexpr int downloadLinkRoom = 144; // beside the text in the wide card
constexpr int downloadLinkWidth = 138;
constexpr int downloadLinkTop = 20;        // wide card
// 58 + linkHeight 24 = 82, which stays inside the 90 px compact card.
constexpr int compactDownloadLinkTop = 58; // compact card
// The link starts 150 px left of the card's right edge and is 138 wide, so it ends 12 px short of
// that edge. In the wide card the text stops at right − 12 − 144 = right − 156, so 6 px separate
// the text from the link.
constexpr int downloadLinkRightInset = 150;

// The MCP block; below narrowMcpWidth the instance-ID card grows to take "Copy ID" under the ID.
constexpr int narrowMcpWidth = 420;
constexpr int mcpCardHeight = 58;
constexpr int narrowMcpCardHeight = 88;
constexpr int mcpCardHeadingTop = 8;
constexpr int mcpLinkWidth = 190;

constexpr int termsLinkWidth = 160;
constexpr int noticesLinkWidth = 180;

juce::Font makeFont (float height, bool bold)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}
} // namespace

// instanceIdCard is initialised from the argument and not from config, because that member is
// declared later and is not yet bound.
HelpContent::HelpContent (const HelpConfig& c) : instanceIdCard (c.productName), config (c)
{
    // Shared styling for all five links. The download link's colour is overridden just after, so
    // that line must stay after this loop.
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
    // The addresses are read once, here. Changing them in the config afterwards has no effect on
    // the links.
    mcpLink.setURL (juce::URL (config.mcpUrl));
    termsLink.setButtonText ("Terms & Privacy");
    termsLink.setURL (juce::URL (config.termsUrl));
    noticesLink.setButtonText ("Third-party notices");
    noticesLink.setURL (juce::URL (config.noticesUrl));
    noticesLink.setShippedFile (config.noticesFile);
    extraLink.setButtonText (config.extraLinkText);
    // The URL is set even when it is empty. Whether this link shows is decided in layOutNotices,
    // by the URL alone.
    extraLink.setURL (juce::URL (config.extraLinkUrl));

    telemetryToggle.setButtonText ("Help improve " + config.productName);
    // The same consent text is also painted under the toggle by layOutPrivacy when it is not
    // empty.
    telemetryToggle.setTooltip (ConsentStore::getConsentDescription());
    // The click is forwarded only if an owner has set onTelemetryChanged. HelpDialog's
    // setTelemetryToggle avoids this path by not sending a notification.
    telemetryToggle.onClick = [this]
    {
        if (onTelemetryChanged)
            onTelemetryChanged (telemetryToggle.getToggleState());
    };
    addAndMakeVisible (telemetryToggle);

    // The card's controls become children of this component. Their bounds are set later in
    // layOutMcp.
    instanceIdCard.addTo (*this);
}

HelpContent::~HelpContent() = default;

std::unique_ptr<juce::AccessibilityHandler> HelpContent::createAccessibilityHandler()
{
    // Only a holder: its texts and controls are read as the dialog's own.
    return createIgnoredAccessibilityHandler (*this);
}

// Shares one counter with addTextBlock, so that texts and controls get focus orders that
// interleave in exactly the order the layout reaches them.
void HelpContent::readNext (juce::Component& control)
{
    control.setExplicitFocusOrder (++readingOrder);
}

// Lays the text out at the given width and measures it. It then places the matching reading over
// it and stores the block for paint. The rounded-up height it returns is what the callers add to
// move rowTop down; a layout 37.2 high, for example, returns 38.
int HelpContent::addTextBlock (const juce::String& text, int textX, int rowTop, int width, float fontHeight,
                               juce::Colour colour, bool bold)
{
    auto layout = std::make_unique<juce::TextLayout>();
    layout->createLayout (Paragraph::make (text, makeFont (fontHeight, bold), colour, lineSpacing),
                          (float) juce::jmax (1, width), unlimitedHeight);

    const auto height = (int) std::ceil (layout->getHeight());

    // The painted text, as a screen reader reads it, in the order the body is laid out.
    if (readings.size() <= blocks.size())
    {
        readings.push_back (std::make_unique<AccessibleText>());
        // The reading is added without being made visible. Its bounds and focus order come from
        // place.
        addChildComponent (*readings.back());
    }

    auto& reading = *readings[blocks.size()];
    reading.setText (text);
    reading.place ({ textX, rowTop, width, juce::jmax (1, height) }, ++readingOrder);

    // The block is pushed only after its reading is set up, so readings[i] keeps matching
    // blocks[i].
    blocks.push_back ({ text, std::move (layout),
                        juce::Rectangle<float> ((float) textX, (float) rowTop, (float) width, (float) height) });
    return height;
}

// The parts are laid out top to bottom in reading order. Each one takes the previous part's
// returned top, so this call order is also the order of the focus numbers.
void HelpContent::updateLayout (int width)
{
    const auto textWidth = juce::jmax (1, width - textInset);

    // Clearing blocks and the counter makes every layout number its texts and controls again from
    // 1.
    blocks.clear();
    readingOrder = 0;
    auto rowTop = layOutUpdateCard (textWidth);
    rowTop = layOutSections (rowTop, textWidth);
    rowTop = layOutMcp (rowTop, textWidth);
    rowTop = layOutPrivacy (rowTop, textWidth);
    rowTop = layOutNotices (rowTop, textWidth);

    // Readings left over from an earlier layout that had more texts are emptied rather than
    // removed, so they can be reused later.
    for (auto i = blocks.size(); i < readings.size(); ++i)
        readings[i]->setText ({});

    // The content is as tall as what it holds, so the viewport scrolls over it.
    setSize (width, rowTop + bottomMargin);
    repaint();
}

int HelpContent::layOutUpdateCard (int textWidth)
{
    downloadUpdateLink.setVisible (updateVersion.isNotEmpty());
    // Resetting the rectangle makes paint skip the card while no update is shown.
    updateCard = {};

    if (updateVersion.isEmpty())
        return bodyTop;

    // With textWidth 560 the card is wide and its texts are 560 − 24 − 144 = 392 wide. With
    // textWidth 400 the card is compact, and its texts are 376 wide with the link below them.
    const bool compact = textWidth < compactUpdateWidth;
    const auto cardHeight = compact ? compactUpdateCardHeight : updateCardHeight;
    const auto cardTextWidth = textWidth - 2 * cardPadding - (compact ? 0 : downloadLinkRoom);
    updateCard = { textLeft, bodyTop, textWidth, cardHeight };

    const auto textTop = bodyTop + updateTextTop;
    const auto titleHeight = addTextBlock ("Update available: v" + updateVersion, cardTextX, textTop, cardTextWidth,
                                           updateTitleFontHeight, Colours::text, true);
    addTextBlock ("Download the latest " + config.productName + " version.", cardTextX,
                  textTop + titleHeight + updateTitleGap, cardTextWidth, updateTextFontHeight, Colours::secondaryText,
                  false);

    if (compact)
        downloadUpdateLink.setBounds (cardTextX, bodyTop + compactDownloadLinkTop, downloadLinkWidth, linkHeight);
    else
        downloadUpdateLink.setBounds (updateCard.getRight() - downloadLinkRightInset, bodyTop + downloadLinkTop,
                                      downloadLinkWidth, linkHeight);

    readNext (downloadUpdateLink);

    // For the wide card this returns 20 + 64 + 24 = 108.
    return bodyTop + cardHeight + blockGap;
}

int HelpContent::layOutSections (int rowTop, int textWidth)
{
    // For example, textWidth 560 gives 224, capped at 220, while textWidth 300 gives 120.
    const auto labelColumnWidth = juce::jmin (2 * textWidth / 5, maxLabelColumnWidth);

    for (auto& section : config.sections)
    {
        if (section.title.isNotEmpty())
            rowTop +=
                addTextBlock (section.title, textLeft, rowTop, textWidth, headingFontHeight, Colours::accent, true)
                + headingGap;

        if (section.body.isNotEmpty())
            rowTop += addTextBlock (section.body, textLeft, rowTop, textWidth, bodyFontHeight, Colours::text, false)
                      + paragraphGap;

        for (auto& row : section.rows)
        {
            // With a 220 column the label is 208 wide and the text starts at x 240 with width 340.
            // Both therefore end at textLeft + textWidth.
            const auto labelHeight = addTextBlock (row.label, textLeft, rowTop, labelColumnWidth - labelGap,
                                                   bodyFontHeight, Colours::text, false);
            const auto textHeight = addTextBlock (row.text, labelColumnWidth + textLeft, rowTop,
                                                  textWidth - labelColumnWidth, bodyFontHeight, Colours::text, false);
            // Each row is at least 22 px, even when both of its texts are empty.
            rowTop += juce::jmax (minRowHeight, labelHeight, textHeight) + rowGap;
        }

        // This gap is added after every section, on top of the one under its body.
        rowTop += paragraphGap;
    }

    return rowTop;
}

int HelpContent::layOutMcp (int rowTop, int textWidth)
{
    // The heading, the description, the card and its link all hang on the description alone.
    const bool shown = config.mcpDescription.isNotEmpty();
    mcpLink.setVisible (shown);
    instanceIdCard.setVisible (shown);
    mcpCard = {};

    if (! shown)
        return rowTop;

    rowTop +=
        addTextBlock ("Kelvor MCP", textLeft, rowTop, textWidth, headingFontHeight, Colours::accent, true) + headingGap;
    rowTop += addTextBlock (config.mcpDescription, textLeft, rowTop, textWidth, bodyFontHeight, Colours::text, false)
              + paragraphGap;

    const bool narrow = textWidth < narrowMcpWidth;
    const auto cardHeight = narrow ? narrowMcpCardHeight : mcpCardHeight;
    // With textWidth 400 the card is narrow and 88 tall; at 420 or more it is 58 tall.
    mcpCard = { textLeft, rowTop, textWidth, cardHeight };

    addTextBlock ("Current instance ID", cardTextX, rowTop + mcpCardHeadingTop, textWidth - 2 * cardPadding,
                  cardHeadingFontHeight, Colours::secondaryText, true);
    instanceIdCard.layOut (mcpCard, narrow);
    mcpLink.setBounds (textLeft, mcpCard.getBottom() + linkGap, mcpLinkWidth, linkHeight);

    // The card's label, then Copy ID, then the link are read after the card's heading text.
    for (auto* c :
         std::initializer_list<juce::Component*> { &instanceIdCard.label, &instanceIdCard.copyButton, &mcpLink })
        readNext (*c);

    return mcpLink.getBottom() + blockGap;
}

int HelpContent::layOutPrivacy (int rowTop, int textWidth)
{
    rowTop +=
        addTextBlock ("Privacy", textLeft, rowTop, textWidth, headingFontHeight, Colours::accent, true) + headingGap;
    telemetryToggle.setBounds (textLeft, rowTop, textWidth, toggleHeight);
    readNext (telemetryToggle);

    // The consent description is read afresh on each layout. When it is empty, the terms link sits
    // straight under the toggle.
    const auto consent = ConsentStore::getConsentDescription();
    auto linkTop = telemetryToggle.getBottom() + linkGap;

    if (consent.isNotEmpty())
        linkTop +=
            addTextBlock (consent, textLeft, linkTop, textWidth, bodyFontHeight, Colours::text, false) + paragraphGap;

    termsLink.setBounds (textLeft, linkTop, termsLinkWidth, linkHeight);
    readNext (termsLink);
    return termsLink.getBottom() + blockGap;
}

int HelpContent::layOutNotices (int rowTop, int textWidth)
{
    rowTop +=
        addTextBlock ("Third-party notices", textLeft, rowTop, textWidth, headingFontHeight, Colours::accent, true)
        + headingGap;

    // "Built with JUCE." always leads the credits, and creditsText follows it after a space.
    const auto credit =
        config.creditsText.isNotEmpty() ? "Built with JUCE. " + config.creditsText : juce::String ("Built with JUCE.");
    rowTop += addTextBlock (credit, textLeft, rowTop, textWidth, bodyFontHeight, Colours::text, false) + paragraphGap;

    // Visibility is keyed on the URL, not the link text.
    extraLink.setVisible (config.extraLinkUrl.isNotEmpty());

    if (extraLink.isVisible())
    {
        extraLink.setBounds (textLeft, rowTop, textWidth, linkHeight);
        readNext (extraLink);
        rowTop += linkHeight + linkGap;
    }

    noticesLink.setBounds (textLeft, rowTop, noticesLinkWidth, linkHeight);
    readNext (noticesLink);
    // Returns the notices link's top; see bottomMargin.
    return rowTop;
}

void HelpContent::paint (juce::Graphics& g)
{
    // Cards are filled before the texts are drawn, so the texts sit on top of them. A card with an
    // empty rectangle is hidden and is skipped.
    for (auto* card : { &updateCard, &mcpCard })
    {
        if (card->getWidth() <= 0 || card->getHeight() <= 0)
            continue;

        const auto area = card->toFloat();
        g.setColour (Colours::card);
        g.fillRoundedRectangle (area, cardCorner);
        g.setColour (card == &updateCard ? Colours::update : Colours::border);
        // Inset by half a pixel so the 1 px outline falls fully inside the filled area.
        g.drawRoundedRectangle (area.reduced (0.5f), cardCorner, 1.0f);
    }

    // Links, the toggle and the ID card are child components, so they paint over these texts.
    for (auto& block : blocks)
        block.layout->draw (g, block.area);
}
} // namespace kelvor
