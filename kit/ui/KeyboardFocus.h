// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvor
{
/**
    How the kit's windows treat the keyboard: whether the focused control shows its focus mark,
    the mark itself, and Space pressing the focused button as Return does.

    The mark shows only while the window is worked by keyboard: a Tab or any other key turns
    it on, a mouse press turns it off, so a click never leaves an outline behind. One state
    for the whole process, as one person's hands drive every window. Message thread only.
*/
class KeyboardFocus
{
public:
    /** Whether the component has the keyboard focus and the window is worked by keyboard. */
    static bool isMarkShownOn (const juce::Component&);

    static bool isKeyboardInUse() noexcept;

    /** The mark: an outline 2 pixels thick, 1 pixel inside the control's area. */
    static void drawMark (juce::Graphics&, juce::Rectangle<int> controlArea, juce::Colour);

    /** Tab turns the mark on, a click off; a focus moved by the code leaves it as it was. */
    static void focusChanged (juce::Component::FocusChangeType);

    static void keyUsed();
    static void pointerPressed();

    /** Space clicks the focused button inside the component; returns whether it did. */
    static bool pressFocusedButton (const juce::KeyPress&, juce::Component& within);

    /** Turns the mark off on every mouse press inside the component it is added to. */
    class PointerWatcher : public juce::MouseListener
    {
    public:
        void mouseDown (const juce::MouseEvent&) override;
    };

private:
    static void setKeyboardInUse (bool);
};
} // namespace kelvor
