// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/HelpDialog.h"
#include "ui/UrlOpener.h"
#include "services/ConsentStore.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using kelvor::HelpDialog;
using Rect = juce::Rectangle<int>;

namespace
{
// Common root for every address in the config, so the recorded links below can be compared as base
// plus a path.
const juce::String base ("https://maker.test");

// Passing false leaves the guide address empty, which hides the fourth header button and shifts
// the other three. The two sections have plain bodies and no rows.
HelpDialog::Config makeConfig (bool withGuide = true)
{
    HelpDialog::Config config;
    config.productName = "Gadget";
    config.version = "2.0.1";
    config.guideUrl = withGuide ? base + "/gadget/guide/" : juce::String();
    config.sections = { { "First", "One line of help.", {} }, { "Second", "Another line.", {} } };
    config.websiteUrl = base + "/";
    config.communityUrl = base + "/community/";
    config.contactUrl = base + "/contact/";
    config.termsUrl = base + "/terms/";
    config.noticesUrl = base + "/terms/#third-party-notices";
    config.mcpUrl = base + "/mcp/";
    return config;
}

/** A plain 460 x 330 parent with the dialog over all of it, links recorded instead of opened. */
struct Fixture
{
    // The dialog is sized to the whole parent, so its panel, header and body follow from the width
    // and height passed in.
    explicit Fixture (HelpDialog::Config config = makeConfig(), int width = 460, int height = 330)
        : dialog (std::make_unique<HelpDialog> (std::move (config)))
    {
        parent.setSize (width, height);
        parent.addChildComponent (*dialog);
        dialog->setBounds (parent.getLocalBounds());
        dialog->setVisible (true);
    }

    // Each test inspects layout through the scrolled content component rather than through the
    // dialog itself.
    HelpDialog::Content& content() { return dialog->getContent(); }

    // Returns the first laid-out text block whose text matches exactly, or nullptr when no block
    // matches. Tests use the nullptr result to show that a line was left out.
    const HelpDialog::Content::TextBlock* findBlock (const juce::String& text)
    {
        for (auto& block : content().blocks)
            if (block.text == text)
                return &block;

        return nullptr;
    }

    // Declared before the recorder and the dialog, so it is built before them and destroyed after
    // them. The recorder's lambda writes into it, and the dialog can open links while it exists.
    juce::StringArray recorded;
    // Each URL is stored with its parameters, so a test can compare whole addresses, including the
    // notices fragment.
    kelvor::UrlOpener::ScopedHandler recorder { [this] (const juce::URL& url) { recorded.add (url.toString (true)); } };
    juce::Component parent;
    // Held by pointer so a test can destroy the dialog early and leave the parent and the recorder
    // in place.
    std::unique_ptr<HelpDialog> dialog;
};

// Some button actions are posted rather than run at once, so the messages are delivered before the
// test checks the result. A failed ASSERT here returns only from this helper, and the calling test
// goes on.
void click (juce::Button& button)
{
    button.triggerClick();
    ASSERT_TRUE (test::deliverPostedMessages());
}

juce::Colour pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}
} // namespace

// The expected numbers come from one rule. At 460 x 330 the panel keeps 27 on each side (460 - 54
// = 406). At 2000 x 1500 an 880 x 680 panel is centred ((2000 - 880) / 2 = 560).
TEST (HelpDialog, PanelHeaderAndBodyFollowTheDialogSize)
{
    const struct
    {
        int width, height;
        bool guide;
        // close is the close button's bounds in dialog coordinates.
        Rect panel, close;
        // Icons run left to right from firstIconX, each iconStep apart. The last one ends iconStep
        // - iconSize before the close button's x (232 + 3 * 24 + 20 = 324, then a gap of 16 to
        // 340).
        int firstIconX, iconY, iconSize, iconStep, icons;
        // The viewport is inset 10 from the panel's sides (27 + 10 = 37, 406 - 20 = 386).
        Rect viewport;
    } cases[] = {
        { 460, 330, true, { 27, 27, 406, 276 }, { 340, 42, 68, 24 }, 232, 44, 20, 24, 4, { 37, 92, 386, 163 } },
        { 460, 330, false, { 27, 27, 406, 276 }, { 340, 42, 68, 24 }, 256, 44, 20, 24, 3, { 37, 92, 386, 163 } },
        { 700, 500, true, { 40, 40, 620, 420 }, { 567, 55, 68, 24 }, 435, 55, 24, 30, 4, { 50, 105, 600, 307 } },
        { 2000,
          1500,
          true,
          { 560, 410, 880, 680 },
          { 1347, 425, 68, 24 },
          1215,
          425,
          24,
          30,
          4,
          { 570, 475, 860, 567 } },
        // The last width whose panel is compact, and the first that is not.
        { 619, 400, true, { 33, 33, 553, 334 }, { 493, 48, 68, 24 }, 385, 50, 20, 24, 4, { 43, 98, 533, 221 } },
        { 626, 400, true, { 33, 33, 560, 334 }, { 500, 48, 68, 24 }, 368, 48, 24, 30, 4, { 43, 98, 540, 221 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + (c.guide ? " with guide" : ""));
        Fixture f (makeConfig (c.guide), c.width, c.height);

        EXPECT_EQ (c.panel, HelpDialog::getPanelBounds (c.width, c.height));
        EXPECT_EQ (c.close, f.dialog->getCloseButton().getBounds());
        EXPECT_EQ (c.viewport, f.dialog->getViewport().getBounds());
        // The content is 12 narrower than the viewport, which leaves room for the vertical scroll
        // bar (386 - 12 = 374).
        EXPECT_EQ (c.viewport.getWidth() - 12, f.content().getWidth());

        auto buttons = f.dialog->getIconButtons();
        // Index 3 is the guide button. It is only shown when the config has a guide address.
        EXPECT_EQ (c.guide, buttons[3]->isVisible());

        // Without the guide the first icon starts one step later (256 instead of 232), so the
        // remaining three stay against the close button.
        for (int i = 0; i < c.icons; ++i)
            EXPECT_EQ (Rect (c.firstIconX + i * c.iconStep, c.iconY, c.iconSize, c.iconSize),
                       buttons[(size_t) i]->getBounds())
                << buttons[(size_t) i]->getName();
    }
}

// In the narrow case the 138-wide link sits under the text, 12 in from the card's left. In the
// wide case it is right-aligned 12 in from the card's edge (20 + 808 - 12 - 138 = 678). Sections
// start 24 below the card (110 + 24 = 134, 84 + 24 = 108).
TEST (HelpDialog, TheUpdateCardIsCompactInANarrowBodyAndWideInALargeOne)
{
    const struct
    {
        int width, height;
        Rect card;
        Rect link;
        int sectionsY;
    } cases[] = {
        { 460, 330, { 20, 20, 334, 90 }, { 32, 78, 138, 24 }, 134 },
        { 2000, 1500, { 20, 20, 808, 64 }, { 678, 40, 138, 24 }, 108 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width));
        Fixture f (makeConfig(), c.width, c.height);
        // Without an update the first section starts at the content's top margin of 20.
        const auto sectionsWithoutCard = f.findBlock ("First")->area.getY();
        EXPECT_EQ (20.0f, sectionsWithoutCard);

        // A version and an address together are what make the card appear.
        f.dialog->setUpdateInfo ("1.4.0", base + "/download/gadget-1.4.0.zip");
        EXPECT_EQ (c.card, f.content().updateCard);
        EXPECT_EQ (c.link, f.content().downloadUpdateLink.getBounds());
        EXPECT_TRUE (f.content().downloadUpdateLink.isVisible());
        ASSERT_NE (nullptr, f.findBlock ("Update available: v1.4.0"));
        ASSERT_NE (nullptr, f.findBlock ("Download the latest Gadget version."));
        // The card's title is inset 12 across and 10 down from the card's corner at (20, 20).
        EXPECT_EQ (juce::Point<float> (32.0f, 30.0f), f.findBlock ("Update available: v1.4.0")->area.getPosition());
        EXPECT_EQ ((float) c.sectionsY, f.findBlock ("First")->area.getY());

        // The download link opens the address given to setUpdateInfo.
        click (f.content().downloadUpdateLink);
        EXPECT_EQ ((juce::StringArray { base + "/download/gadget-1.4.0.zip" }), f.recorded);

        // A version without an address shows no card, whatever the version says.
        f.dialog->setUpdateInfo ("1.4.0", {});
        EXPECT_TRUE (f.content().updateCard.isEmpty());
        EXPECT_FALSE (f.content().downloadUpdateLink.isVisible());
        EXPECT_EQ (nullptr, f.findBlock ("Update available: v1.4.0"));
        // Removing the card moves the sections back up to the top margin.
        EXPECT_EQ (20.0f, f.findBlock ("First")->area.getY());
    }
}

// The text width 334 is the 374-wide content less 20 on each side. The label column is 334 * 2 / 5
// = 133.6, truncated to 133. The label is 12 narrower than its column (121 wide), and the text
// starts at 20 + 133 = 153 and is 201 wide.
TEST (HelpDialog, SectionRowsTakeTwoColumnsAndAdvanceByTheTallerText)
{
    auto config = makeConfig();
    const juce::String tallText ("line one\nline two\nline three\nline four");
    // An empty section body and three rows, one of them four lines tall, exercise both row
    // advances.
    config.sections = { { "Keys", "", { { "Short", "a short text" }, { "Tall", tallText }, { "Last", "end" } } } };
    Fixture f (std::move (config));

    // Text width 334 at this size; the label column is two fifths of it.
    const float k = 133.0f;
    const auto* shortLabel = f.findBlock ("Short");
    const auto* shortText = f.findBlock ("a short text");
    const auto* tallLabel = f.findBlock ("Tall");
    const auto* tall = f.findBlock (tallText);
    const auto* last = f.findBlock ("Last");
    ASSERT_TRUE (shortLabel && shortText && tallLabel && tall && last);

    EXPECT_EQ (juce::Rectangle<float> (20.0f, shortLabel->area.getY(), k - 12.0f, shortLabel->area.getHeight()),
               shortLabel->area);
    EXPECT_EQ (k + 20.0f, shortText->area.getX());
    EXPECT_EQ (334.0f - k, shortText->area.getWidth());
    EXPECT_EQ (shortLabel->area.getY(), shortText->area.getY());

    // Guards the next check: the tall text must really exceed a short row, or the two advance
    // rules could not be told apart.
    ASSERT_GT (tall->area.getHeight(), 22.0f);
    EXPECT_EQ (shortLabel->area.getY() + 24.0f, tallLabel->area.getY()) << "a row of short lines advances by 24";
    EXPECT_EQ (tallLabel->area.getY() + tall->area.getHeight() + 2.0f, last->area.getY())
        << "a tall row by its height + 2";
    EXPECT_EQ (nullptr, f.findBlock ("")) << "an empty body is skipped";
}

TEST (HelpDialog, BodyScrollsVerticallyToItsLastLink)
{
    Fixture f;
    auto& viewport = f.dialog->getViewport();
    auto& content = f.content();

    // The content ends 44 below the notices link, the last link in the body.
    EXPECT_EQ (content.noticesLink.getY() + 44, content.getHeight());
    EXPECT_GT (content.getHeight(), viewport.getViewHeight());
    EXPECT_TRUE (viewport.isVerticalScrollBarShown());
    EXPECT_FALSE (viewport.isHorizontalScrollBarShown());

    // An out-of-range position is clamped to the last scrollable offset.
    viewport.setViewPosition (0, 100000);
    EXPECT_EQ (content.getHeight() - viewport.getViewHeight(), viewport.getViewPositionY());
    EXPECT_EQ (0, viewport.getViewPositionX());

    // Arrow and page keys reach the viewport.
    viewport.setViewPosition (0, 0);
    // keyPressed returns true, which shows the dialog passes the page key on rather than dropping
    // it.
    EXPECT_TRUE (f.dialog->keyPressed (juce::KeyPress (juce::KeyPress::pageDownKey)));
    ASSERT_TRUE (test::deliverPostedMessages()); // the scroll bar tells the viewport asynchronously
    EXPECT_GT (viewport.getViewPositionY(), 0);
}

// Narrow case: the tall MCP card is 88 high. The ID label is inset 12 and 28 down, 310 wide (334 -
// 24). The copy button's right edge is 342 (20 + 334 - 12). The MCP link sits 8 below the card (88
// + 8 = 96).
TEST (HelpDialog, McpBlockAndLinksAppearOnlyWhenConfigured)
{
    auto config = makeConfig();
    config.mcpDescription = "Let an assistant drive Gadget.";
    config.creditsText = "Icons by the maker.";
    config.extraLinkText = "Changelog";
    config.extraLinkUrl = base + "/gadget/changes/";
    Fixture f (std::move (config));
    auto& content = f.content();

    // Narrow body (text width 334 < 420): the tall card.
    const auto c = content.mcpCard.getY();
    EXPECT_EQ (Rect (20, c, 334, 88), content.mcpCard);
    EXPECT_EQ (Rect (32, c + 28, 310, 18), content.instanceIdCard.label.getBounds());
    EXPECT_EQ (Rect (266, c + 56, 76, 24), content.instanceIdCard.copyButton.getBounds());
    EXPECT_EQ (Rect (20, c + 96, 190, 24), content.mcpLink.getBounds());
    EXPECT_TRUE (content.mcpLink.isVisible() && content.instanceIdCard.copyButton.isVisible()
                 && content.instanceIdCard.label.isVisible());
    // The credits text is appended to the fixed "Built with JUCE." line, with a space between
    // them.
    EXPECT_NE (nullptr, f.findBlock ("Built with JUCE. Icons by the maker."));
    EXPECT_TRUE (content.extraLink.isVisible());
    // The extra link is placed 32 above the notices link.
    EXPECT_EQ (content.extraLink.getY() + 32, content.noticesLink.getY());

    // The order of clicks fixes the order of the recorded addresses compared below.
    for (auto* link : { &content.mcpLink, &content.termsLink, &content.noticesLink, &content.extraLink })
        click (*link);

    EXPECT_EQ ((juce::StringArray { base + "/mcp/", base + "/terms/", base + "/terms/#third-party-notices",
                                    base + "/gadget/changes/" }),
               f.recorded);

    // The default config has no MCP description, credits or extra link, so none of those parts are
    // laid out.
    Fixture plain;
    EXPECT_TRUE (plain.content().mcpCard.isEmpty());
    EXPECT_FALSE (plain.content().mcpLink.isVisible() || plain.content().instanceIdCard.copyButton.isVisible()
                  || plain.content().instanceIdCard.label.isVisible() || plain.content().extraLink.isVisible());
    EXPECT_NE (nullptr, plain.findBlock ("Built with JUCE."));
}

// Only plain Escape closes. With a modifier, keyPressed returns false and the dialog stays
// visible.
TEST (HelpDialog, EscapeClosesButModifiedEscapeGoesToTheViewport)
{
    const struct
    {
        const char* name;
        juce::ModifierKeys modifiers;
        bool closes;
    } cases[] = {
        { "Escape", {}, true },
        { "Shift+Escape", juce::ModifierKeys::shiftModifier, false },
        { "Ctrl+Escape", juce::ModifierKeys::ctrlModifier, false },
        { "Alt+Escape", juce::ModifierKeys::altModifier, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Fixture f;
        int closed = 0;
        // A counter, not a flag, so a second call on one key press would show.
        f.dialog->onClose = [&] { ++closed; };

        EXPECT_EQ (c.closes, f.dialog->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, c.modifiers, 0)));
        EXPECT_EQ (! c.closes, f.dialog->isVisible());
        EXPECT_EQ (c.closes ? 1 : 0, closed);
    }

    // Without a callback it still hides itself.
    Fixture f;
    // The key is still reported as handled when no close callback is set.
    EXPECT_TRUE (f.dialog->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (f.dialog->isVisible());
}

TEST (HelpDialog, CloseButtonHidesThenCalls)
{
    Fixture f;
    bool visibleWhenCalled = true;
    // Records visibility at the moment of the callback, which shows that hiding happens before
    // onClose runs.
    f.dialog->onClose = [&] { visibleWhenCalled = f.dialog->isVisible(); };

    click (f.dialog->getCloseButton());
    EXPECT_FALSE (f.dialog->isVisible());
    EXPECT_FALSE (visibleWhenCalled);
}

// setTelemetryToggle changes the state without calling onTelemetryChanged. Only clicks report:
// true becomes false, then true again, giving { false, true }.
TEST (HelpDialog, TheToggleCallsBackAndTheSetterDoesNot)
{
    Fixture f;
    std::vector<bool> calls;
    f.dialog->onTelemetryChanged = [&] (bool on) { calls.push_back (on); };
    auto& toggle = f.content().telemetryToggle;

    f.dialog->setTelemetryToggle (true);
    EXPECT_TRUE (toggle.getToggleState());
    click (toggle);
    click (toggle);
    f.dialog->setTelemetryToggle (false);
    f.dialog->setTelemetryToggle (true);

    EXPECT_EQ (std::vector<bool> ({ false, true }), calls);
    EXPECT_EQ (juce::String ("Help improve Gadget"), toggle.getButtonText());
    // The tooltip text comes from the consent store, not from the dialog config.
    EXPECT_EQ (kelvor::ConsentStore::getConsentDescription(), toggle.getTooltip());

    // Without a callback the toggle still changes.
    f.dialog->onTelemetryChanged = nullptr;
    click (toggle);
    // The toggle started as true and was clicked three times, so it ends false.
    EXPECT_FALSE (toggle.getToggleState());
}

// Buttons 0 to 3 are website, community, contact and guide, matching the order of the recorded
// addresses.
TEST (HelpDialog, HeaderButtonsOpenTheirPagesAndContactPrefersTheCallback)
{
    Fixture f;
    auto buttons = f.dialog->getIconButtons();
    const juce::StringArray tooltips { "Open Kelvor website", "Join Kelvor on Discord", "Contact KELVOR support",
                                       "Open Gadget user guide" };

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        EXPECT_EQ (tooltips[(int) i], buttons[i]->getTooltip());

        // Drawn in the text colour, white under the mouse and when pressed.
        ASSERT_NE (nullptr, buttons[i]->getNormalImage());
        ASSERT_NE (nullptr, buttons[i]->getOverImage());
        ASSERT_NE (nullptr, buttons[i]->getDownImage());
        // replaceColour is called on a copy, so the button's own images stay as they are. A true
        // result shows the colour appears in the normal image.
        EXPECT_TRUE (buttons[i]->getNormalImage()->createCopy()->replaceColour (juce::Colour (0xffcad3f5), {}));
        EXPECT_FALSE (buttons[i]->getOverImage()->createCopy()->replaceColour (juce::Colour (0xffcad3f5), {}));
        EXPECT_TRUE (buttons[i]->getDownImage()->createCopy()->replaceColour (juce::Colours::white, {}));

        click (*buttons[i]);
    }

    EXPECT_EQ ((juce::StringArray { base + "/", base + "/community/", base + "/contact/", base + "/gadget/guide/" }),
               f.recorded);

    int contacted = 0;
    f.dialog->onContactSupport = [&] { ++contacted; };
    f.recorded.clear();
    // With onContactSupport set, the contact button calls it and opens no page.
    click (*buttons[2]);
    EXPECT_EQ (1, contacted);
    EXPECT_TRUE (f.recorded.isEmpty());

    // An empty address opens nothing.
    auto config = makeConfig (false);
    // Only the community address is cleared, and clicking its button at index 1 must record
    // nothing.
    config.communityUrl = {};
    Fixture empty (std::move (config));
    click (*empty.dialog->getIconButtons()[1]);
    EXPECT_TRUE (empty.recorded.isEmpty());
}

TEST (HelpDialog, CopyIdCopiesAndComesBackAfterTheDelay)
{
    const juce::String id ("6f1c2d0e-0000-4000-8000-000000000001");

    {
        SCOPED_TRACE ("open");
        Fixture f;
        f.dialog->setInstanceId (id);
        auto& button = f.content().instanceIdCard.copyButton;

        // Timed from before the click, so a slow machine can only make the label stay longer.
        const auto clickedAt = juce::Time::getMillisecondCounterHiRes();
        click (button);
        EXPECT_EQ (juce::String ("Copied"), button.getButtonText());
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return button.getButtonText() == "Copy ID"; }, 10000));
        // less a little, since the framework's timers count in whole milliseconds
        EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - clickedAt, 1190.0) << "\"Copied\" stays 1.2 s";
    }

    {
        SCOPED_TRACE ("closed meanwhile");
        Fixture f;
        f.dialog->setInstanceId (id);
        click (f.content().instanceIdCard.copyButton);
        // Closing with Escape does not cancel the pending reset of the button label.
        f.dialog->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        EXPECT_TRUE (test::pumpMessagesUntil (
            [&] { return f.content().instanceIdCard.copyButton.getButtonText() == "Copy ID"; }, 10000));
    }

    {
        SCOPED_TRACE ("destroyed meanwhile");
        Fixture f;
        f.dialog->setInstanceId (id);
        click (f.content().instanceIdCard.copyButton);
        // The dialog is destroyed while its label reset is still pending. Pumping for 1500 ms
        // outlasts the 1.2 s delay.
        f.dialog.reset();
        test::pumpMessages (1500); // the pending reset finds nothing to call into
    }

    {
        SCOPED_TRACE ("no ID");
        Fixture f;
        // Without an instance ID the click does nothing, and the label never turns into "Copied".
        click (f.content().instanceIdCard.copyButton);
        EXPECT_EQ (juce::String ("Copy ID"), f.content().instanceIdCard.copyButton.getButtonText());
    }
}

TEST (HelpDialog, CopyIdPutsTheIdOnTheClipboardOnScreen)
{
    // The system clipboard cannot be read or written without a display, so the test is skipped
    // there.
    if (! test::hasDisplay())
        GTEST_SKIP() << "the clipboard needs a display";

    Fixture f;
    // Known text is placed first so the test can show that a click with no ID leaves the clipboard
    // unchanged.
    juce::SystemClipboard::copyTextToClipboard ("before");
    click (f.content().instanceIdCard.copyButton);
    EXPECT_EQ (juce::String ("before"), juce::SystemClipboard::getTextFromClipboard()) << "no ID, nothing copied";

    f.dialog->setInstanceId ("6f1c2d0e-0000-4000-8000-000000000001");
    click (f.content().instanceIdCard.copyButton);
    EXPECT_EQ (juce::String ("6f1c2d0e-0000-4000-8000-000000000001"), juce::SystemClipboard::getTextFromClipboard());
}

TEST (HelpDialog, DrawsBackdropPanelBandsAndUpdateCard)
{
    Fixture f;
    f.dialog->setUpdateInfo ("1.4.0", base + "/download/");
    // The snapshot is taken with the dialog's own bounds, so the pixel coordinates below are in
    // dialog space.
    const auto image = f.dialog->createComponentSnapshot (f.dialog->getLocalBounds(), true, 1.0f);

    EXPECT_EQ (juce::Colour (0xb2000000), pixel (image, 5, 5)) << "backdrop over a transparent parent";
    // y 75 lies between the panel top (27) and the viewport top (92), in the header band.
    EXPECT_EQ (juce::Colour (0xff181926), pixel (image, 35, 75)) << "header band";
    // y 290 lies between the viewport bottom (92 + 163 = 255) and the panel bottom (303), in the
    // footer band.
    EXPECT_EQ (juce::Colour (0xff181926), pixel (image, 40, 290)) << "footer band";
    // x 30 lies between the panel edge (27) and the viewport (37).
    EXPECT_EQ (juce::Colour (0xff11111b), pixel (image, 30, 200)) << "panel beside the body";
    EXPECT_EQ (juce::Colour (0xff24273a), pixel (image, 380, 195)) << "update card";
    // The card's left edge is at 37 + 20 = 57 in dialog space, so its last column is 57 + 334 - 1
    // = 390.
    EXPECT_EQ (juce::Colour (0xfff5bde6), pixel (image, 57 + 334 - 1, 150)) << "its pink outline";
    // x 27 is the panel's left edge, where its outline is drawn.
    EXPECT_EQ (juce::Colour (0xff5b6078), pixel (image, 27, 150)) << "panel outline";
}
