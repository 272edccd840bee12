// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/Palette.h"

/** The editor's palette and the shapes its controls share, for the editor's layout and for
    its look-and-feels (TarnelMainPanel::EnabledButtonLookAndFeel, HelpButtonLookAndFeel),
    which are defined in TarnelEditorLookAndFeels.cpp. */
namespace TarnelEditorLooks
{
namespace Colours
{
inline const juce::Colour background = kelvor::Palette::base;
inline const juce::Colour panel = kelvor::Palette::raised;
inline const juce::Colour buttonFill = kelvor::Palette::surface;
inline const juce::Colour buttonHover = kelvor::Palette::fieldHover;
inline const juce::Colour accent = kelvor::Palette::accent;
inline const juce::Colour separator { 0xb8494d64 };
inline const juce::Colour text = kelvor::Palette::text;
inline const juce::Colour secondaryText = kelvor::Palette::secondaryText;
inline const juce::Colour updateLink = kelvor::Palette::highlight;
inline const juce::Colour helpButtonFill = kelvor::Palette::surface.withAlpha ((juce::uint8) 0xa3);
} // namespace Colours

inline constexpr float cornerRadius = 6.0f;
inline constexpr juce::uint8 dimOutlineAlpha = 133;    // 0.52 of full
inline constexpr juce::uint8 brightOutlineAlpha = 194; // 0.76 of full
inline constexpr juce::uint8 hoverOutlineAlpha = 209;  // 0.82 of full

/** A control's bounds inset by half a pixel, so one-pixel outlines fall on whole pixels. */
inline juce::Rectangle<float> insetBounds (const juce::Component& c)
{
    return { 0.5f, 0.5f, (float) juce::jmax (0, c.getWidth() - 1), (float) juce::jmax (0, c.getHeight() - 1) };
}
} // namespace TarnelEditorLooks
