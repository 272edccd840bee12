// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarnelEditor.h"
#include "TarnelProcessor.h"
#include "ProductInfo.h"
#include "services/SettingsStore.h"
#include "fixtures/MakerServiceStandIn.h"
#include "support/ComponentSearch.h"
#include "support/MessagePump.h"
#include "support/SettingsWrites.h"

#include <gtest/gtest.h>

#include <thread>

namespace juce
{
// Living in juce's namespace lets argument-dependent lookup find this function, so failed
// rectangle comparisons print their toString text instead of raw bytes.
template <typename T>
void PrintTo (const Rectangle<T>& r, std::ostream* os)
{
    *os << "(" << r.toString() << ")";
}
} // namespace juce

/** Reaches the editor's controls as a user sees them. */
class EditorTestAccess
{
public:
    // Holds only a reference. A new open() in the fixture destroys the previous editor, which
    // leaves any earlier accessor dangling.
    explicit EditorTestAccess (TarnelEditor& e) : editor (e) {}

    struct Control
    {
        const char* name;
        juce::Component* component;
    };

    // These names must match the keys of the layout test's `logical` map, because logical.at
    // throws std::out_of_range for an unknown name. The UI size entry comes from a pointer, which
    // the layout test checks against null.
    std::vector<Control> controls()
    {
        auto& panel = editor.mainPanel;
        return { { "brand", &panel.brandLabel },
                 { "help", &panel.helpButton },
                 { "title", &panel.titleLabel },
                 { "UI size", editor.uiSizeButton.get() },
                 { "description", &panel.descriptionLabel },
                 { "Enabled", &panel.enabledButton },
                 { "missed note", &panel.missedNoteLabel },
                 { "re-arm hint", &panel.rearmHintLabel },
                 { "Re-arm", &panel.rearmButton } };
    }

    juce::TextButton& enabledButton() { return editor.mainPanel.enabledButton; }
    juce::TextButton& rearmButton() { return editor.mainPanel.rearmButton; }
    juce::HyperlinkButton& updateLink() { return editor.mainPanel.updateLink; }
    juce::Component& titleLabel() { return editor.mainPanel.titleLabel; }
    juce::Component& corner() { return *editor.scaleResetCorner; }
    kelvor::EditorScale& scale() { return *editor.editorScale; }
    kelvor::UiSizeButton& uiSize() { return *editor.uiSizeButton; }
    kelvor::PopupMenuPlacement::Host& menuHost() { return editor.menuHost; }

    // Gives the main panel an update offer, so tests see the layout that has the link row.
    void showUpdateLink() { editor.mainPanel.setUpdateOffer (juce::URL ("https://kelvor.example/download/tarnel/")); }

private:
    TarnelEditor& editor;
};

namespace
{
juce::File settingsRoot()
{
    // Every test wipes this folder before and after it runs, so stored settings such as the UI
    // scale do not carry from one test to the next.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("KELVOR");
}

/** A mouse event on a component; `downAt` is where the button went down. */
juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> position, juce::Point<float> downAt, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    // The final argument marks the event as a drag whenever it has moved from downAt. Both the
    // event component and the originator are c, and pressure, orientation, rotation and tilt are
    // zero.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                             0.0f, &c, &c, now, downAt, now, clicks, position != downAt);
}

class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Queued writes outlive the editor that made them: each test starts after them.
        test::waitForSettingsWrites();
        // Deleting only after the wait matters: a write that landed later would recreate the
        // folder with the previous test's values.
        settingsRoot().deleteRecursively();

        // The window as a returning user sees it: the welcome dialog was answered before.
        kelvor::SettingsStore (ProductInfo::settingsFolder)
            .setValue ("telemetry", "welcome_version", ProductInfo::welcomeVersion);
    }

    void TearDown() override
    {
        // The editor goes first, so whatever it queues while closing is among the writes waited
        // for before the folder is deleted.
        editor.reset();
        test::waitForSettingsWrites();
        settingsRoot().deleteRecursively();
    }

    EditorTestAccess open()
    {
        // Assigning replaces any editor already open. The old editor is destroyed after the new
        // one has been built.
        editor = std::make_unique<TarnelEditor> (processor);
        return EditorTestAccess (*editor);
    }

    /** Where a control appears in the window, in window pixels. */
    juce::Rectangle<float> onScreen (juce::Component& c) const
    {
        // getLocalArea maps the control's bounds through its parents and any scale transform into
        // editor coordinates. At factor 2 the title at (34, 90, 306, 36) should come out as (68,
        // 180, 612, 72).
        return editor->getLocalArea (&c, c.getLocalBounds().toFloat());
    }

    TarnelProcessor processor;
    std::unique_ptr<TarnelEditor> editor;
};

TEST_F (EditorTest, LaysOutEveryControlAtItsLogicalPlaceAtEveryScale)
{
    const std::map<std::string, juce::Rectangle<int>> logical = {
        { "brand", { 34, 28, 104, 26 } },         { "help", { 400, 28, 26, 26 } },
        { "title", { 34, 90, 306, 36 } },         { "UI size", { 348, 96, 78, 24 } },
        { "description", { 34, 130, 392, 58 } },  { "Enabled", { 36, 247, 96, 38 } },
        { "missed note", { 152, 248, 164, 18 } }, { "re-arm hint", { 152, 266, 164, 18 } },
        { "Re-arm", { 326, 245, 100, 42 } },
    };

    auto access = open();
    // The window opens at 100%, and with no update offer the link has empty bounds.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 460, 330));
    EXPECT_EQ (access.uiSize().getButtonText(), "UI 100%");
    EXPECT_TRUE (access.updateLink().getBounds().isEmpty());

    // Factor 0.5 checks shrinking: 460 by 330 becomes 230 by 165, and every logical rectangle is
    // halved.
    for (const auto factor : { 1.0, 2.0, 0.5 })
    {
        SCOPED_TRACE (factor);
        access.scale().applyScale (factor);
        EXPECT_EQ (editor->getWidth(), juce::roundToInt (460 * factor));
        EXPECT_EQ (editor->getHeight(), juce::roundToInt (330 * factor));

        for (const auto& control : access.controls())
        {
            SCOPED_TRACE (control.name);
            ASSERT_NE (control.component, nullptr);
            EXPECT_TRUE (control.component->isVisible());
            EXPECT_EQ (onScreen (*control.component), logical.at (control.name).toFloat() * (float) factor);
        }

        // the grip stays 18 window pixels in the corner, in front of the content
        EXPECT_EQ (access.corner().getBounds(),
                   juce::Rectangle<int> (editor->getWidth() - 18, editor->getHeight() - 18, 18, 18));
        // As the last child, the grip is painted on top and hit-tested first.
        EXPECT_EQ (editor->getChildComponent (editor->getNumChildComponents() - 1), &access.corner());
    }
}

TEST_F (EditorTest, UpdateLinkMovesTheTitleRowUp)
{
    auto access = open();
    access.showUpdateLink();

    // With the link shown, the title row rises from y 90 to 78 and the link takes a 20-pixel row
    // at y 180.
    EXPECT_EQ (access.titleLabel().getBounds(), juce::Rectangle<int> (34, 78, 306, 36));
    EXPECT_EQ (access.updateLink().getBounds(), juce::Rectangle<int> (34, 180, 392, 20));
}

TEST_F (EditorTest, OpensAtTheRememberedScaleAndRemembersChanges)
{
    open().scale().applyScale (1.5);
    editor.reset(); // writes the pending change at once

    auto access = open();
    // 460 by 330 times 1.5 gives 690 by 495, which shows the stored scale is applied when the
    // editor is built.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 690, 495));
    EXPECT_EQ (access.uiSize().getButtonText(), "UI 150%");
    EXPECT_TRUE (editor->isResizable());
}

TEST_F (EditorTest, CornerDragScalesAndDoubleClickResets)
{
    auto access = open();
    auto& corner = access.corner();

    const juce::Point<float> grip { 9, 9 };
    // The drag moves the grip 140 pixels right, which widens 460 to 600. The factor 600 / 460 ≈
    // 1.304 shows as 130% and gives a height of 330 × 1.304 ≈ 430.
    const juce::Point<float> dropped { 149, 109 }; // to about 600 wide

    corner.mouseDown (mouseEvent (corner, grip, grip));
    corner.mouseDrag (mouseEvent (corner, dropped, grip));
    corner.mouseUp (mouseEvent (corner, dropped, grip));

    EXPECT_EQ (editor->getWidth(), 600);
    EXPECT_EQ (editor->getHeight(), 430);
    EXPECT_EQ (access.uiSize().getButtonText(), "UI 130%");
    EXPECT_FLOAT_EQ (onScreen (access.enabledButton()).getX(), 36.0f * 600.0f / 460.0f);

    corner.mouseDoubleClick (mouseEvent (corner, grip, grip, 2));
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 460, 330));
    EXPECT_EQ (access.uiSize().getButtonText(), "UI 100%");
}

TEST_F (EditorTest, EnabledFollowsTheParameterBothWays)
{
    auto access = open();
    auto& button = access.enabledButton();
    // Values below 0.5 read as off. The waits below exist because the button and the parameter
    // reach each other through queued messages rather than at once.
    auto* parameter = processor.getParameterState().getParameter ("enabled");
    EXPECT_TRUE (button.getToggleState());

    // a click switches the parameter off and back on
    button.triggerClick();
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return parameter->getValue() < 0.5f; }));
    EXPECT_FALSE (button.getToggleState());
    button.triggerClick();
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return parameter->getValue() >= 0.5f; }));

    // host automation arrives from another thread and shows on screen without a click
    std::thread host ([parameter] { parameter->setValueNotifyingHost (0.0f); });
    // Joining first makes sure the change has happened before the loop is pumped, so the wait
    // measures only the delivery to the button.
    host.join();
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return ! button.getToggleState(); }));

    parameter->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return button.getToggleState(); }));
}

TEST_F (EditorTest, RearmAsksTheNextBlockToReleaseHeldNotes)
{
    auto access = open();
    ASSERT_FALSE (processor.isRearmPending());

    access.rearmButton().triggerClick();
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return processor.isRearmPending(); }));
    // Re-arm does not touch the Enabled parameter, which stays at 1.
    EXPECT_EQ (processor.getParameterState().getParameter ("enabled")->getValue(), 1.0f);
}

TEST_F (EditorTest, ScaleMenuOpensInsideTheWindowOnScreen)
{
    if (! test::hasDisplay())
        GTEST_SKIP() << "a popup menu needs a display";

    auto access = open();
    access.uiSize().triggerClick();

    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return access.menuHost().getNumChildComponents() > 0; }));
    // the control sits in the upper half, so the menu takes the band below it
    EXPECT_EQ (access.menuHost().getBounds(), juce::Rectangle<int> (4, 120, 452, 206));

    editor.reset(); // closes the menu with the window
    // Pumping after the reset lets the messages queued by closing the menu run before teardown.
    test::pumpMessages (20);
}

TEST_F (EditorTest, RendersWithoutADisplay)
{
    open();
    // The snapshot renders into an image without putting a window on screen, so this test runs
    // where hasDisplay() is false.
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());

    EXPECT_EQ (image.getWidth(), 460);
    EXPECT_EQ (image.getHeight(), 330);
    // One point lies in the window margin and the other inside the panel, so the two fills are
    // checked separately.
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (0xff181926));    // window background
    EXPECT_EQ (image.getPixelAt (20, 200), juce::Colour (0xff1e2030)); // panel
}
} // namespace

namespace
{
/** An editor over a processor that talks to the local stand-in of the maker's service. */
struct ServedEditor
{
    // Waits for earlier queued writes before wiping the folder, as the fixture's SetUp does.
    ServedEditor()
    {
        test::waitForSettingsWrites();
        settingsRoot().deleteRecursively();
    }

    ~ServedEditor()
    {
        // Teardown order: the editor is closed through the processor first, then the processor is
        // destroyed, and only then are the writes awaited and the folder wiped. The server,
        // declared first, is destroyed after the other members.
        close();
        processor.reset();
        test::waitForSettingsWrites();
        settingsRoot().deleteRecursively();
    }

    void open() { editor = std::make_unique<TarnelEditor> (*processor); }

    void close()
    {
        // The processor is told before the editor is destroyed. The null check makes a second
        // close(), such as the destructor's after a test's own close(), a no-op.
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());

        editor.reset();
    }

    test::MakerServiceStandIn server;
    // Left null by the constructor. Each test creates it with the server's base URL, and it must
    // exist before open().
    std::unique_ptr<TarnelProcessor> processor;
    std::unique_ptr<TarnelEditor> editor;
};

template <typename Type>
Type& dialogOf (TarnelEditor& editor)
{
    // Looks up the first child of Type in the editor's component tree.
    auto* found = test::findChild<Type> (editor);
    EXPECT_NE (found, nullptr);
    return *found;
}
} // namespace

TEST (EditorWiring, UpdateBannerFollowsTheChecker)
{
    ServedEditor served;
    test::MakerServiceStandIn::Response feed;
    feed.body = R"({"latest_version": "1.4.0", "download_url": "https://kelvor.example/download/tarnel/"})";
    served.server.setResponse (test::MakerServiceStandIn::feedPath, feed);

    served.processor = std::make_unique<TarnelProcessor> (served.server.getBaseUrl());
    served.open();
    EditorTestAccess access (*served.editor);

    // Allows up to 5000 ms for the check to finish and the link to appear.
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return access.updateLink().isVisible(); }, 5000));
    EXPECT_EQ (access.updateLink().getURL().toString (false), juce::String ("https://kelvor.example/download/tarnel/"));
    // The same geometry as when the offer is set directly, so the checker's path ends in the same
    // layout.
    EXPECT_EQ (access.updateLink().getBounds(), juce::Rectangle<int> (34, 180, 392, 20));
    EXPECT_EQ (access.titleLabel().getY(), 78);
    EXPECT_EQ (dialogOf<TarnelHelpDialog> (*served.editor).getContent().updateVersion, juce::String ("1.4.0"));
}

TEST (EditorWiring, WelcomeShowsExactlyWhenTheStoredVersionDiffers)
{
    const struct
    {
        const char* stored;
        bool shows;
    } cases[] = { { nullptr, true }, { "2020-01-01", true }, { ProductInfo::welcomeVersion, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored != nullptr ? c.stored : "nothing stored");
        ServedEditor served;

        if (c.stored != nullptr)
            kelvor::SettingsStore (ProductInfo::settingsFolder).setValue ("telemetry", "welcome_version", c.stored);

        served.processor = std::make_unique<TarnelProcessor> (served.server.getBaseUrl());
        served.open();

        auto& welcome = dialogOf<kelvor::WelcomeDialog> (*served.editor);
        EXPECT_EQ (c.shows, welcome.isVisible());
        // The welcome dialog covers the editor's whole content area, while help and support stay
        // hidden.
        EXPECT_EQ (served.editor->getContent().getLocalBounds(), welcome.getBounds());
        EXPECT_FALSE (dialogOf<TarnelHelpDialog> (*served.editor).isVisible());
        EXPECT_FALSE (dialogOf<kelvor::SupportDialog> (*served.editor).isVisible());
    }
}

// The heartbeat that follows an opening of the window starts 250 ms later, and only if the
// window is still open then.
TEST (EditorWiring, ClosingWithinAQuarterSecondRequestsNoHeartbeat)
{
    for (const bool closeAtOnce : { true, false })
    {
        SCOPED_TRACE (closeAtOnce ? "closed at once" : "left open");
        ServedEditor served;
        served.processor = std::make_unique<TarnelProcessor> (served.server.getBaseUrl());
        served.open();

        if (closeAtOnce)
        {
            served.close();
            // 400 ms is longer than the 250 ms delay, so a heartbeat scheduled by the opening
            // would already have started.
            test::pumpMessages (400);
            EXPECT_FALSE (served.processor->getTelemetry().isRunning());
        }
        else
        {
            // Left open, the heartbeat must start, and up to 10 s is allowed for it.
            EXPECT_TRUE (test::pumpMessagesUntil ([&] { return served.processor->getTelemetry().isRunning(); }, 10000));
        }
    }
}

TEST (EditorWiring, ContactSupportOpensOverHelpWithAnEmptyAddress)
{
    ServedEditor served;
    served.processor = std::make_unique<TarnelProcessor> (served.server.getBaseUrl());
    served.open();

    auto& help = dialogOf<TarnelHelpDialog> (*served.editor);
    auto& support = dialogOf<kelvor::SupportDialog> (*served.editor);
    // The "?" button opens the help dialog.
    test::findButton (*served.editor, "?")->triggerClick();
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return help.isVisible(); }, 10000));

    help.onContactSupport();
    EXPECT_TRUE (support.isVisible());
    auto* content = &served.editor->getContent();
    // A higher child index puts support in front of help. Its text field must start empty.
    EXPECT_GT (content->getIndexOfChildComponent (&support), content->getIndexOfChildComponent (&help));
    EXPECT_TRUE (test::findChild<juce::TextEditor> (support)->isEmpty());
}
