// SPDX-License-Identifier: GPL-3.0-or-later
#include "Paragraph.h"

namespace kelvor
{
// Builds a single run of text with one font and colour. Only the line spacing varies by caller,
// while the top-left justification and word wrapping are fixed for every paragraph.
juce::AttributedString Paragraph::make (const juce::String& text, const juce::Font& font, juce::Colour colour,
                                        float lineSpacing)
{
    juce::AttributedString attributed;
    attributed.append (text, font, colour);
    attributed.setJustification (juce::Justification::topLeft);
    attributed.setLineSpacing (lineSpacing);
    attributed.setWordWrap (juce::AttributedString::byWord);
    return attributed;
}
} // namespace kelvor
