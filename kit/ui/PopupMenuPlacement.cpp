// SPDX-License-Identifier: GPL-3.0-or-later
#include "PopupMenuPlacement.h"

namespace kelvor
{
namespace PopupMenuPlacement
{
namespace
{
// Space kept free between the menu band and the edges of the host's parent.
constexpr int margin = 4;

// A band lower than this cannot show a useful menu; the whole inner area is used instead.
constexpr int minimumBandHeight = 48;

Host* findHost (juce::Component* target)
{
    for (auto* level = target; level != nullptr; level = level->getParentComponent())
        for (auto* child : level->getChildren())
            if (auto* host = dynamic_cast<Host*> (child))
                return host;

    return nullptr;
}
} // namespace

Host::Host()
{
    setInterceptsMouseClicks (false, true);
    setAlwaysOnTop (true);
}

std::unique_ptr<juce::AccessibilityHandler> Host::createAccessibilityHandler()
{
    // A place for menus, nothing to read; a menu inside it is read as a menu.
    return createIgnoredAccessibilityHandler (*this);
}

juce::PopupMenu::Options placeMenu (const juce::PopupMenu::Options& options)
{
    auto* target = options.getTargetComponent();

    if (target == nullptr)
        return options;

    auto* host = findHost (target);

    if (host == nullptr)
        return options;

    // Found among some component's children, so it always has a parent.
    auto* parent = host->getParentComponent();

    const auto availW = juce::jmax (0, parent->getWidth() - 2 * margin);
    const auto availH = juce::jmax (0, parent->getHeight() - 2 * margin);

    const auto targetArea = parent->getLocalArea (nullptr, options.getTargetScreenArea());

    const auto menuX = targetArea.getX() < margin
                           ? margin
                           : juce::jmin (targetArea.getX(), juce::jmax (0, availW - targetArea.getWidth()) + margin);
    const auto menuY = targetArea.getY() < margin
                           ? margin
                           : juce::jmin (targetArea.getY(), juce::jmax (0, availH - targetArea.getHeight()) + margin);
    const auto menuWidth = juce::jmin (targetArea.getWidth(), availW);
    const auto menuHeight = juce::jmin (targetArea.getHeight(), availH);

    const auto centreY = menuY + menuHeight / 2;
    const auto middle = availH / 2 + margin;
    const auto above = centreY > middle;

    auto bandTop = above ? margin : menuY + menuHeight;
    auto bandHeight = juce::jmax (0, above ? menuY - margin : availH - (menuY + menuHeight) + margin);

    if (bandHeight < minimumBandHeight)
    {
        bandTop = margin;
        bandHeight = availH;
    }

    host->setBounds (margin, bandTop, availW, bandHeight);
    host->toFront (false);

    auto strip = juce::Rectangle<int> (menuX, above ? menuY - 1 : menuY + menuHeight, juce::jmax (1, menuWidth), 1);

    // The framework clips the target area to the host less the menu's border, and a strip on
    // the host's very edge clips to nothing: the menu then opens at the host's top-left corner.
    // Nudged just inside that border, the strip keeps the menu against the targetArea.
    const auto border = target->getLookAndFeel().getPopupMenuBorderSizeWithOptions (options);
    const auto inside = host->getBounds().reduced (juce::jmax (0, border));

    if (! inside.isEmpty())
        strip.setY (juce::jlimit (inside.getY(), inside.getBottom() - 1, strip.getY()));

    using Direction = juce::PopupMenu::Options::PopupDirection;

    return options.withParentComponent (host)
        .withTargetScreenArea (parent->localAreaToGlobal (strip))
        .withPreferredPopupDirection (above ? Direction::upwards : Direction::downwards)
        .withItemThatMustBeVisible (0);
}
} // namespace PopupMenuPlacement
} // namespace kelvor
