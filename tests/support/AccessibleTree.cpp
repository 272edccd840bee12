// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibleTree.h"

namespace test
{
namespace
{
// Appends each descendant before that descendant's own children, so a parent is always listed
// ahead of everything inside it; the handler passed in is never added itself.
void collect (juce::AccessibilityHandler& parent, std::vector<juce::AccessibilityHandler*>& out)
{
    for (auto* child : parent.getChildren())
    {
        out.push_back (child);
        collect (*child, out);
    }
}

// Short role names for failure messages; every role not listed here prints as "other".
const char* roleName (juce::AccessibilityRole role)
{
    using R = juce::AccessibilityRole;

    switch (role)
    {
        case R::button:
            return "button";
        case R::toggleButton:
            return "toggleButton";
        case R::hyperlink:
            return "hyperlink";
        case R::label:
            return "label";
        case R::staticText:
            return "staticText";
        case R::editableText:
            return "editableText";
        case R::dialogWindow:
            return "dialogWindow";
        case R::scrollBar:
            return "scrollBar";
        default:
            return "other";
    }
}
} // namespace

std::vector<juce::AccessibilityHandler*> readingOrder (juce::Component& window)
{
    std::vector<juce::AccessibilityHandler*> out;

    // A window without a handler gives an empty list.
    if (auto* root = window.getAccessibilityHandler())
        collect (*root, out);

    return out;
}

juce::AccessibilityHandler* findByTitle (juce::Component& window, const juce::String& title)
{
    // The first match in reading order wins; titles must match exactly, case included.
    for (auto* handler : readingOrder (window))
        if (handler->getTitle() == title)
            return handler;

    return nullptr;
}

juce::String describe (const std::vector<juce::AccessibilityHandler*>& handlers)
{
    juce::String text;

    // For example, a button titled Save gives the line: button "Save".
    for (auto* handler : handlers)
        text << roleName (handler->getRole()) << " \"" << handler->getTitle() << "\"\n";

    return text;
}

juce::String focusedTitle()
{
    // Empty when no component has focus or when the focused one has no accessibility handler.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        if (auto* handler = focused->getAccessibilityHandler())
            return handler->getTitle();

    return {};
}

bool isActionable (juce::AccessibilityHandler& handler)
{
    const auto& actions = handler.getActions();

    // A press or toggle action is enough; otherwise a value interface decides by its read-only
    // flag even if text is also present, then a text interface does, and an element with neither
    // is not actionable.
    if (actions.contains (juce::AccessibilityActionType::press)
        || actions.contains (juce::AccessibilityActionType::toggle))
        return true;

    if (auto* value = handler.getValueInterface())
        return ! value->isReadOnly();

    if (auto* text = handler.getTextInterface())
        return ! text->isReadOnly();

    return false;
}
} // namespace test
