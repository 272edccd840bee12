// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvor
{
/** The help dialog's header icons: 24 x 24 outlines drawn in one colour. Message thread. */
namespace HelpIcons
{
enum class Icon
{
    globe,
    chat,
    envelope,
    book
};

/** The icon stroked (and its dots filled) in the colour; nullptr should its drawing not parse. */
std::unique_ptr<juce::Drawable> make (Icon icon, juce::Colour colour);
} // namespace HelpIcons
} // namespace kelvor
