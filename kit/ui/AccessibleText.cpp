// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibleText.h"

namespace kelvor
{
namespace
{
class TextHandler : public juce::AccessibilityHandler
{
public:
    // Role staticText with no actions. The Value interface reads the same text, so the title and
    // the value always report the owner's current text.
    explicit TextHandler (AccessibleText& t)
        : juce::AccessibilityHandler (t, juce::AccessibilityRole::staticText, {}, { std::make_unique<Value> (t) }),
          owner (t)
    {
    }

    juce::String getTitle() const override { return owner.getText(); }

    // Kept in reading while scrolled out of a view, so a text is never skipped.
    juce::AccessibleState getCurrentState() const override
    {
        return juce::AccessibilityHandler::getCurrentState().withAccessibleOffscreen();
    }

private:
    struct Value : public juce::AccessibilityTextValueInterface
    {
        explicit Value (AccessibleText& t) : text (t) {}

        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return text.getText(); }
        // The value is read-only, so any text a screen reader tries to set is ignored.
        void setValueAsString (const juce::String&) override {}

        AccessibleText& text;
    };

    AccessibleText& owner;
};
} // namespace

AccessibleText::AccessibleText()
{
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
    // It starts hidden because its text is empty; setText shows it once it has text.
    setVisible (false);
}

void AccessibleText::setText (const juce::String& newText)
{
    // Setting the same text again sends no event, so a screen reader does not announce it a second
    // time.
    if (newText == text)
        return;

    text = newText;
    setVisible (text.isNotEmpty());

    // Only a handler that already exists is told of the change.
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::titleChanged);
}

void AccessibleText::place (juce::Rectangle<int> area, int readingOrder)
{
    setBounds (area);

    // Zero or less leaves the order set by the component's place among the dialog's children.
    if (readingOrder > 0)
        setExplicitFocusOrder (readingOrder);
}

std::unique_ptr<juce::AccessibilityHandler> AccessibleText::createAccessibilityHandler()
{
    return std::make_unique<TextHandler> (*this);
}
} // namespace kelvor
