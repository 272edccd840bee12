// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/EditorScale.h"
#include "ui/PopupMenuPlacement.h"
#include "ui/RememberedEditorSize.h"
#include "ui/UiSizeButton.h"
#include "support/HeldSettingsLock.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

// The editor's scale, its UI-size button and its remembered size, wired as the editor wires them.
namespace kelvor
{
/** Reaches what a user reaches through the button's menu and focus. */
class UiSizeButtonTestAccess
{
public:
    explicit UiSizeButtonTestAccess (UiSizeButton& b) : button (b) {}

    juce::PopupMenu menu() const { return button.buildScaleMenu(); }
    void showMenu() { button.showScaleMenu(); }
    void choose (int itemId) { button.menuItemChosen (itemId); }
    bool isMenuOpen() const { return button.menuOpen; }
    bool focusFromKeyboard() const { return KeyboardFocus::isKeyboardInUse(); }

private:
    UiSizeButton& button;
};

/** Drives the remembered size's save timer by hand. */
class RememberedEditorSizeTestAccess
{
public:
    explicit RememberedEditorSizeTestAccess (RememberedEditorSize& r) : remembered (r) {}

    void timerTick() { remembered.timerCallback(); }
    void stopTicking() { remembered.stopTimer(); }
    bool isDirty() const { return remembered.dirty; }

private:
    RememberedEditorSize& remembered;
};
} // namespace kelvor

namespace
{
using kelvor::EditorScale;
using kelvor::UiSizeButton;

const juce::String folder { "KELVOR/ScalingTest" };

EditorScale::Config tarnelConfig()
{
    EditorScale::Config config;
    config.baseWidth = 460;
    config.baseHeight = 330;
    config.minScale = 0.5;
    config.maxScale = 2.0;
    config.defaultScale = 1.0;
    return config;
}

juce::File settingsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile (folder);
}

juce::File settingsFile()
{
    return settingsFolder().getChildFile ("settings.json");
}

void writeSettings (const juce::String& json)
{
    settingsFolder().createDirectory();
    ASSERT_TRUE (settingsFile().replaceWithText (json));
}

/** Waits for what the control has handed to the process's settings writer. */
void settleWrites()
{
    juce::SharedResourcePointer<kelvor::SettingsWriter>()->waitUntilIdle (5000);
}

juce::var storedUi()
{
    settleWrites();
    return juce::JSON::parse (settingsFile().loadFileAsString()).getProperty ("ui", {});
}

/** The three as the editor wires them. */
struct Scaling
{
    Scaling (juce::Component& window, juce::ComponentBoundsConstrainer& constrainer, EditorScale::Config config)
        : remembered (folder), scale (window, &constrainer, config), button (scale)
    {
        scale.onChange = [this]
        {
            button.refresh();
            remembered.remember (scale);
        };
    }

    void attach() { scale.attach (remembered.read()); }

    kelvor::RememberedEditorSize remembered;
    EditorScale scale;
    UiSizeButton button;
};

/** Stands in for an editor: a window whose resizes go through the scale, as the editor's do.
    A non-zero `insistedWidth` plays a host that keeps the window at that width. */
struct Window : public juce::Component
{
    void resized() override
    {
        if (insistedWidth > 0 && getWidth() != insistedWidth)
        {
            setSize (insistedWidth, getHeight());
            return;
        }

        if (scaling != nullptr)
            scaling->scale.editorResized();
    }

    juce::ComponentBoundsConstrainer constrainer;
    std::unique_ptr<Scaling> scaling;
    int insistedWidth = 0;
};

class EditorScaleTest : public ::testing::Test
{
protected:
    // Queued writes outlive the controls that made them: each test starts after them.
    void SetUp() override
    {
        settleWrites();
        settingsFolder().deleteRecursively();
    }

    void TearDown() override
    {
        window.scaling.reset();
        settleWrites();
        settingsFolder().deleteRecursively();
    }

    Scaling& open (EditorScale::Config config = tarnelConfig())
    {
        window.scaling = std::make_unique<Scaling> (window, window.constrainer, config);
        window.addAndMakeVisible (window.scaling->button);
        window.scaling->attach();
        return *window.scaling;
    }

    kelvor::UiSizeButtonTestAccess button() { return kelvor::UiSizeButtonTestAccess (window.scaling->button); }
    kelvor::RememberedEditorSizeTestAccess remembered()
    {
        return kelvor::RememberedEditorSizeTestAccess (window.scaling->remembered);
    }

    /** The preset percentages whose menu entries are ticked. */
    std::vector<int> tickedPresets()
    {
        std::vector<int> ticked;
        const auto menu = button().menu();

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().isTicked)
                ticked.push_back (it.getItem().itemID - UiSizeButton::presetItemIdOffset);

        return ticked;
    }

    juce::Rectangle<int> size() const { return { window.getWidth(), window.getHeight() }; }

    Window window;
};

TEST_F (EditorScaleTest, OpensAtTheStoredScaleWhenItIsUsable)
{
    struct Case
    {
        const char* stored; // the "ui" section, or nullptr for no file at all
        double scale;
        int width, height;
    };

    const Case cases[] = {
        { nullptr, 1.0, 460, 330 },
        { R"({ "other": 1 })", 1.0, 460, 330 },
        { R"({ "scale": 1.5 })", 1.5, 690, 495 },
        { R"({ "scale": 3.0 })", 1.0, 460, 330 },   // above the maximum: the default, not 200 %
        { R"({ "scale": 0.3 })", 0.5, 230, 165 },   // below the minimum: the minimum
        { R"({ "scale": "1.5" })", 1.0, 460, 330 }, // not a number
        { R"({ "scale": true })", 1.0, 460, 330 },
        { R"({ "scale": -2 })", 1.0, 460, 330 },
        { R"({ "scale": 2 })", 2.0, 920, 660 }, // stored as an integer
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored == nullptr ? "no file" : c.stored);
        settleWrites();
        settingsFolder().deleteRecursively();

        if (c.stored != nullptr)
            writeSettings (juce::String (R"({ "schema": 1, "ui": )") + c.stored + " }");

        auto& scaling = open();

        EXPECT_EQ (scaling.scale.getScale(), c.scale);
        EXPECT_EQ (size(), juce::Rectangle<int> (c.width, c.height));
        EXPECT_EQ (scaling.button.getButtonText(), "UI " + juce::String (juce::roundToInt (c.scale * 100)) + "%");
        window.scaling.reset();
    }
}

TEST_F (EditorScaleTest, NothingChangesBeforeAttach)
{
    writeSettings (R"({ "ui": { "scale": 1.5 } })");
    window.setSize (100, 100);
    window.scaling = std::make_unique<Scaling> (window, window.constrainer, tarnelConfig());

    window.scaling->scale.applyScale (2.0);
    window.scaling.reset(); // would save if it were attached

    EXPECT_EQ (size(), juce::Rectangle<int> (100, 100));
    EXPECT_EQ ((double) storedUi()["scale"], 1.5);
}

TEST_F (EditorScaleTest, AttachFixesTheProportionAndTheLimits)
{
    open();
    auto& c = window.constrainer;

    EXPECT_DOUBLE_EQ (c.getFixedAspectRatio(), 460.0 / 330.0);
    EXPECT_EQ (c.getMinimumWidth(), 230);
    EXPECT_EQ (c.getMinimumHeight(), 165);
    EXPECT_EQ (c.getMaximumWidth(), 920);
    EXPECT_EQ (c.getMaximumHeight(), 660);
}

TEST_F (EditorScaleTest, EveryPresetGivesItsWindowSizeAndIsTickedAfterwards)
{
    struct Case
    {
        int percentage, width, height;
    };

    // 330 x 1.15 is just below 379.5; halves round to even (247.5 -> 248, 412.5 -> 412).
    const Case cases[] = { { 75, 345, 248 },  { 90, 414, 297 },  { 100, 460, 330 }, { 115, 529, 379 },
                           { 125, 575, 412 }, { 150, 690, 495 }, { 175, 805, 578 }, { 200, 920, 660 } };

    auto& scaling = open();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.percentage);
        button().choose (c.percentage + UiSizeButton::presetItemIdOffset);

        EXPECT_EQ (size(), juce::Rectangle<int> (c.width, c.height));
        EXPECT_EQ (scaling.scale.getScale(), c.percentage / 100.0);
        EXPECT_EQ (scaling.button.getButtonText(), "UI " + juce::String (c.percentage) + "%");
        EXPECT_EQ (tickedPresets(), std::vector<int> { c.percentage });
    }
}

TEST_F (EditorScaleTest, MenuListsThePresetsInOrder)
{
    open();
    juce::StringArray texts, ids;
    const auto menu = button().menu();

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        EXPECT_TRUE (it.getItem().isEnabled);
        texts.add (it.getItem().text);
        ids.add (juce::String (it.getItem().itemID));
    }

    EXPECT_EQ (texts.joinIntoString (" "), "75% 90% 100% 115% 125% 150% 175% 200%");
    EXPECT_EQ (ids.joinIntoString (" "), "1075 1090 1100 1115 1125 1150 1175 1200");

    // presets outside the limits are shown but cannot be chosen
    window.scaling.reset();
    auto narrow = tarnelConfig();
    narrow.minScale = 0.9;
    narrow.maxScale = 1.5;
    open (narrow);
    juce::StringArray enabled;
    const auto narrowMenu = button().menu();

    for (juce::PopupMenu::MenuItemIterator it (narrowMenu); it.next();)
        if (it.getItem().isEnabled)
            enabled.add (it.getItem().text);

    EXPECT_EQ (enabled.joinIntoString (" "), "90% 100% 115% 125% 150%");
    button().choose (1200);
    button().choose (1075);
    button().choose (0); // dismissed
    EXPECT_EQ (window.scaling->scale.getScale(), 1.0);
}

TEST_F (EditorScaleTest, TickAllowsHalfALogicalPixel)
{
    auto& scaling = open();

    window.setSize (528, 379); // 1.1478...: more than half a pixel off 115 %
    EXPECT_NEAR (scaling.scale.getScale(), 528.0 / 460.0, 1e-12);
    EXPECT_TRUE (tickedPresets().empty());

    window.setSize (529, 379);
    EXPECT_EQ (tickedPresets(), std::vector<int> { 115 });
}

TEST_F (EditorScaleTest, FollowsResizesFromTheCornerAndTheHost)
{
    auto& scaling = open();

    // a corner drag to about 600 wide, through the constrainer as the corner does it
    window.constrainer.setBoundsForComponent (&window, { 0, 0, 600, 400 }, false, false, true, true);
    EXPECT_EQ (size(), juce::Rectangle<int> (600, 430));
    EXPECT_NEAR (scaling.scale.getScale(), 600.0 / 460.0, 1e-12);
    EXPECT_EQ (scaling.button.getButtonText(), "UI 130%");
    EXPECT_TRUE (tickedPresets().empty());

    // dragging past the maximum stops there
    window.constrainer.setBoundsForComponent (&window, { 0, 0, 1400, 1000 }, false, false, true, true);
    EXPECT_EQ (size(), juce::Rectangle<int> (920, 660));

    // a host that makes the window bigger than allowed gets the largest factor, not the default
    scaling.scale.applyScale (1.0);
    window.setSize (1000, 717);
    EXPECT_EQ (scaling.scale.getScale(), 2.0);
    EXPECT_EQ (size(), juce::Rectangle<int> (920, 660));

    // a host that keeps it bigger: the factor still describes a size that can be restored
    window.insistedWidth = 1000;
    window.setSize (1000, 717);
    EXPECT_EQ (window.getWidth(), 1000);
    EXPECT_EQ (scaling.scale.getScale(), 2.0);
    EXPECT_EQ (scaling.button.getButtonText(), "UI 200%");

    // a host that keeps it smaller: the factor follows the real width
    window.insistedWidth = 575;
    scaling.scale.applyScale (1.5);
    EXPECT_EQ (scaling.scale.getScale(), 1.25);
    EXPECT_EQ (scaling.button.getButtonText(), "UI 125%");
    window.insistedWidth = 0;

    // reset goes back to the default from anywhere
    scaling.scale.applyScale (1.75);
    scaling.scale.resetToDefault();
    EXPECT_EQ (size(), juce::Rectangle<int> (460, 330));
    EXPECT_EQ (scaling.button.getButtonText(), "UI 100%");
}

/** The host's window around the editor, as a plug-in wrapper holds it: a host that `follows`
    takes every size the editor asks for; otherwise the window keeps its size until the host
    resizes it, and then the editor is given the window's size, as the wrappers do. */
struct HostWindow : public juce::Component
{
    void childBoundsChanged (juce::Component* child) override
    {
        if (follows && ! resizingEditor)
            setSize (child->getWidth(), child->getHeight());
    }

    void resized() override
    {
        const juce::ScopedValueSetter<bool> guard (resizingEditor, true);

        if (auto* editor = getChildComponent (0))
            editor->setBounds (getLocalBounds());
    }

    bool follows = true;
    bool resizingEditor = false;
};

class EditorScaleInHostTest : public EditorScaleTest
{
protected:
    void SetUp() override
    {
        EditorScaleTest::SetUp();
        host.addAndMakeVisible (window);
        host.setSize (460, 330);
    }

    void TearDown() override
    {
        EditorScaleTest::TearDown();
        host.removeAllChildren();
    }

    bool editorFitsTheHost() const
    {
        return window.getRight() <= host.getWidth() && window.getBottom() <= host.getHeight();
    }

    HostWindow host;
};

TEST_F (EditorScaleInHostTest, AHostThatFollowsKeepsEveryChoice)
{
    auto& scaling = open();
    button().choose (1150);

    EXPECT_EQ (host.getBounds(), juce::Rectangle<int> (690, 495));
    test::pumpMessages (EditorScale::hostGraceMs + 500);
    EXPECT_EQ (size(), juce::Rectangle<int> (690, 495));
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return ! remembered().isDirty(); }, 5000));
    EXPECT_EQ ((double) storedUi()["scale"], 1.5);
    EXPECT_EQ (scaling.button.getButtonText(), "UI 150%");
}

TEST_F (EditorScaleInHostTest, AHostThatIgnoresARequestGetsTheLargestScaleThatFitsItsWindow)
{
    struct Case
    {
        int hostWidth, hostHeight, chosen;
        double scale; // what fits, for this window only: the choice is what is remembered
        int width, height;
    };

    const Case cases[] = {
        { 460, 330, 150, 1.0, 460, 330 },
        { 600, 700, 200, 600.0 / 460.0, 600, 430 }, // the width decides
        { 920, 400, 175, 558.0 / 460.0, 558, 400 }, // the height decides
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen);
        settleWrites();
        settingsFolder().deleteRecursively();
        host.follows = true;
        auto& scaling = open();
        host.follows = false;
        host.setSize (c.hostWidth, c.hostHeight);
        button().choose (c.chosen + UiSizeButton::presetItemIdOffset);

        // cropped for now: the host may still follow
        EXPECT_FALSE (editorFitsTheHost());

        ASSERT_TRUE (test::pumpMessagesUntil ([this] { return editorFitsTheHost() && ! remembered().isDirty(); },
                                              EditorScale::hostGraceMs + 5000));
        EXPECT_EQ (size(), juce::Rectangle<int> (c.width, c.height));
        EXPECT_NEAR (scaling.scale.getScale(), c.scale, 1.0e-12);
        EXPECT_FALSE (scaling.scale.isUsersChoice());
        EXPECT_EQ ((double) storedUi()["scale"], c.chosen / 100.0);
        window.scaling.reset();
    }
}

TEST_F (EditorScaleInHostTest, AHostThatFollowsLateKeepsTheChoice)
{
    auto& scaling = open();
    host.follows = false;
    button().choose (1150);

    host.setSize (690, 495); // the host's own event loop got round to it
    test::pumpMessages (EditorScale::hostGraceMs + 500);

    EXPECT_EQ (size(), juce::Rectangle<int> (690, 495));
    EXPECT_EQ (scaling.scale.getScale(), 1.5);
}

TEST_F (EditorScaleInHostTest, AWindowResizedByTheHostTakesTheLargestScaleThatFitsBothSides)
{
    auto& scaling = open();
    host.follows = false;

    host.setSize (800, 400); // the host frame's corner dragged out of proportion
    EXPECT_EQ (size(), juce::Rectangle<int> (558, 400));
    EXPECT_NEAR (scaling.scale.getScale(), 558.0 / 460.0, 1.0e-12); // the width it got
    EXPECT_EQ (scaling.button.getButtonText(), "UI 121%");

    host.setSize (500, 900);
    EXPECT_EQ (size(), juce::Rectangle<int> (500, 359));
    EXPECT_TRUE (editorFitsTheHost());
}

TEST_F (EditorScaleInHostTest, AWindowBelowTheSmallestSizeIsNotFittedOverAndOver)
{
    auto& scaling = open();
    host.follows = false;
    host.setSize (200, 150);
    button().choose (1100);

    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return scaling.scale.getScale() == 0.5 && ! remembered().isDirty(); },
                                          EditorScale::hostGraceMs + 5000));
    EXPECT_EQ (size(), juce::Rectangle<int> (230, 165));

    // nothing more to write however long it stays so; the choice stays remembered
    test::pumpMessages (2 * EditorScale::hostGraceMs);
    EXPECT_FALSE (remembered().isDirty());
    EXPECT_EQ ((double) storedUi()["scale"], 1.0);
}

TEST_F (EditorScaleInHostTest, OnlyTheUsersChoiceIsRemembered)
{
    // A host that keeps its window smaller than asked (one at a high display scale that keeps
    // its window's pixels): the editor fits it for now, and the next window opens at the choice.
    auto& scaling = open();
    host.follows = false;
    host.setSize (460, 330);
    button().choose (1150);
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return editorFitsTheHost() && ! remembered().isDirty(); },
                                          EditorScale::hostGraceMs + 5000));
    EXPECT_EQ (scaling.scale.getScale(), 1.0);
    EXPECT_EQ ((double) storedUi()["scale"], 1.5);

    // The host's frame dragged: that window's size, not remembered.
    host.setSize (600, 430);
    EXPECT_EQ (size(), juce::Rectangle<int> (600, 430));
    settleWrites();
    EXPECT_EQ ((double) storedUi()["scale"], 1.5);

    // The editor's own corner: the user's size, remembered.
    scaling.scale.setUserResizing (true);
    window.setSize (575, 413);
    scaling.scale.setUserResizing (false);
    EXPECT_TRUE (scaling.scale.isUsersChoice());
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return ! remembered().isDirty(); }, 5000));
    EXPECT_EQ ((double) storedUi()["scale"], 1.25);

    // A new window opens at what the user chose last.
    window.scaling.reset();
    host.follows = true;
    auto& reopened = open();
    EXPECT_EQ (reopened.scale.getScale(), 1.25);
}

TEST_F (EditorScaleTest, ResizableLogicalSizeKeepsTheFactorAndChangesTheArea)
{
    writeSettings (R"({ "ui": { "scale": 2.0, "logicalWidth": 500, "logicalHeight": 9999 } })");
    auto config = tarnelConfig();
    config.resizableLogicalSize = true;
    config.minLogicalWidth = 400;
    config.minLogicalHeight = 300;
    config.maxLogicalWidth = 800;
    config.maxLogicalHeight = 600;

    auto& scaling = open (config);

    // the stored height is out of range and falls back to the base
    EXPECT_EQ (scaling.scale.getLogicalWidth(), 500);
    EXPECT_EQ (scaling.scale.getLogicalHeight(), 330);
    EXPECT_EQ (size(), juce::Rectangle<int> (1000, 660));
    EXPECT_EQ (window.constrainer.getFixedAspectRatio(), 0.0);
    EXPECT_EQ (window.constrainer.getMinimumWidth(), 800);
    EXPECT_EQ (window.constrainer.getMaximumHeight(), 1200);

    // By the editor's own corner: 650 x 250 logical, the height stops at its minimum.
    scaling.scale.setUserResizing (true);
    window.setSize (1300, 500);
    scaling.scale.setUserResizing (false);
    EXPECT_EQ (scaling.scale.getScale(), 2.0);
    EXPECT_EQ (scaling.scale.getLogicalWidth(), 650);
    EXPECT_EQ (scaling.scale.getLogicalHeight(), 300);
    EXPECT_EQ (size(), juce::Rectangle<int> (1300, 600));

    window.scaling.reset();
    const auto ui = storedUi();
    EXPECT_EQ ((double) ui["scale"], 2.0);
    EXPECT_EQ ((int) ui["logicalWidth"], 650);
    EXPECT_EQ ((int) ui["logicalHeight"], 300);
}

TEST_F (EditorScaleTest, OpeningWritesTheScaleAQuarterSecondLater)
{
    const auto start = juce::Time::getMillisecondCounter();
    open();

    ASSERT_TRUE (test::pumpMessagesUntil ([] { return settingsFile().existsAsFile(); }, 10000));
    const auto elapsed = juce::Time::getMillisecondCounter() - start;

    EXPECT_GE (elapsed, 250u);
    EXPECT_EQ (storedUi()["scale"], juce::var (1.0));
    EXPECT_EQ (juce::JSON::parse (settingsFile().loadFileAsString())["schema"], juce::var (1));
}

TEST_F (EditorScaleTest, QuickChoicesAreWrittenOnceWithTheLastFactor)
{
    open();

    button().choose (1150);
    button().choose (1075);
    button().choose (1125);
    remembered().timerTick(); // too soon after the last change
    settleWrites();
    EXPECT_FALSE (settingsFile().exists());

    juce::Thread::sleep (260);
    remembered().timerTick();
    EXPECT_EQ ((double) storedUi()["scale"], 1.25);

    // nothing is pending, so a later tick writes nothing
    ASSERT_TRUE (settingsFile().deleteFile());
    juce::Thread::sleep (260);
    remembered().timerTick();
    settleWrites();
    EXPECT_FALSE (settingsFile().exists());
}

TEST_F (EditorScaleTest, FailedWritesAreRetriedUntilTheyWork)
{
    // a plain file where the settings folder belongs makes every write fail, even for root
    settingsFolder().getParentDirectory().createDirectory();
    ASSERT_TRUE (settingsFolder().replaceWithText ("in the way"));

    auto& scaling = open();
    button().choose (1150);
    remembered().stopTicking();                          // only the ticks below: the change has just started the timer
    EXPECT_EQ (size(), juce::Rectangle<int> (690, 495)); // the window changes regardless

    // A tick hands the write over; its failure comes back on the message thread.
    auto tickAndSettle = [this]
    {
        remembered().timerTick();
        settleWrites();
        ASSERT_TRUE (test::deliverPostedMessages());
    };

    juce::Thread::sleep (260);
    tickAndSettle();
    EXPECT_TRUE (remembered().isDirty());
    tickAndSettle();
    EXPECT_TRUE (remembered().isDirty());

    ASSERT_TRUE (settingsFolder().deleteFile());
    tickAndSettle();
    EXPECT_FALSE (remembered().isDirty());
    EXPECT_EQ ((double) storedUi()["scale"], scaling.scale.getScale());
}

TEST_F (EditorScaleTest, AWindowReopenedBeforeItsSizeIsWrittenOpensAtThatSize)
{
    // Kept alive between windows, as the plug-in's processor keeps it.
    juce::SharedResourcePointer<kelvor::SettingsWriter> writer;
    test::HeldSettingsLock otherHost (folder);
    ASSERT_TRUE (otherHost.isHeld());

    open().scale.applyScale (1.75);
    window.scaling.reset(); // the write waits for the other host

    open();
    EXPECT_EQ (size(), juce::Rectangle<int> (805, 578));

    otherHost.release();
    EXPECT_EQ ((double) storedUi()["scale"], 1.75);
}

TEST_F (EditorScaleTest, ClosingWritesAPendingChangeAndClosesTheMenuOnScreen)
{
    if (! test::hasDisplay())
        GTEST_SKIP() << "a popup menu needs a display";

    // The menu opens inside the window through a placement host, as in the editor.
    kelvor::PopupMenuPlacement::Host host;
    window.addAndMakeVisible (host);
    open();
    window.scaling->button.setBounds (370, 296, 78, 24);

    button().choose (1175);
    button().showMenu();
    EXPECT_TRUE (button().isMenuOpen());
    EXPECT_EQ (host.getNumChildComponents(), 1);

    window.scaling.reset();
    EXPECT_EQ ((double) storedUi()["scale"], 1.75);

    // the menu's late answer finds the control gone and changes nothing
    test::pumpMessages (50);
    EXPECT_EQ (host.getNumChildComponents(), 0);
    EXPECT_EQ (size(), juce::Rectangle<int> (805, 578));
}

TEST_F (EditorScaleTest, FocusOutlineOnlyForKeyboardFocus)
{
    auto& uiSize = open().button;
    EXPECT_TRUE (uiSize.getWantsKeyboardFocus());
    EXPECT_FALSE (uiSize.getMouseClickGrabsKeyboardFocus());

    uiSize.focusGained (juce::Component::focusChangedByTabKey);
    EXPECT_TRUE (button().focusFromKeyboard());
    uiSize.focusGained (juce::Component::focusChangedDirectly);
    EXPECT_TRUE (button().focusFromKeyboard());
    uiSize.focusGained (juce::Component::focusChangedByMouseClick);
    EXPECT_FALSE (button().focusFromKeyboard());

    uiSize.focusGained (juce::Component::focusChangedByTabKey);
    uiSize.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                                        0.0f, 0.0f, &uiSize, &uiSize, juce::Time::getCurrentTime(), {},
                                        juce::Time::getCurrentTime(), 1, false));
    EXPECT_FALSE (button().focusFromKeyboard());
    uiSize.focusGained (juce::Component::focusChangedDirectly);
    EXPECT_FALSE (button().focusFromKeyboard());
}
} // namespace
