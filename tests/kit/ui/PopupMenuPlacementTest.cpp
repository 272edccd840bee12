// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PopupMenuPlacement.h"
#include "support/MessagePump.h"
#include "support/QuietXErrors.h"

#include <gtest/gtest.h>

using kelvor::PopupMenuPlacement::Host;
using kelvor::PopupMenuPlacement::placeMenu;
using Direction = juce::PopupMenu::Options::PopupDirection;

namespace
{
/** A parent area with a menu host and one menu target, none of them on the desktop. */
struct Scene
{
    explicit Scene (juce::Rectangle<int> parentBounds)
    {
        parent.setBounds (parentBounds);
        parent.addAndMakeVisible (target);
        parent.addAndMakeVisible (host);
    }

    juce::PopupMenu::Options optionsFor (juce::Rectangle<int> targetBounds)
    {
        target.setBounds (targetBounds);
        return juce::PopupMenu::Options()
            .withTargetComponent (&target)
            .withMaximumNumColumns (1)
            .withStandardItemHeight (24);
    }

    juce::Component parent;
    juce::Component target;
    Host host;
};

struct PlacementCase
{
    juce::Rectangle<int> parent;
    juce::Rectangle<int> target;
    juce::Rectangle<int> hostBounds;
    juce::Rectangle<int> strip;
    Direction direction;
};

TEST (PopupMenuPlacement, PlacesTheMenuInTheFreeBandBesideTheTarget)
{
    const juce::Rectangle<int> window (0, 0, 460, 330);

    // The strip lies on the target's edge, moved just inside the host's border (2 pixels in the
    // framework's looks), since the framework clips the target to that inner area.
    const PlacementCase cases[] = {
        // lower half: band above the target
        { window, { 370, 296, 78, 24 }, { 4, 4, 452, 292 }, { 370, 293, 78, 1 }, Direction::upwards },
        // upper half: band below
        { window, { 10, 10, 80, 24 }, { 4, 34, 452, 292 }, { 10, 36, 80, 1 }, Direction::downwards },
        // centre exactly at the middle still opens below; one pixel lower opens above
        { window, { 200, 153, 60, 24 }, { 4, 177, 452, 149 }, { 200, 179, 60, 1 }, Direction::downwards },
        { window, { 200, 154, 60, 24 }, { 4, 4, 452, 150 }, { 200, 151, 60, 1 }, Direction::upwards },
        // a target wider than the parent is pulled inside the margin
        { window, { -20, 150, 600, 30 }, { 4, 180, 452, 146 }, { 4, 182, 452, 1 }, Direction::downwards },
        // a target past the bottom-right corner is pulled back inside
        { window, { 440, 320, 78, 24 }, { 4, 4, 452, 298 }, { 378, 299, 78, 1 }, Direction::upwards },
        // a band under 48 pixels gives way to the whole inner area
        { { 0, 0, 100, 60 }, { 10, 20, 40, 20 }, { 4, 4, 92, 52 }, { 10, 40, 40, 1 }, Direction::downwards },
        // a parent smaller than its margins leaves an empty band and a one-pixel strip
        { { 0, 0, 6, 6 }, { 1, 1, 10, 10 }, { 4, 4, 0, 0 }, { 4, 4, 1, 1 }, Direction::downwards },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (("target " + c.target.toString() + " in " + c.parent.toString()).toStdString());
        Scene scene (c.parent);

        const auto placed = placeMenu (scene.optionsFor (c.target));

        EXPECT_EQ (placed.getParentComponent(), &scene.host);
        EXPECT_EQ (scene.host.getBounds(), c.hostBounds);
        EXPECT_EQ (placed.getTargetScreenArea(), c.strip);

        if (! scene.host.getBounds().reduced (2).isEmpty())
            EXPECT_TRUE (scene.host.getBounds().reduced (2).intersects (c.strip));
        EXPECT_EQ (placed.getPreferredPopupDirection(), c.direction);
        EXPECT_EQ (placed.getItemThatMustBeVisible(), 0);

        // what the caller chose survives
        EXPECT_EQ (placed.getTargetComponent(), &scene.target);
        EXPECT_EQ (placed.getMaximumNumColumns(), 1);
        EXPECT_EQ (placed.getStandardItemHeight(), 24);
    }
}

TEST (PopupMenuPlacement, WorksInTheScaledContentOfAWindow)
{
    // As in the editor: the host lives in a content component drawn at twice its size.
    juce::Component window;
    window.setBounds (100, 50, 920, 660);
    Scene scene ({ 0, 0, 460, 330 });
    window.addAndMakeVisible (scene.parent);
    scene.parent.setTransform (juce::AffineTransform::scale (2.0f));

    const auto placed = placeMenu (scene.optionsFor ({ 370, 296, 78, 24 }));

    EXPECT_EQ (scene.host.getBounds(), juce::Rectangle<int> (4, 4, 452, 292));
    EXPECT_EQ (placed.getTargetScreenArea(), juce::Rectangle<int> (100 + 740, 50 + 586, 156, 2));
    EXPECT_EQ (placed.getPreferredPopupDirection(), Direction::upwards);
}

TEST (PopupMenuPlacement, HostIsSearchedOnlyAmongTheDirectChildrenOfTheTargetAndItsAncestors)
{
    juce::Component top, middle, target, holder;
    top.setBounds (0, 0, 460, 330);
    top.addAndMakeVisible (middle);
    middle.setBounds (0, 0, 460, 330);
    middle.addAndMakeVisible (target);
    target.setBounds (10, 10, 80, 24);
    const auto options = juce::PopupMenu::Options().withTargetComponent (&target);

    // no host anywhere: the options come back unchanged
    auto placed = placeMenu (options);
    EXPECT_EQ (placed.getParentComponent(), nullptr);
    EXPECT_EQ (placed.getTargetScreenArea(), target.getScreenBounds());

    // a host two levels below an ancestor is not found
    Host deepHost;
    top.addAndMakeVisible (holder);
    holder.addAndMakeVisible (deepHost);
    EXPECT_EQ (placeMenu (options).getParentComponent(), nullptr);

    // a host among an ancestor's children is found; one among the target's own children first
    Host ancestorHost, ownHost;
    top.addAndMakeVisible (ancestorHost);
    EXPECT_EQ (placeMenu (options).getParentComponent(), &ancestorHost);
    target.addAndMakeVisible (ownHost);
    EXPECT_EQ (placeMenu (options).getParentComponent(), &ownHost);

    // without a target there is nothing to place
    EXPECT_EQ (placeMenu (juce::PopupMenu::Options()).getParentComponent(), nullptr);
}

/** Counts the mouse presses and releases that reach it. */
struct ClickCounter : public juce::Component
{
    void mouseDown (const juce::MouseEvent&) override { ++downs; }
    void mouseUp (const juce::MouseEvent&) override { ++ups; }

    int downs = 0, ups = 0;
};

/** A control under the band a menu host takes, and a menu inside that band. */
struct ClickScene
{
    ClickScene()
    {
        below.setName ("below");
        menu.setName ("menu");
        later.setName ("later");
        host.setName ("host");

        parent.setBounds (0, 0, 460, 330);
        parent.setVisible (true);
        parent.addAndMakeVisible (target);
        parent.addAndMakeVisible (below);
        parent.addAndMakeVisible (host);
        below.setBounds (100, 100, 120, 40);

        // The control lies in the band above a target in the lower half.
        target.setBounds (370, 296, 78, 24);
        placeMenu (juce::PopupMenu::Options().withTargetComponent (&target));
        host.addAndMakeVisible (menu);
        menu.setBounds (300, 200, 150, 80);

        // Added after the host, yet still beneath it.
        parent.addAndMakeVisible (later);
        later.setBounds (host.getBounds());
    }

    juce::Point<int> onBelow() const { return below.getBounds().getCentre(); }
    juce::Point<int> onMenu() const { return host.getBounds().getTopLeft() + menu.getBounds().getCentre(); }

    /** What the framework's mouse dispatch finds under the pointer. */
    juce::String hitAt (juce::Point<int> position)
    {
        auto* hit = parent.getComponentAt (position);
        return hit == nullptr ? "nothing" : hit == &parent ? "parent" : hit->getName();
    }

    juce::Component parent, target;
    ClickCounter below, menu, later;
    Host host;
};

TEST (PopupMenuPlacement, HostLetsClicksThroughToWhatLiesBelow)
{
    ClickScene scene;
    ASSERT_TRUE (scene.host.getBounds().contains (scene.onBelow()));
    EXPECT_TRUE (Host().getBounds().isEmpty()) << "a host covers nothing before a menu is placed";

    EXPECT_EQ (scene.hitAt (scene.onBelow()), "later");
    EXPECT_EQ (scene.hitAt (scene.onMenu()), "menu");

    scene.later.setVisible (false);
    EXPECT_EQ (scene.hitAt (scene.onBelow()), "below");
}

TEST (PopupMenuPlacement, HostLetsRealClicksThroughOnScreen)
{
    if (! test::hasDisplay())
        GTEST_SKIP() << "a window on the desktop needs a display";

    test::quietXErrors();

    ClickScene scene;
    scene.later.setVisible (false);
    scene.parent.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    scene.parent.setVisible (true);
    auto* peer = scene.parent.getPeer();
    ASSERT_NE (peer, nullptr);

    // Pressed and released through the window's peer, as the system's mouse events arrive.
    const auto click = [peer] (juce::Point<int> position)
    {
        using Source = juce::MouseInputSource;
        const auto at = position.toFloat();

        for (auto buttons : { (int) juce::ModifierKeys::leftButtonModifier, 0 })
            peer->handleMouseEvent (Source::InputSourceType::mouse, at, juce::ModifierKeys (buttons),
                                    Source::defaultPressure, Source::defaultOrientation,
                                    juce::Time::currentTimeMillis());

        EXPECT_TRUE (test::deliverPostedMessages());
    };

    click (scene.onBelow());
    EXPECT_EQ (scene.below.downs, 1);
    EXPECT_EQ (scene.below.ups, 1);

    click (scene.onMenu());
    EXPECT_EQ (scene.menu.downs, 1);
    EXPECT_EQ (scene.menu.ups, 1);
    EXPECT_EQ (scene.below.downs, 1);
}
} // namespace
