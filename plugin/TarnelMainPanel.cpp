// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarnelMainPanel.h"

#include "ProductInfo.h"
#include "TarnelEditorLookAndFeels.h"
#include "ui/KeyboardFocus.h"
#include "ui/Overlay.h"

using namespace TarnelEditorLooks;

namespace
{
// Layout, in logical pixels.
constexpr int panelInset = 12;
// The middle block and footer sit inside these margins; panelInset only places the painted panel.
constexpr int marginX = 34;
constexpr int marginY = 28;
constexpr int headerHeight = 26;
constexpr int brandWidth = 104;
constexpr int helpButtonSize = 26;
constexpr int headerGap = 8;
constexpr int footerHeight = 76;
constexpr int footerGap = 10;
constexpr int footerTopInset = 14;
constexpr int footerBottomInset = 10;
constexpr int dividerTopInset = 16;
constexpr int buttonColumnWidth = 100;
constexpr int columnGap = 18;
constexpr int textColumnGap = 10;
constexpr int textColumnWidth = 164;
constexpr int footerLabelHeight = 18;
constexpr int titleRowHeight = 36;
constexpr int descriptionGap = 4;
constexpr int descriptionHeight = 58;
constexpr int linkGap = 4;
constexpr int linkHeight = 20;
constexpr int scaleControlSliceWidth = 78;
constexpr int scaleControlHeight = 24;
constexpr int titleGap = 8;

// Left-aligned, with the font height in logical pixels; the text is set without notifying
// listeners.
void configureLabel (juce::Label& label, const juce::String& text, float height, bool bold, juce::Colour colour)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setFont (juce::Font (height, bold ? juce::Font::bold : juce::Font::plain));
    label.setColour (juce::Label::textColourId, colour);
}

// Both footer buttons use the same colours, so on and off differ only in outline and indicator,
// not in text colour.
void configureMainButton (juce::TextButton& button, juce::LookAndFeel& lookAndFeel)
{
    button.setLookAndFeel (&lookAndFeel);
    button.setColour (juce::TextButton::buttonColourId, Colours::buttonFill);
    button.setColour (juce::TextButton::buttonOnColourId, Colours::accent);
    button.setColour (juce::TextButton::textColourOnId, Colours::accent);
    button.setColour (juce::TextButton::textColourOffId, Colours::accent);
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
}
} // namespace

// The controls are configured before the click handlers are set; each handler checks its callback,
// so a click before the owner sets onHelp or onRearm does nothing.
TarnelMainPanel::TarnelMainPanel()
{
    configureControls();

    helpButton.onClick = [this]
    {
        if (onHelp)
            onHelp();
    };

    rearmButton.onClick = [this]
    {
        if (onRearm)
            onRearm();
    };

    // Shown only once the update banner knows of a newer version.
    updateLink.setVisible (false);
    // The panel always has its logical size; the window scales it as a whole.
    setSize (logicalWidth, logicalHeight);
}

// Clears each button's look-and-feel before the panel's members go, so no button still points at
// one of them as it is destroyed.
TarnelMainPanel::~TarnelMainPanel()
{
    helpButton.setLookAndFeel (nullptr);
    rearmButton.setLookAndFeel (nullptr);
    enabledButton.setLookAndFeel (nullptr);
}

void TarnelMainPanel::configureControls()
{
    configureLabel (brandLabel, "KELVOR", 22.0f, true, Colours::accent.withAlpha ((juce::uint8) 0xd1));
    configureLabel (titleLabel, ProductInfo::productName, 28.0f, true, Colours::text);
    configureLabel (descriptionLabel,
                    "Hold notes across the loop point.\n"
                    "Draw notes to the end of a looping clip.\n"
                    "Tarnel keeps matching notes alive as the loop restarts.",
                    13.0f, false, Colours::secondaryText);
    configureLabel (missedNoteLabel, "Preset change missed a note?", 12.0f, true, Colours::text);
    configureLabel (rearmHintLabel, "Use Re-arm Notes on the next loop.", 11.0f, false, Colours::secondaryText);

    helpButton.setButtonText ("?");
    helpButton.setTitle ("Help");
    helpButton.setLookAndFeel (&helpButtonLookAndFeel);
    helpButton.setColour (juce::TextButton::buttonColourId, Colours::helpButtonFill);
    helpButton.setColour (juce::TextButton::textColourOffId, Colours::text);
    helpButton.setTooltip ("Open Tarnel help and privacy settings");
    helpButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    updateLink.setButtonText ("Update available - download Tarnel");
    updateLink.setColour (juce::HyperlinkButton::textColourId, Colours::updateLink);
    updateLink.setFont (juce::Font (13.0f, juce::Font::bold | juce::Font::underlined), false,
                        juce::Justification::centredLeft);
    updateLink.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    enabledButton.setButtonText ("Enabled");
    configureMainButton (enabledButton, enabledButtonLookAndFeel);
    // Clicking flips the toggle state, which is what makes the look-and-feel draw the indicator
    // and shift the text.
    enabledButton.setClickingTogglesState (true);
    enabledButton.setTooltip ("Switched off, Tarnel releases the notes it holds and passes MIDI through untouched.");
    // This fires on hover and press changes as well as toggles, which is why updateEnabledTitle
    // returns early when the title already matches.
    enabledButton.onStateChange = [this] { updateEnabledTitle(); };
    // Run once so the title already names the starting state.
    updateEnabledTitle();

    rearmButton.setButtonText ("Re-arm Notes");
    configureMainButton (rearmButton, enabledButtonLookAndFeel);
    rearmButton.setTooltip ("Release Tarnel's held notes so the next loop starts them again.");

    // The scale control is not added here; its owner adds it and hands it over through
    // setScaleControl.
    for (auto* c : std::initializer_list<juce::Component*> { &brandLabel, &titleLabel, &helpButton, &descriptionLabel,
                                                             &updateLink, &enabledButton, &missedNoteLabel,
                                                             &rearmHintLabel, &rearmButton })
        addAndMakeVisible (c);

    setReadingOrder();
}

void TarnelMainPanel::setReadingOrder()
{
    // Left to right, then down, as the panel reads; the footer's row runs from the switch to its
    // hint to Re-arm, which the controls' heights alone would put in another order. The dialogs
    // over the panel come before all of these (their own order starts at 1).
    auto order = 10;

    // scaleControl is null until setScaleControl is called and is then skipped; the numbers start
    // at 11.
    for (auto* c : std::initializer_list<juce::Component*> { &brandLabel, &helpButton, &titleLabel, scaleControl,
                                                             &descriptionLabel, &updateLink, &enabledButton,
                                                             &missedNoteLabel, &rearmHintLabel, &rearmButton })
        if (c != nullptr)
            c->setExplicitFocusOrder (++order);
}

void TarnelMainPanel::updateEnabledTitle()
{
    // The switch says its state in its name, as a screen reader's user hears it first.
    const auto title = juce::String ("Enabled: ") + (enabledButton.getToggleState() ? "on" : "off");

    // Renaming only on a real change keeps screen readers from hearing the same title again on
    // every hover.
    if (enabledButton.getTitle() == title)
        return;

    enabledButton.setTitle (title);

    if (auto* handler = enabledButton.getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::titleChanged);
}

// An ignored handler keeps the panel out of the accessibility tree while its children stay
// reachable.
std::unique_ptr<juce::AccessibilityHandler> TarnelMainPanel::createAccessibilityHandler()
{
    // A surface: a screen reader reads its controls, not the panel.
    return createIgnoredAccessibilityHandler (*this);
}

// The control joins both the reading order and the layout, so both are redone at once.
void TarnelMainPanel::setScaleControl (juce::Component* control)
{
    scaleControl = control;
    setReadingOrder();
    resized();
}

// An empty URL hides the link; a layout pass runs only when visibility flips, since the middle
// block's height depends on it.
void TarnelMainPanel::setUpdateOffer (const juce::URL& downloadUrl)
{
    const auto shown = ! downloadUrl.isEmpty();
    updateLink.setURL (downloadUrl);

    if (updateLink.isVisible() != shown)
    {
        updateLink.setVisible (shown);
        resized();
    }
}

//==============================================================================
void TarnelMainPanel::resized()
{
    // The header comes off the top and the footer off the bottom before the middle, so the middle
    // gets whatever height is left.
    auto area = getLocalBounds().reduced (marginX, marginY);

    auto header = area.removeFromTop (headerHeight);
    brandLabel.setBounds (header.removeFromLeft (brandWidth));
    helpButton.setBounds (header.removeFromRight (helpButtonSize));
    area.removeFromTop (headerGap);

    // Kept as a member because paint draws the separators from it.
    footerArea = area.removeFromBottom (footerHeight);
    area.removeFromBottom (footerGap);

    layOutFooter (footerArea);
    layOutMiddle (area);

    // Dialogs over the panel cover it at every size, without taking the keyboard focus.
    kelvor::Overlay::layOutAll (*this);
}

void TarnelMainPanel::layOutFooter (juce::Rectangle<int> footer)
{
    auto row = footer;
    row.removeFromTop (footerTopInset);
    row.removeFromBottom (footerBottomInset);

    // A 96 by 38 switch centred in a 100-wide column; the divider sits in the middle of the
    // 18-pixel gap, 9 pixels past the column.
    const auto enabledColumn = row.removeFromLeft (buttonColumnWidth);
    enabledButton.setBounds (enabledColumn.withSizeKeepingCentre (96, 38));
    row.removeFromLeft (columnGap);
    dividerX = enabledColumn.getRight() + columnGap / 2;

    // Re-arm takes the right-hand column before the text column is cut, so the texts sit between
    // the two buttons.
    rearmButton.setBounds (row.removeFromRight (buttonColumnWidth).withSizeKeepingCentre (100, 42));
    row.removeFromRight (textColumnGap);

    auto textColumn = row.removeFromLeft (textColumnWidth);
    // Two 18-pixel labels, 36 pixels in all, centred in the row's height.
    textColumn = textColumn.withSizeKeepingCentre (textColumn.getWidth(), 2 * footerLabelHeight);
    missedNoteLabel.setBounds (textColumn.removeFromTop (footerLabelHeight));
    rearmHintLabel.setBounds (textColumn.removeFromTop (footerLabelHeight));
}

void TarnelMainPanel::layOutMiddle (juce::Rectangle<int> middle)
{
    const auto linkShown = updateLink.isVisible();
    // 36 + 4 + 58 = 98 pixels, or 122 with the update link, so showing the link moves the whole
    // block up.
    const auto blockHeight =
        titleRowHeight + descriptionGap + descriptionHeight + (linkShown ? linkGap + linkHeight : 0);
    // Centres the block vertically: a 200-pixel middle with the link drops (200 - 122) / 2 = 39
    // from the top; jmax stops a negative drop when the middle is too short.
    middle.removeFromTop (juce::jmax (0, (middle.getHeight() - blockHeight) / 2));

    auto titleRow = middle.removeFromTop (titleRowHeight);
    // The slice is taken even when there is no scale control, so the title's width does not change
    // once one is set.
    const auto scaleControlSlice = titleRow.removeFromRight (scaleControlSliceWidth);

    // The control is at most 24 pixels high and centred in its 78-pixel slice.
    if (scaleControl != nullptr)
        scaleControl->setBounds (scaleControlSlice.withSizeKeepingCentre (
            scaleControlSlice.getWidth(), juce::jmin (scaleControlHeight, scaleControlSlice.getHeight())));

    titleRow.removeFromRight (titleGap);
    titleLabel.setBounds (titleRow);
    middle.removeFromTop (descriptionGap);
    descriptionLabel.setBounds (middle.removeFromTop (descriptionHeight));
    middle.removeFromTop (linkGap);
    // Hidden, the link gets empty bounds so it takes no space.
    updateLink.setBounds (linkShown ? middle.removeFromTop (linkHeight) : juce::Rectangle<int>());
}

void TarnelMainPanel::paint (juce::Graphics& g)
{
    g.fillAll (Colours::background);

    // The rounded panel sits 12 pixels inside the window's background, with a faint accent
    // outline.
    const auto panel = getLocalBounds().reduced (panelInset).toFloat();
    g.setColour (Colours::panel);
    g.fillRoundedRectangle (panel, cornerRadius);
    g.setColour (Colours::accent.withAlpha ((juce::uint8) 0x6b));
    g.drawRoundedRectangle (panel, cornerRadius, 1.0f);

    // A line over the footer, and one between the switch and the texts beside it.
    g.setColour (Colours::separator);
    // A one-pixel line along the footer's top edge.
    g.fillRect (footerArea.withHeight (1));

    const auto dividerTop = footerArea.getY() + dividerTopInset;
    const auto dividerBottom = footerArea.getBottom() - footerBottomInset;

    // The divider normally runs 76 - 16 - 10 = 50 pixels; a footer too short for it draws none.
    if (dividerBottom > dividerTop)
        g.fillRect (dividerX, dividerTop, 1, dividerBottom - dividerTop);
}

// Drawn after the children so each mark lies over its button, and only for visible buttons that
// KeyboardFocus says show one.
void TarnelMainPanel::paintOverChildren (juce::Graphics& g)
{
    // The UI-size button's mark (it draws its own), in each button's text colour.
    for (auto* button : { &helpButton, &enabledButton, &rearmButton })
        if (button->isVisible() && kelvor::KeyboardFocus::isMarkShownOn (*button))
            kelvor::KeyboardFocus::drawMark (g, button->getBounds(),
                                             button->findColour (juce::TextButton::textColourOffId));
}
