// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvor
{
/** The dialogs' running text (the help content's and the welcome's): one font and colour,
    wrapped by word from the top left. Message thread. */
namespace Paragraph
{
juce::AttributedString make (const juce::String& text, const juce::Font& font, juce::Colour colour, float lineSpacing);
} // namespace Paragraph
} // namespace kelvor
