// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace test
{
/** The first component of the type below the parent, depth first, that the test accepts; so
    window tests find what a person sees without reaching into private members. */
template <typename Type>
Type* findChild (juce::Component& parent, const std::function<bool (Type&)>& accept = {})
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child); found != nullptr && (accept == nullptr || accept (*found)))
            return found;

        if (auto* found = findChild<Type> (*child, accept))
            return found;
    }

    return nullptr;
}

/** What a screen reader calls the component: its title, or for a button without one its text. */
inline juce::String accessibleTitleOf (juce::Component& component)
{
    if (component.getTitle().isNotEmpty())
        return component.getTitle();

    if (auto* button = dynamic_cast<juce::Button*> (&component))
        return button->getButtonText();

    return {};
}

/** The first component of the type below the parent with this accessible title, as a user finds
    it; nullptr when there is none. */
template <typename Type>
Type* findByAccessibleTitle (juce::Component& parent, const juce::String& title)
{
    return findChild<Type> (parent, [&] (Type& c) { return accessibleTitleOf (c) == title; });
}

/** A button by its text or, for an icon button, its tooltip. */
inline juce::Button* findButton (juce::Component& parent, const juce::String& textOrTooltip)
{
    return findChild<juce::Button> (parent, [&] (juce::Button& b)
                                    { return b.getButtonText() == textOrTooltip || b.getTooltip() == textOrTooltip; });
}
} // namespace test
