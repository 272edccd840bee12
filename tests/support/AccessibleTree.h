// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace test
{
/** What a screen reader is given: every element below the window's own, depth first, in the
    order JUCE hands them to the platform (its reading order). Needs the window on screen. */
std::vector<juce::AccessibilityHandler*> readingOrder (juce::Component& window);

/** The element with this accessible title, or nullptr. */
juce::AccessibilityHandler* findByTitle (juce::Component& window, const juce::String& title);

/** The titles, one a line, with their roles, for failure messages. */
juce::String describe (const std::vector<juce::AccessibilityHandler*>&);

/** The accessible title of whatever has the keyboard focus ("" when nothing has). */
juce::String focusedTitle();

/** Whether a screen reader's user can work the element: a press, a toggle, or a value or text
    to set. */
bool isActionable (juce::AccessibilityHandler&);
} // namespace test
