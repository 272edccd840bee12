// SPDX-License-Identifier: GPL-3.0-or-later
#include "Overlay.h"

#include <algorithm>
#include <vector>

namespace kelvor
{
namespace
{
std::vector<Overlay*> overlaysOf (juce::Component& parent)
{
    std::vector<Overlay*> overlays;

    for (auto* child : parent.getChildren())
        if (auto* overlay = dynamic_cast<Overlay*> (child))
            overlays.push_back (overlay);

    // Stable, so overlays of one layer keep the order they had.
    std::stable_sort (overlays.begin(), overlays.end(),
                      [] (const Overlay* a, const Overlay* b) { return a->getLayer() < b->getLayer(); });
    return overlays;
}

Overlay* topVisibleOverlay (juce::Component& parent)
{
    const auto overlays = overlaysOf (parent);
    const auto top = std::find_if (overlays.rbegin(), overlays.rend(), [] (Overlay* o) { return o->isVisible(); });
    return top != overlays.rend() ? *top : nullptr;
}
} // namespace

Overlay::Overlay (Layer l, DialogLook::Style style, DialogLook::Frame f)
    : layer (l), look (style), cardFrame (std::move (f))
{
    setLookAndFeel (&look);
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);
    setOpaque (false);
    setVisible (false);

    // Tab goes round the overlay's own controls. Among the parent's children the highest layer
    // comes first, so a window that gets the focus gives it to the dialog on top, not to a
    // control beneath it.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    setExplicitFocusOrder (1 + (int) Layer::welcome - (int) layer);
    addMouseListener (&pointerWatcher, true);
}

Overlay::~Overlay()
{
    removeMouseListener (&pointerWatcher);
    setLookAndFeel (nullptr);
}

juce::Rectangle<int> Overlay::centreCard (juce::Rectangle<int> area, int marginX, int marginY, int maxWidth,
                                          int maxHeight)
{
    const auto room = area.reduced (marginX, marginY);
    const auto width = juce::jmax (0, juce::jmin (room.getWidth(), maxWidth));
    const auto height = juce::jmax (0, juce::jmin (room.getHeight(), maxHeight));
    return { room.getX() + (room.getWidth() - width) / 2, room.getY() + (room.getHeight() - height) / 2, width,
             height };
}

void Overlay::show()
{
    if (auto* focused = getCurrentlyFocusedComponent(); focused != nullptr && focused != this && ! isParentOf (focused))
        focusBeforeOpening = focused;

    if (auto* parent = getParentComponent())
    {
        setBounds (parent->getLocalBounds());
        setVisible (true);
        restack (*parent);
    }
    else
    {
        setVisible (true);
    }

    // Where the overlay is not yet on screen, the window gives the focus to it once it gets the
    // focus itself: the overlays come first among the parent's controls.
    if (isShowing())
        grabKeyboardFocus();
}

void Overlay::close()
{
    // Only a focus that was in the overlay is moved; one the user has put elsewhere stays.
    const auto hadFocus = hasKeyboardFocus (true) || getCurrentlyFocusedComponent() == nullptr;
    auto* previous = focusBeforeOpening.getComponent();
    focusBeforeOpening = nullptr;
    setVisible (false);

    if (auto* parent = getParentComponent())
    {
        restack (*parent);
        auto* top = topVisibleOverlay (*parent);

        if (hadFocus)
        {
            if (previous != nullptr && previous->isShowing()
                && (top == nullptr || top == previous || top->isParentOf (previous)))
                previous->grabKeyboardFocus();
            else if (top != nullptr && top->isShowing())
                top->grabKeyboardFocus();
            else if (parent->isShowing())
                parent->grabKeyboardFocus();
        }
    }

    closed();
}

void Overlay::restack (juce::Component& parent)
{
    for (auto* overlay : overlaysOf (parent))
        overlay->toFront (false);

    // A screen reader sees only the dialog on top, as the mouse and the keyboard do.
    auto* top = topVisibleOverlay (parent);

    for (auto* child : parent.getChildren())
        child->setAccessible (top == nullptr || child == top);
}

void Overlay::layOutAll (juce::Component& parent)
{
    for (auto* overlay : overlaysOf (parent))
        overlay->setBounds (parent.getLocalBounds());

    restack (parent);
}

void Overlay::paint (juce::Graphics& g)
{
    const auto card = getCardBounds();
    look.drawCardFrame (g, getLocalBounds(), card, cardFrame);
    paintCard (g, card);
    look.drawCardBorder (g, card, cardFrame);
}

void Overlay::resized()
{
    layOutCard (getCardBounds());
    repaint();
}

bool Overlay::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    KeyboardFocus::keyUsed();

    if (key.getKeyCode() == juce::KeyPress::tabKey && ! modifiers.isCtrlDown() && ! modifiers.isAltDown()
        && hasKeyboardFocus (false))
        return moveFocusInside (! modifiers.isShiftDown());

    if (KeyboardFocus::pressFocusedButton (key, *this))
        return true;

    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! modifiers.isShiftDown() && ! modifiers.isCtrlDown()
        && ! modifiers.isAltDown())
    {
        if (closesOnEscape)
            close();

        return true;
    }

    return keyPressedOnCard (key);
}

bool Overlay::moveFocusInside (bool forwards)
{
    // The overlay itself has the focus (just opened, or its backdrop clicked): Tab goes to its
    // first control, Shift-Tab to its last, and never out of it.
    const auto controls = juce::KeyboardFocusTraverser().getAllComponents (this);

    if (controls.empty())
        return true;

    (forwards ? controls.front() : controls.back())->grabKeyboardFocus();
    return true;
}

bool Overlay::keyStateChanged (bool isKeyDown)
{
    if (isKeyDown)
        KeyboardFocus::keyUsed();

    return false;
}

void Overlay::focusGained (FocusChangeType cause)
{
    KeyboardFocus::focusChanged (cause);
}

void Overlay::focusOfChildComponentChanged (FocusChangeType cause)
{
    KeyboardFocus::focusChanged (cause);
}

std::unique_ptr<juce::AccessibilityHandler> Overlay::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::dialogWindow);
}
} // namespace kelvor
