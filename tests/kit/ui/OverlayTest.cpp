// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Overlay.h"
#include "support/MessagePump.h"
#include "support/QuietXErrors.h"

#include <gtest/gtest.h>

using kelvor::Overlay;

namespace
{
// The smallest overlay: a card of fixed size holding one text field.
class Sheet : public Overlay
{
public:
    explicit Sheet (Layer layer, bool closesOnEscape = true) : Overlay (layer, {}, {})
    {
        setClosesOnEscape (closesOnEscape);
        addAndMakeVisible (field);
        addAndMakeVisible (ok);
    }

    juce::Rectangle<int> getCardBounds() const override { return centreCard (getLocalBounds(), 8, 8, 200, 100); }

    juce::TextEditor field;
    juce::TextButton ok { "OK" }; // below the field
    int closings = 0;

private:
    void paintCard (juce::Graphics&, juce::Rectangle<int>) override {}
    void layOutCard (juce::Rectangle<int> card) override
    {
        field.setBounds (card.reduced (10));
        ok.setBounds (card.getX(), card.getBottom() - 8, card.getWidth(), 8);
    }
    void closed() override { ++closings; }
};

struct Stack
{
    Stack()
    {
        parent.setSize (460, 330);
        parent.addAndMakeVisible (control);

        for (auto* sheet : { &welcome, &help, &support })
            parent.addChildComponent (*sheet);
    }

    int depthOf (const juce::Component& c) const { return parent.getIndexOfChildComponent (&c); }

    juce::Component parent;
    juce::TextButton control; // what the editor has besides its overlays
    Sheet welcome { Overlay::Layer::welcome, false };
    Sheet help { Overlay::Layer::help };
    Sheet support { Overlay::Layer::support };
};
} // namespace

TEST (Overlay, CardIsCentredInWhatTheMarginsLeave)
{
    struct Case
    {
        juce::Rectangle<int> area;
        int marginX, marginY, maxWidth, maxHeight;
        juce::Rectangle<int> card;
    };

    const Case cases[] = {
        { { 0, 0, 460, 330 }, 8, 8, 200, 100, { 130, 115, 200, 100 } },
        { { 0, 0, 460, 330 }, 12, 4, 540, 300, { 12, 15, 436, 300 } }, // narrower than the card: the margins stay
        { { 0, 0, 15, 7 }, 8, 8, 200, 100, { 8, 8, 0, 0 } }, // smaller than the margins: empty, never negative
        { { 10, 20, 100, 100 }, 0, 0, 50, 50, { 35, 45, 50, 50 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.card, Overlay::centreCard (c.area, c.marginX, c.marginY, c.maxWidth, c.maxHeight))
            << c.area.toString();
}

TEST (Overlay, HigherLayersStayOnTopWhateverOpensLast)
{
    Stack s;
    s.welcome.show();
    s.support.show();
    s.help.show();

    EXPECT_GT (s.depthOf (s.welcome), s.depthOf (s.support));
    EXPECT_GT (s.depthOf (s.support), s.depthOf (s.help));
    EXPECT_GT (s.depthOf (s.help), s.depthOf (s.control));
    EXPECT_EQ (s.parent.getLocalBounds(), s.help.getBounds());

    // The parent resized: every overlay covers it again, in the same order.
    s.parent.setSize (575, 412);
    Overlay::layOutAll (s.parent);

    for (auto* sheet : { &s.welcome, &s.help, &s.support })
        EXPECT_EQ (s.parent.getLocalBounds(), sheet->getBounds());

    EXPECT_GT (s.depthOf (s.welcome), s.depthOf (s.support));
    EXPECT_GT (s.depthOf (s.support), s.depthOf (s.help));
    EXPECT_EQ (juce::Rectangle<int> (197, 166, 180, 80), s.help.field.getBounds());
}

TEST (Overlay, EscapeClosesUnlessTheOverlayHasItsOwnWayOut)
{
    Stack s;
    s.help.show();
    s.welcome.show();

    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    EXPECT_TRUE (s.welcome.keyPressed (escape)); // taken, so nothing behind it acts on it
    EXPECT_TRUE (s.welcome.isVisible());
    EXPECT_EQ (0, s.welcome.closings);

    EXPECT_TRUE (s.help.keyPressed (escape));
    EXPECT_FALSE (s.help.isVisible());
    EXPECT_EQ (1, s.help.closings);

    EXPECT_FALSE (s.help.keyPressed (juce::KeyPress ('a')));
}

// Keyboard focus needs a real window.
TEST (Overlay, RelayoutKeepsTheFocusAndClosingHandsItDownOnScreen)
{
    if (! test::hasDisplay())
        GTEST_SKIP() << "needs a display";

    test::quietXErrors(); // a bare X server without a window manager
    Stack s;
    s.parent.addToDesktop (0);
    s.parent.setVisible (true);
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return s.parent.isShowing(); }, 5000));

    s.help.show();
    EXPECT_TRUE (s.help.hasKeyboardFocus (false));

    s.support.show();
    s.support.field.grabKeyboardFocus();
    ASSERT_TRUE (s.support.field.hasKeyboardFocus (false));

    // Resized as a host or the corner would: the field being typed into keeps the focus.
    s.parent.setSize (575, 412);
    Overlay::layOutAll (s.parent);
    EXPECT_TRUE (s.support.field.hasKeyboardFocus (false));

    // Closed: the overlay beneath takes the keys, so a second Escape closes it too.
    s.support.close();
    EXPECT_TRUE (s.help.hasKeyboardFocus (false));

    s.parent.removeFromDesktop();
}

TEST (Overlay, TabStaysInsideAndClosingGivesTheFocusBackOnScreen)
{
    if (! test::hasDisplay())
        GTEST_SKIP() << "needs a display";

    test::quietXErrors();
    Stack s;
    s.parent.addToDesktop (0);
    s.parent.setVisible (true);
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return s.parent.isShowing(); }, 5000));

    // Opened from a control beneath: the overlay takes the focus.
    s.control.grabKeyboardFocus();
    s.help.show();
    ASSERT_TRUE (s.help.hasKeyboardFocus (false));

    // Tab from the overlay itself goes to its first control, Shift-Tab to its last; from there
    // the keys go round its controls and never reach the control beneath.
    auto* peer = s.parent.getPeer();
    const juce::KeyPress tab (juce::KeyPress::tabKey),
        backTab (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);
    EXPECT_TRUE (peer->handleKeyPress (tab));
    EXPECT_TRUE (s.help.field.hasKeyboardFocus (true));

    for (auto* expected : { static_cast<juce::Component*> (&s.help.ok), static_cast<juce::Component*> (&s.help.field),
                            static_cast<juce::Component*> (&s.help.ok) })
    {
        EXPECT_TRUE (peer->handleKeyPress (tab));
        EXPECT_TRUE (expected->hasKeyboardFocus (true));
    }

    s.help.grabKeyboardFocus();
    EXPECT_TRUE (peer->handleKeyPress (backTab));
    EXPECT_TRUE (s.help.ok.hasKeyboardFocus (false));

    // Escape gives the focus back to the control it came from.
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (s.help.isVisible());
    EXPECT_TRUE (s.control.hasKeyboardFocus (false));

    // A screen reader reads only the overlay on top while one is open.
    s.support.show();
    EXPECT_FALSE (s.control.isAccessible());
    EXPECT_TRUE (s.support.isAccessible());
    s.support.close();
    EXPECT_TRUE (s.control.isAccessible());

    s.parent.removeFromDesktop();
}
