// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace test
{
/**
    The X server's own pointer and keyboard, driven with xdotool, so that input reaches the
    windows the way a person's does. Also takes the X server's picture of the screen.
*/
class RealPointer
{
public:
    /** True when there is an X display and xdotool to drive it. Also quiets X errors about
        a bare server without a window manager, which the framework would otherwise die of. */
    static bool isAvailable();

    /** Moves to the point (screen pixels) and clicks the left button, dispatching messages
        until the X server has taken the input. */
    void click (juce::Point<int> screenPosition);

    /** Moves to the point, waits (messages dispatched) until what is under it is ready for a
        press, as a person waits to see a menu item lit, then clicks. Returns whether it got
        ready; it clicks either way. */
    bool clickWhenReady (juce::Point<int> screenPosition, const std::function<bool()>& ready);

    /** Whether a popup menu's item is drawn lit, as under the pointer. */
    static bool isDrawnHighlighted (juce::Component& menuItem);

    /** Presses the left button at one point, moves to the other in steps and releases it there. */
    void drag (juce::Point<int> from, juce::Point<int> to);

    /** Turns the mouse wheel down by the given number of notches over the point. */
    void scroll (juce::Point<int> screenPosition, int notches);

    /** Types the text on the keyboard into whatever has the X server's input focus. */
    void type (const juce::String& text);

    /** Presses one key by its X name ("Escape", "Return", "shift+Tab"). */
    void press (const juce::String& keyName);

    /** Gives the window the X server's keyboard focus, as a window manager does when a window is
        chosen, without touching the pointer. */
    void focusWindow (juce::Component& window);

    /** Writes the whole screen into the screenshots folder beside the test binary. */
    static void saveScreenshot (const juce::String& fileName);

private:
    static bool run (const juce::StringArray& command);
};
} // namespace test
