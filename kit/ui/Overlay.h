// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DialogLook.h"
#include "KeyboardFocus.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvor
{
/**
    The base of every dialog the kit shows over an editor: a backdrop over the whole parent that
    takes every click, a card in the middle of it, Escape to close, and a fixed place among the
    parent's other overlays, so the consent screen is never covered by help.

    A dialog gives the card's size and lays out and paints what is on it; opening, closing, the
    keyboard focus and the stacking are done here, in one way for all. For the keyboard and for
    screen readers an open overlay is a dialog of its own: it takes the focus when it opens and
    gives it back where it was when it closes, Tab goes round its controls without leaving it,
    and what lies beneath it is hidden from screen readers while it is open.
*/
class Overlay : public juce::Component
{
public:
    /** A higher layer always covers a lower one, whichever opened last. */
    enum class Layer
    {
        help,
        support,
        welcome
    };

    Overlay (Layer, DialogLook::Style, DialogLook::Frame);
    ~Overlay() override;

    /** Covers the parent, shows above every lower layer and takes the keyboard focus. */
    void show();

    /** Hides it and gives the keyboard focus back to where it was when the overlay opened; failing
        that, to the overlay then on top or to the first control beneath. */
    void close();

    /** Sizes the parent's overlays to it and puts them in layer order above its other children,
        without moving the keyboard focus: for every re-layout of the parent, so a window being
        resized never takes the focus from the field being typed into. */
    static void layOutAll (juce::Component& parent);

    /** The card at the overlay's current size. */
    virtual juce::Rectangle<int> getCardBounds() const = 0;

    /** A card of at most the given size, centred in the area less the margins. */
    static juce::Rectangle<int> centreCard (juce::Rectangle<int> area, int marginX, int marginY, int maxWidth,
                                            int maxHeight);

    Layer getLayer() const noexcept { return layer; }
    DialogLook& getLook() noexcept { return look; }
    const DialogLook::Frame& getFrame() const noexcept { return cardFrame; }

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusGained (FocusChangeType) override;
    void focusOfChildComponentChanged (FocusChangeType) override;

protected:
    /** What lies on the card, painted over its frame and under its border. */
    virtual void paintCard (juce::Graphics&, juce::Rectangle<int> card) = 0;

    /** Places the card's controls. */
    virtual void layOutCard (juce::Rectangle<int> card) = 0;

    /** Keys other than Escape; returns whether the key was used. */
    virtual bool keyPressedOnCard (const juce::KeyPress&) { return false; }

    /** Called once hidden by `close`. */
    virtual void closed() {}

    /** An overlay whose only way out is its own button takes Escape and does nothing with it. */
    void setClosesOnEscape (bool shouldClose) noexcept { closesOnEscape = shouldClose; }

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    bool moveFocusInside (bool forwards);
    static void restack (juce::Component& parent);

    const Layer layer;
    DialogLook look;
    const DialogLook::Frame cardFrame;
    bool closesOnEscape = true;
    juce::Component::SafePointer<juce::Component> focusBeforeOpening;
    KeyboardFocus::PointerWatcher pointerWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Overlay)
};
} // namespace kelvor
