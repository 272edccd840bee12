// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvor
{
/**
    A text that a dialog paints itself, as a screen reader reads it: an invisible component over
    the painted text, with the text as its title and value. It draws nothing and lets every click
    through, so the picture is the dialog's alone; its place among the dialog's children puts it
    in reading order.
*/
class AccessibleText : public juce::Component
{
public:
    AccessibleText();

    /** Sets the text read out; an empty text takes it out of reading until it has one again. */
    void setText (const juce::String& text);
    const juce::String& getText() const noexcept { return text; }

    /** Places it over the painted text and, when asked, fixes its place in reading order. */
    void place (juce::Rectangle<int> area, int readingOrder = 0);

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AccessibleText)
};
} // namespace kelvor
