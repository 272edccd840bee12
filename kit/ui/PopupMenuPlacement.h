// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvor
{
/**
    Opens popup menus inside the plug-in editor instead of as separate desktop windows.

    An editor marks the place for menus by adding a `Host` to its scaled content component.
    `placeMenu` finds that host from the menu's target, sizes it to the free band above or below
    the target and makes the menu a child of it, so the menu is drawn at the editor's scale and
    never leaves the editor. Without a host, menus open as ordinary windows.
*/
namespace PopupMenuPlacement
{
/** Click-transparent parent for menus; it has no drawing of its own. */
class Host : public juce::Component
{
public:
    Host();

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Host)
};

/** Returns the options to show a menu with: placed inside the nearest `Host` found among the
    direct children of the target and of its ancestors, or unchanged when there is none.
    The options must have a target component. Message thread only. */
juce::PopupMenu::Options placeMenu (const juce::PopupMenu::Options& options);
} // namespace PopupMenuPlacement
} // namespace kelvor
