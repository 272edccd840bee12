// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvor
{
/**
    The one look of the kit's dialogs: their buttons, tick boxes, text fields, tooltips and the
    card they sit on, all drawn from `Palette`.

    A dialog differs from the others only in its sizes (`Style`) and in the shades of its card
    (`Frame`); how a control is drawn is the same everywhere.
*/
class DialogLook : public juce::LookAndFeel_V4
{
public:
    struct Style
    {
        float corner = 6.0f;      // buttons and text fields
        float textHeight = 12.5f; // button and tick-box labels
        bool boldText = true;
        int textInset = 8;          // a button's label from its sides
        float outlineAlpha = 0.42f; // a button's outline, unless it is the primary one
    };

    /** The card under a dialog's content: a header band, the body and a footer band. */
    struct Frame
    {
        juce::Colour backdrop, card, header, footer, footerLine, border;
        int headerHeight = 0;
        int footerHeight = 0;
        float corner = 6.0f;
        float borderThickness = 1.0f;
    };

    /** The card of a form over a dimmed editor: raised header, surface footer, a 2-pixel outline.
        The footer's shades differ a little from form to form. */
    static Frame formFrame (int headerHeight, int footerHeight, float footerAlpha, float footerLineAlpha);

    explicit DialogLook (Style);

    const Style& getStyle() const noexcept { return style; }

    /** The label font of buttons and tick boxes. */
    juce::Font getControlFont() const;

    /** Marks the dialog's main action, drawn with an accent outline. */
    static void setPrimary (juce::Button&);

    /** The rectangle that strokes and fills of a box share, half a pixel in, never negative. */
    static juce::Rectangle<float> halfPixelInset (juce::Rectangle<int>);

    /** The header and footer bands of a card, clipped to its rounded corners. */
    static juce::Rectangle<int> getHeaderArea (juce::Rectangle<int> card, const Frame&);
    static juce::Rectangle<int> getFooterArea (juce::Rectangle<int> card, const Frame&);

    /** Backdrop, card and bands, under the content. */
    void drawCardFrame (juce::Graphics&, juce::Rectangle<int> overlay, juce::Rectangle<int> card, const Frame&) const;

    /** The card's outline, over the content. */
    void drawCardBorder (juce::Graphics&, juce::Rectangle<int> card, const Frame&) const;

    //==============================================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool isHighlighted,
                               bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&, bool isHighlighted, bool isDown) override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

private:
    const Style style;

    JUCE_DECLARE_NON_COPYABLE (DialogLook)
};
} // namespace kelvor
