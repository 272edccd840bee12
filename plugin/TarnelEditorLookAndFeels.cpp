// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarnelMainPanel.h"
#include "TarnelEditorLookAndFeels.h"

using namespace TarnelEditorLooks;

// The given background colour is ignored: the fill comes from buttonColourId, turns to the hover
// colour on hover and a slightly brighter one while pressed, and the outline and indicator then
// show the toggle state.
void TarnelMainPanel::EnabledButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                                      const juce::Colour&, bool isHighlighted,
                                                                      bool isDown)
{
    const auto bounds = insetBounds (button);

    auto fill = button.findColour (juce::TextButton::buttonColourId);

    if (isDown)
        fill = Colours::buttonHover.brighter (0.04f);
    else if (isHighlighted)
        fill = Colours::buttonHover;

    // A disabled button halves the alpha of whichever fill was chosen, after hover and press, so
    // an opaque fill of 255 becomes 128; jmin keeps the result within a byte.
    if (! button.isEnabled())
        fill = fill.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (fill.getAlpha() * 0.5f)));

    g.setColour (fill);
    g.fillRoundedRectangle (bounds, cornerRadius);

    const auto on = button.getToggleState();
    const auto onColour = button.findColour (juce::TextButton::buttonOnColourId);
    const auto offColour = button.findColour (juce::TextButton::textColourOffId);

    // On draws a brighter, slightly thicker outline in the on colour; off draws a dimmer, thin one
    // in the off text colour.
    if (on)
    {
        g.setColour (onColour.withAlpha (brightOutlineAlpha));
        g.drawRoundedRectangle (bounds, cornerRadius, 1.2f);
    }
    else
    {
        g.setColour (offColour.withAlpha (dimOutlineAlpha));
        g.drawRoundedRectangle (bounds, cornerRadius, 1.0f);
    }

    if (button.getClickingTogglesState())
    {
        // An 8-pixel dot at x 14, centred by integer division: a button 38 pixels high gives 38 /
        // 2 - 4 = 15, so the dot spans 15 to 23.
        const auto indicator = juce::Rectangle<float> (14.0f, (float) (button.getHeight() / 2 - 4), 8.0f, 8.0f);

        if (on)
        {
            // Full alpha, so the dot is opaque whatever alpha the on colour carries.
            g.setColour (onColour.withAlpha (1.0f));
            g.fillEllipse (indicator);
        }
        else
        {
            g.setColour (offColour.withAlpha (dimOutlineAlpha));
            g.drawEllipse (indicator, 1.0f);
        }
    }
}

// Text keeps a 12-pixel margin on each side and, on a toggling button, starts 14 pixels further
// right to clear the indicator dot.
void TarnelMainPanel::EnabledButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                             : juce::TextButton::textColourOffId);

    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);

    auto textX = 12;
    auto width = juce::jmax (0, button.getWidth() - 24);

    if (button.getClickingTogglesState())
    {
        // The shift is capped by the width so the width never goes negative: a 96-wide button
        // gives width 72, then 58 from x 26.
        const auto shift = juce::jmin (14, width);
        textX += 14;
        width -= shift;
    }

    g.setColour (colour);
    g.setFont (juce::Font (15.0f, juce::Font::bold));
    g.drawFittedText (button.getButtonText(), textX, 0, width, button.getHeight(), juce::Justification::centred, 1);
}

// Starts from the colour passed in rather than a looked-up one and fills it at alpha 0xb8,
// whatever alpha that colour had.
void TarnelMainPanel::HelpButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                                   const juce::Colour& backgroundColour,
                                                                   bool isHighlighted, bool isDown)
{
    auto fill = backgroundColour;

    // A press meets both blends: 14% towards the accent, then a further 24%, so pressed looks
    // stronger than hovered.
    if (isHighlighted || isDown)
        fill = fill.interpolatedWith (Colours::accent, 0.14f);

    if (isDown)
        fill = fill.interpolatedWith (Colours::accent, 0.24f);

    const auto bounds = insetBounds (button);
    g.setColour (fill.withAlpha ((juce::uint8) 0xb8));
    g.fillRoundedRectangle (bounds, cornerRadius);

    g.setColour (Colours::accent.withAlpha (isHighlighted ? hoverOutlineAlpha : dimOutlineAlpha));
    g.drawRoundedRectangle (bounds, cornerRadius, 1.1f);
}

void TarnelMainPanel::HelpButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour (button.findColour (juce::TextButton::textColourOffId));
    g.setFont (juce::Font (15.0f, juce::Font::bold));
    // A 2-pixel inset on each side, fitted to one line.
    g.drawFittedText (button.getButtonText(), 2, 0, button.getWidth() - 4, button.getHeight(),
                      juce::Justification::centred, 1);
}
