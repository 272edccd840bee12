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

/** A button by its text or, for an icon button, its tooltip. */
inline juce::Button* findButton (juce::Component& parent, const juce::String& textOrTooltip)
{
    return findChild<juce::Button> (parent, [&] (juce::Button& b)
    {
        return b.getButtonText() == textOrTooltip || b.getTooltip() == textOrTooltip;
    });
}
} // namespace test
