#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's palette and the shapes its controls share, for the editor's layout and for
    its look-and-feels (DozuveRedavEditor::EnabledButtonLookAndFeel, HelpButtonLookAndFeel),
    which are defined in DozuveRedavEditorLookAndFeels.cpp. */
namespace DozuveRedavEditorLooks
{
namespace Colours
{
inline const juce::Colour background { 0xff181926 };
inline const juce::Colour panel { 0xff1e2030 };
inline const juce::Colour buttonFill { 0xff24273a };
inline const juce::Colour buttonHover { 0xff30364a };
inline const juce::Colour accent { 0xff8bd5ca };
inline const juce::Colour separator { 0xb8494d64 };
inline const juce::Colour text { 0xffcad3f5 };
inline const juce::Colour secondaryText { 0xffa5adcb };
inline const juce::Colour updateLink { 0xfff5bde6 };
inline const juce::Colour helpButtonFill { 0xa324273a };
} // namespace Colours

inline constexpr float cornerRadius = 6.0f;
inline constexpr juce::uint8 dimOutlineAlpha = 133;   // 0.52 of full
inline constexpr juce::uint8 brightOutlineAlpha = 194; // 0.76 of full
inline constexpr juce::uint8 hoverOutlineAlpha = 209;  // 0.82 of full

/** A control's bounds inset by half a pixel, so one-pixel outlines fall on whole pixels. */
inline juce::Rectangle<float> insetBounds (const juce::Component& c)
{
    return { 0.5f, 0.5f, (float) juce::jmax (0, c.getWidth() - 1), (float) juce::jmax (0, c.getHeight() - 1) };
}
} // namespace DozuveRedavEditorLooks
