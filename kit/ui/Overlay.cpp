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
} // namespace

Overlay::Overlay (Layer l, DialogLook::Style style, DialogLook::Frame f)
    : layer (l), look (style), cardFrame (std::move (f))
{
    setLookAndFeel (&look);
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);
    setOpaque (false);
    setVisible (false);
}

Overlay::~Overlay()
{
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

    grabKeyboardFocus();
}

void Overlay::close()
{
    setVisible (false);

    if (auto* parent = getParentComponent())
    {
        const auto overlays = overlaysOf (*parent);
        const auto top = std::find_if (overlays.rbegin(), overlays.rend(), [] (Overlay* o) { return o->isVisible(); });

        if (top != overlays.rend())
            (*top)->grabKeyboardFocus();
    }

    closed();
}

void Overlay::restack (juce::Component& parent)
{
    for (auto* overlay : overlaysOf (parent))
        overlay->toFront (false);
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

    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! modifiers.isShiftDown() && ! modifiers.isCtrlDown()
        && ! modifiers.isAltDown())
    {
        if (closesOnEscape)
            close();

        return true;
    }

    return keyPressedOnCard (key);
}
} // namespace kelvor
