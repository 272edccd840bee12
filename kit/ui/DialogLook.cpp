// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogLook.h"

#include "KeyboardFocus.h"
#include "Palette.h"

namespace kelvor
{
namespace
{
// Set by setPrimary and read by drawButtonBackground to give the outline the accent colour; a
// button without the property reads as false.
const juce::Identifier primaryProperty ("isPrimary");

// Mix amounts toward fieldHover. Pressing is applied after hovering, so a button that is both
// hovered and down is mixed twice.
constexpr float hoverMix = 0.72f;
constexpr float pressMix = 0.9f;
constexpr float disabledFillAlpha = 0.45f;
constexpr float disabledTextAlpha = 0.48f;
constexpr float highlightedOutlineAlpha = 0.7f;
constexpr float focusAlpha = 0.82f;
constexpr float toggleFocusAlpha = 0.72f;
constexpr int tickColumnWidth = 20;
constexpr int tickBoxSize = 16;
constexpr float tickBoxCorner = 4.0f;
} // namespace

DialogLook::DialogLook (Style s) : style (s)
{
    // What a control that sets no colours of its own is drawn in.
    setColour (juce::TextButton::buttonColourId, Palette::surface);
    setColour (juce::TextButton::textColourOffId, Palette::text);
    setColour (juce::TextButton::textColourOnId, Palette::text);
    setColour (juce::ToggleButton::textColourId, Palette::text);
    setColour (juce::ToggleButton::tickColourId, Palette::accent);
    setColour (juce::TooltipWindow::backgroundColourId, Palette::surface);
    setColour (juce::TooltipWindow::textColourId, Palette::text);
    setColour (juce::TooltipWindow::outlineColourId, Palette::border);
}

// The caller chooses the footer's fill and line opacity. The corner is not set here and keeps the
// Frame's own value.
DialogLook::Frame DialogLook::formFrame (int headerHeight, int footerHeight, float footerAlpha, float footerLineAlpha)
{
    Frame frame;
    frame.backdrop = Palette::dimming;
    frame.card = Palette::base;
    frame.header = Palette::raised;
    frame.footer = Palette::surface.withAlpha (footerAlpha);
    frame.footerLine = Palette::border.withAlpha (footerLineAlpha);
    frame.border = Palette::border;
    frame.headerHeight = headerHeight;
    frame.footerHeight = footerHeight;
    frame.borderThickness = 2.0f;
    return frame;
}

juce::Font DialogLook::getControlFont() const
{
    return juce::Font (style.textHeight, style.boldText ? juce::Font::bold : juce::Font::plain);
}

void DialogLook::setPrimary (juce::Button& button)
{
    button.getProperties().set (primaryProperty, true);
}

juce::Rectangle<float> DialogLook::halfPixelInset (juce::Rectangle<int> r)
{
    // Moves the edges to pixel centres so that 1-pixel strokes stay sharp. For example, a 10×4
    // area at (0,0) becomes (0.5, 0.5, 9, 3); jmax keeps an empty area from getting a negative
    // size.
    return { (float) r.getX() + 0.5f, (float) r.getY() + 0.5f, (float) juce::jmax (0, r.getWidth() - 1),
             (float) juce::jmax (0, r.getHeight() - 1) };
}

juce::Rectangle<int> DialogLook::getHeaderArea (juce::Rectangle<int> card, const Frame& frame)
{
    // The card is passed by value, so removing a strip does not change the caller's rectangle.
    return card.removeFromTop (frame.headerHeight);
}

juce::Rectangle<int> DialogLook::getFooterArea (juce::Rectangle<int> card, const Frame& frame)
{
    // The footer is cut from what remains below the header. For example, a 200-pixel card with a
    // 40 header and a 50 footer gives a footer from 150 to 200.
    card.removeFromTop (frame.headerHeight);
    return card.removeFromBottom (frame.footerHeight);
}

void DialogLook::drawCardFrame (juce::Graphics& g, juce::Rectangle<int> overlay, juce::Rectangle<int> card,
                                const Frame& frame) const
{
    g.setColour (frame.backdrop);
    g.fillRect (overlay);

    g.setColour (frame.card);
    g.fillRoundedRectangle (halfPixelInset (card), frame.corner);

    const auto header = getHeaderArea (card, frame);
    juce::Path headerBand;
    // The flags round the top-left and top-right corners only, so the header's lower edge meets
    // the body squarely.
    headerBand.addRoundedRectangle ((float) header.getX(), (float) header.getY(), (float) header.getWidth(),
                                    (float) header.getHeight(), frame.corner, frame.corner, true, true, false, false);
    g.setColour (frame.header);
    g.fillPath (headerBand);

    // Kept inside the card's rounded bottom corners.
    const auto footer = getFooterArea (card, frame);
    // Restores the clip when the function returns, so the rounded clip does not limit painting
    // done afterwards.
    juce::Graphics::ScopedSaveState state (g);
    juce::Path rounded;
    rounded.addRoundedRectangle (card.toFloat(), frame.corner);
    g.reduceClipRegion (rounded);

    g.setColour (frame.footer);
    g.fillRect (footer);
    g.setColour (frame.footerLine);
    // Draws a line one pixel high along the footer's top, or none when the footer has no height.
    g.fillRect (footer.withHeight (juce::jmin (1, footer.getHeight())));
}

void DialogLook::drawCardBorder (juce::Graphics& g, juce::Rectangle<int> card, const Frame& frame) const
{
    g.setColour (frame.border);
    // Drawn separately from the frame, so the dialog can paint its content between the frame and
    // the border.
    g.drawRoundedRectangle (halfPixelInset (card), frame.corner, frame.borderThickness);
}

//==============================================================================
void DialogLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                       bool isHighlighted, bool isDown)
{
    const auto area = halfPixelInset (button.getLocalBounds());
    auto fill = backgroundColour;

    if (isHighlighted)
        fill = fill.interpolatedWith (Palette::fieldHover, hoverMix);

    if (isDown)
        fill = fill.interpolatedWith (Palette::fieldHover, pressMix);

    // A disabled button's fill is faded after any hover or press mix has been applied.
    if (! button.isEnabled())
        fill = fill.withMultipliedAlpha (disabledFillAlpha);

    g.setColour (fill);
    g.fillRoundedRectangle (area, style.corner);

    // A missing property gives a void var, which converts to false.
    const bool primary = (bool) button.getProperties()[primaryProperty];
    g.setColour (primary ? Palette::accent
                         : Palette::border.withAlpha (isHighlighted ? highlightedOutlineAlpha : style.outlineAlpha));
    g.drawRoundedRectangle (area, style.corner, 1.0f);

    if (button.hasKeyboardFocus (true))
    {
        g.setColour (Palette::accent.withAlpha (focusAlpha));
        // The focus ring sits 1.5 pixels inside the outline, with its corner one pixel smaller and
        // never below zero.
        g.drawRoundedRectangle (area.reduced (1.5f), juce::jmax (0.0f, style.corner - 1.0f), 1.0f);
    }
}

juce::Font DialogLook::getTextButtonFont (juce::TextButton&, int)
{
    return getControlFont();
}

void DialogLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // A toggled text button uses the on-colour; either colour falls back to the ones set in the
    // constructor.
    auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                             : juce::TextButton::textColourOffId);

    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha (disabledTextAlpha);

    g.setColour (colour);
    g.setFont (getControlFont());
    // Inset on both sides by style.textInset and fitted onto a single line.
    g.drawFittedText (button.getButtonText(), button.getLocalBounds().reduced (style.textInset, 0),
                      juce::Justification::centred, 1);
}

void DialogLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted, bool isDown)
{
    const bool enabled = button.isEnabled();
    auto textArea = button.getLocalBounds();
    // The tick column is 20 pixels wide, or the whole button when the button is narrower than
    // that.
    const auto column = textArea.removeFromLeft (juce::jmin (textArea.getWidth(), tickColumnWidth));

    // Centres a 15-pixel box in the column. For example, a 20×24 column puts it at (2.5, 4.5).
    const juce::Rectangle<float> box ((float) (column.getX() + (column.getWidth() - tickBoxSize) / 2) + 0.5f,
                                      (float) (column.getY() + (column.getHeight() - tickBoxSize) / 2) + 0.5f,
                                      (float) tickBoxSize - 1.0f, (float) tickBoxSize - 1.0f);
    auto fill = isHighlighted ? Palette::fieldHover : Palette::field;

    if (isDown)
        fill = fill.interpolatedWith (Palette::accent, 0.14f);

    g.setColour (enabled ? fill : fill.withMultipliedAlpha (0.5f));
    g.fillRoundedRectangle (box, tickBoxCorner);
    g.setColour (enabled ? Palette::border : Palette::border.withMultipliedAlpha (0.5f));
    g.drawRoundedRectangle (box, tickBoxCorner, 1.0f);

    if (button.getToggleState())
    {
        juce::Path tick;
        // The points are offsets from the box's top-left corner and stay within its 15-pixel size.
        tick.startNewSubPath (box.getX() + 3.0f, box.getY() + 7.5f);
        tick.lineTo (box.getX() + 6.5f, box.getY() + 11.8f);
        tick.lineTo (box.getX() + 12.4f, box.getY() + 3.2f);

        g.setColour (enabled ? Palette::text : Palette::text.withMultipliedAlpha (0.5f));
        g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    auto textColour = button.findColour (juce::ToggleButton::textColourId);

    if (! enabled)
        textColour = textColour.withMultipliedAlpha (disabledTextAlpha);

    g.setColour (textColour);
    g.setFont (getControlFont());
    // Leaves a 4-pixel gap after the tick column, or less when the text area is narrower.
    g.drawFittedText (button.getButtonText(), textArea.withTrimmedLeft (juce::jmin (4, textArea.getWidth())),
                      juce::Justification::centredLeft, 1);

    // Unlike text buttons, this tests focus on the button itself only, not on its children.
    if (button.hasKeyboardFocus (false))
    {
        g.setColour (Palette::accent.withAlpha (toggleFocusAlpha));
        g.drawRoundedRectangle (halfPixelInset (button.getLocalBounds()), tickBoxCorner, 1.0f);
    }
}

void DialogLook::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool isHighlighted, bool isDown)
{
    // The icon is drawn by the default look first, and the focus mark is drawn over it.
    juce::LookAndFeel_V4::drawDrawableButton (g, button, isHighlighted, isDown);

    // An icon has no outline of its own to light up.
    if (KeyboardFocus::isMarkShownOn (button))
        KeyboardFocus::drawMark (g, button.getLocalBounds(), Palette::text);
}

void DialogLook::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    // Uses the same inset and corner as buttons, so editors and buttons line up.
    g.fillRoundedRectangle (halfPixelInset ({ width, height }), style.corner);
}

void DialogLook::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    const bool focused = editor.hasKeyboardFocus (true);
    g.setColour (
        editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    // The outline is 2 pixels thick while the editor or a child has focus, and 1 pixel otherwise.
    g.drawRoundedRectangle (halfPixelInset ({ width, height }), style.corner, focused ? 2.0f : 1.0f);
}
} // namespace kelvor
