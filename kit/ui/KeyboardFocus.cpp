// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyboardFocus.h"

namespace kelvor
{
namespace
{
// Line width of the mark in pixels.
constexpr float markThickness = 2.0f;

// Shared by every window in the process and unsynchronised, so it must only be touched on the
// message thread.
bool keyboardInUse = false;
} // namespace

bool KeyboardFocus::isKeyboardInUse() noexcept
{
    return keyboardInUse;
}

bool KeyboardFocus::isMarkShownOn (const juce::Component& c)
{
    // Passing false makes this true only when c itself holds the focus, not when one of its
    // children does.
    return keyboardInUse && c.hasKeyboardFocus (false);
}

void KeyboardFocus::drawMark (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour)
{
    g.setColour (colour);
    // Inset by 1 pixel on each side and clamped at zero, so an area of 100 x 30 at the origin
    // gives a rectangle at 1,1 that is 98 x 28.
    g.drawRect (juce::Rectangle<float> ((float) area.getX() + 1.0f, (float) area.getY() + 1.0f,
                                        (float) juce::jmax (0, area.getWidth() - 2),
                                        (float) juce::jmax (0, area.getHeight() - 2)),
                markThickness);
}

void KeyboardFocus::setKeyboardInUse (bool inUse)
{
    // Without a change of state nothing repaints.
    if (keyboardInUse == inUse)
        return;

    keyboardInUse = inUse;

    // Only the focused component draws a mark, so repainting it alone shows or hides the mark.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        focused->repaint();
}

void KeyboardFocus::focusChanged (juce::Component::FocusChangeType cause)
{
    // Any other cause, such as a focus moved directly by code, leaves the state as it was.
    if (cause == juce::Component::focusChangedByTabKey)
        setKeyboardInUse (true);
    else if (cause == juce::Component::focusChangedByMouseClick)
        setKeyboardInUse (false);
}

void KeyboardFocus::keyUsed()
{
    setKeyboardInUse (true);
}

void KeyboardFocus::pointerPressed()
{
    setKeyboardInUse (false);
}

bool KeyboardFocus::pressFocusedButton (const juce::KeyPress& key, juce::Component& within)
{
    // Only a plain Space counts. Mouse buttons are stripped from the modifiers so that one held
    // down does not block the key.
    if (key.getKeyCode() != juce::KeyPress::spaceKey
        || key.getModifiers().withoutMouseButtons() != juce::ModifierKeys())
        return false;

    auto* button = dynamic_cast<juce::Button*> (juce::Component::getCurrentlyFocusedComponent());

    // The button must lie inside within, since isParentOf is false for within itself. A disabled
    // button is left alone and the key goes unused.
    if (button == nullptr || ! within.isParentOf (button) || ! button->isEnabled())
        return false;

    button->triggerClick();
    return true;
}

void KeyboardFocus::PointerWatcher::mouseDown (const juce::MouseEvent&)
{
    // Overlay adds this listener for its children too, so a press anywhere in the dialog turns the
    // mark off.
    pointerPressed();
}
} // namespace kelvor
