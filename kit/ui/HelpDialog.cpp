// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpDialog.h"

#include "Palette.h"

namespace kelvor
{
namespace
{
namespace Colours
{
const juce::Colour accent = Palette::accent;
const juce::Colour text = Palette::text;
const juce::Colour secondaryText = Palette::secondaryText;
const juce::Colour iconHover { 0xffffffff };
const juce::Colour backdrop { 0xb2000000 };
} // namespace Colours

const juce::String title ("Help & Privacy");
constexpr int tooltipDelayMs = 700;

// Panel and header, in dialog pixels.
constexpr int maxMargin = 40;
// margin = min(min(w, h) / 12, 40). A 900×600 dialog gets 40 and a 360×300 one gets 25.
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
// The close button's x is panel x + (width − 50) − 43. Its 68 px width then makes it end 25 px
// from the panel's right edge, matching sidePadding.
constexpr int closeOffset = 43; // from the inner right edge to the close button's x
constexpr int compactPanelWidth = 560;
constexpr int iconGap = 12;
constexpr int titleGap = 8;
constexpr int versionWidth = 90;
constexpr int bodyInset = 10;
constexpr int scrollBarThickness = 6;
constexpr int scrollStepX = 16;
constexpr int scrollStepY = 48;
// The content is laid out this much narrower than the viewport, which leaves room for the 6 px
// scroll bar.
constexpr int contentScrollBarRoom = 12;

constexpr float titleFontHeight = 22.0f;
constexpr float versionFontHeight = 12.0f;
constexpr int compactIconSize = 20;
constexpr int iconSize = 24;
constexpr int compactIconStep = 24;
constexpr int iconStep = 30;

juce::Font makeFont (float height, bool bold)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

// Empty addresses are ignored, so a link with no configured page does nothing.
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

// DialogLook::getHeaderArea and getFooterArea take these heights back from getFrame in paintCard
// and layOutCard.
DialogLook::Frame frame()
{
    DialogLook::Frame f;
    f.backdrop = Colours::backdrop;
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
HelpDialog::HelpDialog (Config c)
    : Overlay (Layer::help, style(), frame()),
      config (std::move (c)),
      content (config),
      tooltipWindow (this, tooltipDelayMs)
{
    // content was built on the stored config member rather than on c. Since config is declared
    // before content, the reference lives as long as the dialog, as HelpContent requires.
    setTitle (title);
    // The owner's handler can be set or replaced after construction, so it is looked up at each
    // call rather than captured here.
    content.onTelemetryChanged = [this] (bool isOn)
    {
        if (onTelemetryChanged)
            onTelemetryChanged (isOn);
    };
    // Undone in the destructor, before the look it points to can go away.
    tooltipWindow.setLookAndFeel (&getLook());

    // Read as the header shows them, then the body, then the footer; Tab takes the same way.
    titleReading.setText (title);
    // These readings are never painted. They stand where paintCard draws the title and version,
    // and layOutCard gives them the same areas.
    versionReading.setText ("v" + config.version);
    addChildComponent (titleReading);
    addChildComponent (versionReading);

    // The body scrolls with the arrow keys whatever has the focus; it is no Tab stop itself.
    viewport.setWantsKeyboardFocus (false);
    // false: content is a member of the dialog, so the viewport must not delete it.
    viewport.setViewedComponent (&content, false);
    // Only the vertical bar is shown; the third argument keeps vertical scrolling even while that
    // bar is hidden.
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

    // Each icon opens its address through openLink. The e-mail button's handler is replaced below.
    setUpIconButton (websiteButton, HelpIcons::Icon::globe, "Open Kelvor website", config.websiteUrl);
    setUpIconButton (discordButton, HelpIcons::Icon::chat, "Join Kelvor on Discord", config.communityUrl);
    setUpIconButton (emailButton, HelpIcons::Icon::envelope, "Contact KELVOR support", config.contactUrl);
    setUpIconButton (documentationButton, HelpIcons::Icon::book, "Open " + config.productName + " user guide",
                     config.guideUrl);

    // What each icon does, as a screen reader says it; the tooltips remain their help.
    websiteButton.setTitle (juce::String ("Website") + UrlOpener::Hyperlink::opensInBrowser);
    discordButton.setTitle (juce::String ("Discord community") + UrlOpener::Hyperlink::opensInBrowser);
    emailButton.setTitle ("Contact support");
    documentationButton.setTitle (juce::String ("User guide") + UrlOpener::Hyperlink::opensInBrowser);

    // Focus order follows the screen: title, the icons from left to right, Close, then the body,
    // and last the footer's version.
    auto order = 0;

    for (auto* part :
         std::initializer_list<juce::Component*> { &titleReading, &websiteButton, &discordButton, &emailButton,
                                                   &documentationButton, &closeButton, &viewport, &versionReading })
        part->setExplicitFocusOrder (++order);

    // An owner's onContactSupport takes precedence. Without one, the button opens contactUrl like
    // the other icons.
    emailButton.onClick = [this]
    {
        if (onContactSupport)
            onContactSupport();
        else
            openLink (config.contactUrl);
    };

    // layOutCard also leaves this button out of the icon row when there is no guide URL.
    documentationButton.setVisible (config.guideUrl.isNotEmpty());
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

HelpDialog::~HelpDialog()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    viewport.setViewedComponent (nullptr, false);
    tooltipWindow.setLookAndFeel (nullptr);
}

// The hover and pressed images are copies of the normal icon, recoloured from text to white. If
// the icon cannot be made, all three images stay null.
void HelpDialog::setUpIconButton (juce::DrawableButton& button, HelpIcons::Icon icon, const juce::String& tooltip,
                                  const juce::String& url)
{
    auto normal = HelpIcons::make (icon, Colours::text);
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
    // The address is captured by value, so the click does not depend on the argument string.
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
    g.setFont (makeFont (titleFontHeight, true));
    // The title is limited to the space left of the first icon and may shrink to 75 % on one line.
    // This relies on layOutCard having placed websiteButton.
    g.drawFittedText (title, titleX, header.getY(), juce::jmax (1, websiteButton.getX() - titleX - titleGap),
                      header.getHeight(), juce::Justification::centredLeft, 1, 0.75f);

    const auto versionArea = footer.reduced (sidePadding, 0);
    g.setColour (Colours::secondaryText);
    g.setFont (makeFont (versionFontHeight, false));
    // Right-aligned in at most the footer's last 90 px, the same area versionReading gets.
    g.drawText ("v" + config.version,
                versionArea.withLeft (versionArea.getRight() - juce::jmin (versionArea.getWidth(), versionWidth)),
                juce::Justification::centredRight, true);
}

void HelpDialog::layOutCard (juce::Rectangle<int> panel)
{
    // Both header and footer are clamped, so a very short panel never gives the viewport a
    // negative height.
    const auto header = juce::jmin (panel.getHeight(), headerHeight);
    const auto body = panel.getHeight() - header;
    const auto inner = juce::jmax (0, panel.getWidth() - 2 * sidePadding);

    closeButton.setBounds (panel.getX() + inner - closeOffset, panel.getY() + closeTop, closeWidth, closeHeight);

    const bool compact = panel.getWidth() < compactPanelWidth;
    const auto size = compact ? compactIconSize : iconSize;
    const auto step = compact ? compactIconStep : iconStep;
    std::vector<juce::DrawableButton*> shown { &websiteButton, &discordButton, &emailButton };

    if (config.guideUrl.isNotEmpty())
        shown.push_back (&documentationButton);

    // The icons end just left of Close. For example, with four wide icons the first one starts at
    // closeX − 132, and the last one ends at closeX − 18.
    auto iconX = closeButton.getX() - (int) shown.size() * step - iconGap;
    // Centres the icons on the close button's vertical middle.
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
    // The viewport fills the space between header and footer, inset by 10 px on every side. An
    // 880×680 panel gives a viewport of 860×567.
    viewport.setBounds (panel.getX() + bodyInset, panel.getY() + header + bodyInset,
                        juce::jmax (0, panel.getWidth() - 2 * bodyInset),
                        juce::jmax (0, body - footer - 2 * bodyInset));

    // The body is laid out again on each layout of the card, here at 848 px for an 860 viewport.
    content.updateLayout (juce::jmax (1, viewport.getWidth() - contentScrollBarRoom));
}

bool HelpDialog::keyPressedOnCard (const juce::KeyPress& key)
{
    // Arrow keys scroll the body whatever has the focus.
    return viewport.keyPressed (key);
}

void HelpDialog::globalFocusChanged (juce::Component* focused)
{
    // A control reached by Tab below or above the visible part of the body scrolls into view.
    if (focused == nullptr || ! content.isParentOf (focused))
        return;

    // Measured in content coordinates, so the result compares directly with the viewport's view
    // area.
    const auto area = content.getLocalArea (focused, focused->getLocalBounds());
    const auto view = viewport.getViewArea();

    // The scroll leaves bodyInset of space above or below the control. A control already in view
    // leaves the position as it is.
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
    // With an empty address both the version and the URL are cleared, so layOutUpdateCard hides
    // the card and its link.
    content.updateVersion = downloadUrl.isNotEmpty() ? version : juce::String();
    content.downloadUpdateLink.setURL (downloadUrl.isNotEmpty() ? juce::URL (downloadUrl) : juce::URL());
    resized();
}

void HelpDialog::setTelemetryToggle (bool isOn)
{
    // dontSendNotification keeps the toggle's onClick, and so onTelemetryChanged, from firing.
    content.telemetryToggle.setToggleState (isOn, juce::dontSendNotification);
}

void HelpDialog::setInstanceId (const juce::String& id)
{
    // Passed straight to the card; the body's layout is not redone.
    content.instanceIdCard.setInstanceId (id);
}
} // namespace kelvor
