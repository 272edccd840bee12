// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kelvor
{
/** The house colours every kit window and product editor is drawn from; each names its own
    roles after these, so a shade changes in one place. */
namespace Palette
{
inline const juce::Colour deepest { 0xff11111b };
inline const juce::Colour base { 0xff181926 };
inline const juce::Colour raised { 0xff1e2030 };
inline const juce::Colour surface { 0xff24273a };
inline const juce::Colour field { 0xff2b3042 };
inline const juce::Colour fieldHover { 0xff30364a };
inline const juce::Colour border { 0xff5b6078 };
inline const juce::Colour text { 0xffcad3f5 };
inline const juce::Colour secondaryText { 0xffa5adcb };
inline const juce::Colour accent { 0xff8bd5ca };
inline const juce::Colour highlight { 0xfff5bde6 };
inline const juce::Colour error { 0xffed8796 };
inline const juce::Colour dimming { 0xd8070911 };
} // namespace Palette
} // namespace kelvor
