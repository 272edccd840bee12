// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProductInfo.h"
#include "TarnelEditor.h"
#include "TarnelProcessor.h"
#include "fixtures/MakerServiceStandIn.h"
#include "services/SettingsStore.h"
#include "services/ConsentStore.h"
#include "support/AccessibleTree.h"
#include "support/MessagePump.h"
#include "support/QuietXErrors.h"
#include "support/SettingsWrites.h"
#include "ui/KeyboardFocus.h"

#include <gtest/gtest.h>

#include <map>

// The window as a screen reader and a keyboard reach it: JUCE's accessibility handlers (what
// UI Automation reads on Windows) and keys handed to the window as its peer hands them over.
// Controls are found by their accessible titles only. Handlers exist only for a component in a
// window, so these run on a display (the "OnScreen" runs under Xvfb).
namespace
{
using juce::AccessibilityActionType;
using juce::AccessibilityRole;
using test::MakerServiceStandIn;

// Suffix on the accessible title of each control that opens a page in the browser.
const juce::String opens = " (opens in your browser)";
// The main window reads this link only once the feed has reported a newer version.
const juce::String updateLinkTitle = "Update available - download Tarnel" + opens;

juce::File settingsRoot()
{
    // Every product's settings live under this folder. Deleting it before and after each test
    // gives each test an empty start.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("KELVOR");
}

// One reading-order entry: the accessible title and the role a screen reader is given.
struct Expected
{
    juce::String title;
    AccessibilityRole role;
};

class AccessibilityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a display no window gets a peer, and so no accessibility handlers exist.
        if (! test::hasDisplay())
            GTEST_SKIP() << "accessibility handlers exist only for a window on a display";


        test::quietXErrors();
        test::waitForSettingsWrites();
        // Pending writes finish first, so none can recreate the folder after it is deleted.
        settingsRoot().deleteRecursively();

        MakerServiceStandIn::Response feed;
        feed.body = "{\"latest_version\": \"1.4.0\", \"download_url\": \"https://kelvor.example/download/tarnel/\"}";
        server.setResponse (MakerServiceStandIn::feedPath, feed);
    }

    void TearDown() override
    {
        // The editor is taken off the desktop and destroyed before the processor it was built
        // from.
        if (editor != nullptr)
        {
            editor->removeFromDesktop();
            editor.reset();
        }

        processor.reset();
        // Writes made during the test finish before the settings are deleted, so the next test
        // starts empty.
        test::waitForSettingsWrites();
        settingsRoot().deleteRecursively();
    }

    /** Opens the window; a returning user's unless `firstRun`, and with the update offer shown. */
    void open (bool firstRun = false)
    {
        // Storing the current welcome version before the processor is built makes this a returning
        // user, for whom the welcome stays hidden.
        if (! firstRun)
            kelvor::SettingsStore (ProductInfo::settingsFolder)
                .setValue ("telemetry", "welcome_version", ProductInfo::welcomeVersion);

        processor = std::make_unique<TarnelProcessor> (server.getBaseUrl());
        editor = std::make_unique<TarnelEditor> (*processor);
        editor->setTopLeftPosition (40, 40);
        // addToDesktop gives the editor a peer. Both the accessibility handlers and press() need
        // it.
        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (test::pumpMessagesUntil ([this] { return editor->isShowing(); }, 5000));
        // This waits for whichever appears first: the update link or, on a first run, the welcome
        // dialog. A returning user then waits specifically for the update link.
        ASSERT_TRUE (test::pumpMessagesUntil (
            [this] { return find (updateLinkTitle) != nullptr || find ("Welcome to Tarnel") != nullptr; }, 10000));

        if (! firstRun)
            ASSERT_TRUE (test::pumpMessagesUntil ([this] { return find (updateLinkTitle) != nullptr; }, 10000));
    }

    juce::AccessibilityHandler& handler (const juce::String& title, AccessibilityRole role)
    {
        // Matches role and title together, since the support form gives a field and its label the
        // same title.
        for (auto* h : test::readingOrder (*editor))
            if (h->getRole() == role && h->getTitle() == title)
                return *h;

        ADD_FAILURE() << "no " << (int) role << " titled \"" << title << "\"";
        // On a miss, the failure is recorded and the window's own handler is returned, so the
        // caller's checks fail instead of crashing.
        return *editor->getAccessibilityHandler();
    }

    // Null when no element carries this title.
    juce::AccessibilityHandler* find (const juce::String& title) { return test::findByTitle (*editor, title); }

    juce::AccessibilityHandler& get (const juce::String& title)
    {
        auto* handler = find (title);

        if (handler != nullptr)
            return *handler;

        ADD_FAILURE() << "nothing titled \"" << title << "\" in\n" << test::describe (test::readingOrder (*editor));
        return *editor->getAccessibilityHandler(); // fails what follows rather than crashing
    }

    /** Presses an element as a screen reader does, then lets the click arrive. */
    void invoke (const juce::String& title, AccessibilityActionType action = AccessibilityActionType::press)
    {
        auto* handler = find (title);
        // ASSERT in this void helper only ends the helper, leaving the test to continue and fail
        // on what follows.
        ASSERT_NE (handler, nullptr) << title;
        EXPECT_TRUE (handler->getActions().invoke (action)) << title;
        test::deliverPostedMessages();
    }

    /** A key as the window hands it over; returns whether the window kept it. */
    bool press (const juce::KeyPress& key)
    {
        auto* peer = editor->getPeer();
        // The peer is given the key-down before the key press, in the order a window receives a
        // key. Messages are delivered afterwards so any effect of the key has run before the
        // caller checks.
        peer->handleKeyUpOrDown (true);
        const auto used = peer->handleKeyPress (key);
        test::deliverPostedMessages();
        return used;
    }

    std::vector<juce::String> titles (AccessibilityRole onlyRole = AccessibilityRole::unspecified)
    {
        // unspecified selects every role. Any other role keeps only titles of that role, in
        // reading order.
        std::vector<juce::String> result;

        for (auto* handler : test::readingOrder (*editor))
            if (onlyRole == AccessibilityRole::unspecified || handler->getRole() == onlyRole)
                result.push_back (handler->getTitle());

        return result;
    }

    /** Every element of the window, title and role, in reading order. */
    void expectReading (const std::vector<Expected>& expected)
    {
        const auto handlers = test::readingOrder (*editor);
        std::vector<juce::String> got, want;

        // Unnamed holders (a text field's caret, a scrolling view's inner parts) are no reading.
        for (auto* h : handlers)
            if (h->getRole() != AccessibilityRole::unspecified || h->getTitle().isNotEmpty())
                got.push_back (juce::String ((int) h->getRole()) + " " + h->getTitle());

        for (auto& e : expected)
            want.push_back (juce::String ((int) e.role) + " " + e.title);

        EXPECT_EQ (want, got) << test::describe (handlers);
    }

    /** Each control the window shows has a title and can be worked without a mouse. */
    void expectControlsNamedAndActionable()
    {
        // Every remaining role is treated as a control. It must have a title, and
        // test::isActionable must accept it, so it can be worked without a mouse.
        for (auto* handler : test::readingOrder (*editor))
        {
            const auto role = handler->getRole();

            // Texts, dialogs, and the unnamed holders JUCE's scrolling views are made of.
            if (role == AccessibilityRole::staticText || role == AccessibilityRole::label
                || role == AccessibilityRole::dialogWindow || role == AccessibilityRole::unspecified)
                continue;

            EXPECT_TRUE (handler->getTitle().isNotEmpty()) << "an unnamed control of role " << (int) role;
            EXPECT_TRUE (test::isActionable (*handler)) << handler->getTitle();
        }
    }

    juce::var telemetrySettings()
    {
        test::waitForSettingsWrites();
        // A fresh store reads the file after pending writes, so it shows what was actually saved.
        return kelvor::SettingsStore (ProductInfo::settingsFolder).getSection ("telemetry");
    }

    MakerServiceStandIn server;
    std::unique_ptr<TarnelProcessor> processor;
    std::unique_ptr<TarnelEditor> editor;
};

// The returning user's window with the update offer, in reading order: header, description, offer,
// switch, and the re-arm hint and button.
const std::vector<Expected> mainWindow = {
    { "KELVOR", AccessibilityRole::label },
    { "Help", AccessibilityRole::button },
    { "Tarnel", AccessibilityRole::label },
    { "UI size", AccessibilityRole::button },
    { "Hold notes across the loop point.\nDraw notes to the end of a looping clip.\n"
      "Tarnel keeps matching notes alive as the loop restarts.",
      AccessibilityRole::label },
    { updateLinkTitle, AccessibilityRole::hyperlink },
    { "Enabled: on", AccessibilityRole::button },
    { "Preset change missed a note?", AccessibilityRole::label },
    { "Use Re-arm Notes on the next loop.", AccessibilityRole::label },
    { "Re-arm Notes", AccessibilityRole::button },
};
} // namespace

TEST_F (AccessibilityTest, MainWindowReadsInOrderAndEveryControlWorksOnScreen)
{
    open();
    expectReading (mainWindow);
    expectControlsNamedAndActionable();

    EXPECT_EQ (juce::String ("Open Tarnel help and privacy settings"), get ("Help").getHelp());
    EXPECT_TRUE (get ("Enabled: on").getHelp().isNotEmpty());
    EXPECT_TRUE (get ("Re-arm Notes").getHelp().isNotEmpty());

    // The UI size says its size and that it opens a menu.
    auto& uiSize = get ("UI size");
    ASSERT_NE (uiSize.getValueInterface(), nullptr);
    // The size is exposed as a value, "100%" at the default width. It is also expandable, because
    // it opens a menu.
    EXPECT_EQ (juce::String ("100%"), uiSize.getValueInterface()->getCurrentValueAsString());
    EXPECT_TRUE (uiSize.getCurrentState().isExpandable());
    EXPECT_FALSE (uiSize.getCurrentState().isExpanded());

    // The switch reports its state, and a toggle by a screen reader reaches the parameter.
    auto& enabled = get ("Enabled: on");
    EXPECT_TRUE (enabled.getCurrentState().isCheckable());
    EXPECT_TRUE (enabled.getCurrentState().isChecked());
    EXPECT_EQ (juce::String ("On"), enabled.getValueInterface()->getCurrentValueAsString());
    // After the toggle the parameter drops below 0.5, and the switch's title changes to "Enabled:
    // off".
    invoke ("Enabled: on", AccessibilityActionType::toggle);
    EXPECT_LT (processor->getParameterState().getRawParameterValue (ProductInfo::enabledParameterId)->load(), 0.5f);
    EXPECT_FALSE (get ("Enabled: off").getCurrentState().isChecked());

    invoke ("Re-arm Notes");
    EXPECT_TRUE (processor->isRearmPending());

    // The offer opens its page through the kit's opener (a recorder here).
    juce::Array<juce::URL> opened;
    kelvor::UrlOpener::ScopedHandler recorder ([&] (const juce::URL& url) { opened.add (url); });
    invoke (updateLinkTitle);
    ASSERT_EQ (1, opened.size());
    EXPECT_EQ (juce::String ("https://kelvor.example/download/tarnel/"), opened[0].toString (false));
}

TEST_F (AccessibilityTest, HelpIsADialogWhoseTextsReadInOrderOnScreen)
{
    open();
    invoke ("Help");

    // Only the dialog: what lies beneath is hidden while it is open.
    const auto handlers = test::readingOrder (*editor);
    ASSERT_FALSE (handlers.empty());
    // While help is open, the dialog comes first in reading order and the main window's controls
    // cannot be found. The focus is inside the dialog.
    EXPECT_EQ (AccessibilityRole::dialogWindow, handlers.front()->getRole());
    EXPECT_EQ (juce::String ("Help & Privacy"), handlers.front()->getTitle());
    EXPECT_EQ (nullptr, find ("Re-arm Notes"));
    EXPECT_TRUE (handlers.front()->getComponent().hasKeyboardFocus (true)) << "the focus went into the dialog";

    const std::vector<juce::String> texts = {
        "Help & Privacy",
        "Update available: v1.4.0",
        "Download the latest Tarnel version.",
        ProductInfo::quickStartTitle,
        ProductInfo::quickStartBody,
        ProductInfo::rearmTitle,
        ProductInfo::rearmBody,
        "Privacy",
        kelvor::ConsentStore::getConsentDescription(),
        "Third-party notices",
        "Built with JUCE.",
        "v1.3.4",
    };
    // Only static texts are compared here. The installed version, v1.3.4, is read last.
    EXPECT_EQ (texts, titles (AccessibilityRole::staticText)) << test::describe (handlers);

    // JUCE leaves out a control scrolled out of the window, so the body is read as a screen
    // reader's user scrolls it, top to end.
    const std::vector<Expected> controls = {
        { "Website" + opens, AccessibilityRole::button },
        { "Discord community" + opens, AccessibilityRole::button },
        { "Contact support", AccessibilityRole::button },
        { "User guide" + opens, AccessibilityRole::button },
        { "Close help", AccessibilityRole::button },
        { "Scroll help", AccessibilityRole::scrollBar },
        { "Download update" + opens, AccessibilityRole::hyperlink },
        { "Help improve Tarnel", AccessibilityRole::toggleButton },
        { "Terms & Privacy" + opens, AccessibilityRole::hyperlink },
        { "Third-party notices" + opens, AccessibilityRole::hyperlink },
    };

    std::map<juce::String, AccessibilityRole> seen;
    auto* scroll = find ("Scroll help");
    ASSERT_NE (scroll, nullptr);
    const auto range = scroll->getValueInterface()->getRange();

    // Steps 40 at a time from the minimum. The last position is clamped to the maximum and ends
    // the loop. For a range of 0 to 100 the positions are 0, 40, 80 and then 100.
    for (auto position = range.getMinimumValue();; position += 40.0)
    {
        scroll->getValueInterface()->setValue (juce::jmin (position, range.getMaximumValue()));
        test::deliverPostedMessages(); // the view follows its scroll bar asynchronously
        expectControlsNamedAndActionable();

        for (auto* handler : test::readingOrder (*editor))
            if (handler->getRole() != AccessibilityRole::staticText
                && handler->getRole() != AccessibilityRole::unspecified)
                seen[handler->getTitle()] = handler->getRole();

        if (position >= range.getMaximumValue())
            break;
    }

    for (auto& control : controls)
    {
        // A map holds a title at most once, so count 1 means the control was read at some scroll
        // position.
        ASSERT_EQ (1u, seen.count (control.title)) << control.title;
        EXPECT_EQ (control.role, seen[control.title]) << control.title;
    }

    // Scrolled to the end so the privacy toggle and its neighbours are in view and can be found.
    scroll->getValueInterface()->setValue (range.getMaximumValue());
    EXPECT_TRUE (get ("Help improve Tarnel").getHelp().isNotEmpty());
    EXPECT_EQ (juce::String ("Contact KELVOR support"), get ("Contact support").getHelp());

    // The toggle, worked by a screen reader, changes the stored choice.
    auto& toggle = get ("Help improve Tarnel");
    const auto wasOn = toggle.getCurrentState().isChecked();
    EXPECT_EQ (wasOn, processor->getTelemetry().isTelemetryEnabled());
    toggle.getActions().invoke (AccessibilityActionType::toggle);
    test::deliverPostedMessages();
    // Toggling flips both the stored choice and the toggle's reported state.
    EXPECT_NE (wasOn, (bool) telemetrySettings()["telemetry_enabled"]);
    EXPECT_NE (wasOn, toggle.getCurrentState().isChecked());
}

TEST_F (AccessibilityTest, SupportFormReadsItsHintsAndItsOutcomeOnScreen)
{
    open();
    invoke ("Help");
    invoke ("Contact support");

    // A field and its label share a title and differ only in role. The note about what is included
    // comes just before Cancel.
    const std::vector<Expected> form = {
        { "Contact support", AccessibilityRole::dialogWindow },
        { "Contact support", AccessibilityRole::staticText },
        { "Reply email", AccessibilityRole::staticText },
        { "Reply email", AccessibilityRole::editableText },
        { "What happened?", AccessibilityRole::staticText },
        { "What happened?", AccessibilityRole::editableText },
        { ProductInfo::includeProjectLabel, AccessibilityRole::toggleButton },
        { "Product, version, operating system, and plugin format are included. Project JSON is sent only when "
          "selected.",
          AccessibilityRole::staticText },
        { "Cancel", AccessibilityRole::button },
        { "Send to KELVOR", AccessibilityRole::button },
    };
    expectReading (form);
    expectControlsNamedAndActionable();
    // Opening the form puts the focus in its first field.
    EXPECT_EQ (juce::String ("Reply email"), test::focusedTitle());

    // Returns the text interface of the editable field with this title, or null if there is none.
    const auto field = [this] (const juce::String& title)
    {
        for (auto* handler : test::readingOrder (*editor))
            if (handler->getRole() == AccessibilityRole::editableText && handler->getTitle() == title)
                return handler->getTextInterface();

        return static_cast<juce::AccessibilityTextInterface*> (nullptr);
    };

    // The fields' hints, drawn inside them while they are empty, come with their names.
    for (auto* handler : test::readingOrder (*editor))
        if (handler->getRole() == AccessibilityRole::editableText)
            EXPECT_TRUE (handler->getDescription().isNotEmpty()) << handler->getTitle();

    EXPECT_EQ (juce::String ("Describe what happened and what you expected."),
               handler ("What happened?", AccessibilityRole::editableText).getDescription());

    // Typed through the text interface; the rule's message is read where it is shown.
    field ("Reply email")->setText ("alex@example.com");
    field ("What happened?")->setText ("too short");
    // "too short" is 9 characters, one short of the 10 the rule asks for.
    invoke ("Send to KELVOR");

    auto withStatus = form;
    // The rule's message is read at index 8, after the note and before Cancel, and the focus moves
    // to the field that failed.
    withStatus.insert (withStatus.begin() + 8,
                       { "Describe the issue in at least 10 characters.", AccessibilityRole::staticText });
    expectReading (withStatus);
    EXPECT_EQ (juce::String ("What happened?"), test::focusedTitle());

    field ("What happened?")->setText ("The pad retriggers at the loop point.");
    invoke ("Send to KELVOR");
    // The form's "Close" button appears once the send has finished and its outcome is shown.
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return find ("Close") != nullptr; }, 10000))
        << test::describe (test::readingOrder (*editor));
    EXPECT_TRUE (titles (AccessibilityRole::staticText).back().startsWith ("Message sent."));
    EXPECT_EQ (1u, server.getRequests (MakerServiceStandIn::supportPath).size());

    // Closed, the help dialog beneath is read again, and the focus is where it was.
    invoke ("Close");
    EXPECT_EQ (juce::String ("Help & Privacy"), test::readingOrder (*editor).front()->getTitle());
}

TEST_F (AccessibilityTest, WelcomeReadsInOrderAndContinuesOnScreen)
{
    // A first run: no welcome version is stored, so the welcome dialog covers the window.
    open (true);

    const std::vector<Expected> welcome = {
        { "Welcome to Tarnel", AccessibilityRole::dialogWindow },
        { "Welcome to Tarnel", AccessibilityRole::staticText },
        { ProductInfo::welcomeDescription, AccessibilityRole::staticText },
        { "Privacy", AccessibilityRole::staticText },
        { "Help improve Tarnel", AccessibilityRole::toggleButton },
        { kelvor::ConsentStore::getConsentDescription(), AccessibilityRole::staticText },
        { "Terms & Privacy" + opens, AccessibilityRole::hyperlink },
        { "Continue", AccessibilityRole::button },
    };
    expectReading (welcome);
    expectControlsNamedAndActionable();
    // The consent toggle starts on, and a toggle action turns it off before Continue.
    EXPECT_TRUE (get ("Help improve Tarnel").getCurrentState().isChecked());

    invoke ("Help improve Tarnel", AccessibilityActionType::toggle);
    invoke ("Continue");
    EXPECT_EQ (nullptr, find ("Welcome to Tarnel"));
    // After Continue, the window reads exactly as a returning user's does, once the update offer
    // arrives.
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return find (updateLinkTitle) != nullptr; }, 10000));
    expectReading (mainWindow);

    const auto stored = telemetrySettings();
    EXPECT_FALSE ((bool) stored["telemetry_enabled"]);
    EXPECT_EQ (juce::String (ProductInfo::welcomeVersion), stored["welcome_version"].toString());
}

TEST_F (AccessibilityTest, TabFollowsReadingOrderAndStaysInAnOpenDialogOnScreen)
{
    open();
    // The peer takes the focus first, then the editor. The editor passes the focus to its first
    // control.
    editor->getPeer()->grabFocus();
    editor->grabKeyboardFocus();
    ASSERT_EQ (juce::String ("Help"), test::focusedTitle()) << "the window gives the focus to its first control";

    // Forwards through the panel and round again, and backwards.
    const std::vector<juce::String> forwards = { "UI size", updateLinkTitle, "Enabled: on", "Re-arm Notes", "Help" };

    for (auto& title : forwards)
    {
        EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::tabKey)));
        EXPECT_EQ (title, test::focusedTitle());
    }

    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (juce::String ("Re-arm Notes"), test::focusedTitle());

    // Return opens help on the "?" button; Tab goes round help's controls and never leaves.
    press (juce::KeyPress (juce::KeyPress::tabKey));
    ASSERT_EQ (juce::String ("Help"), test::focusedTitle());
    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::returnKey)));
    // Return on Help opens the dialog and puts the focus on the dialog itself.
    ASSERT_EQ (juce::String ("Help & Privacy"), test::focusedTitle());

    juce::StringArray visited;

    // Every focused component, over 24 Tabs, must lie inside the overlay titled "Help & Privacy",
    // so the focus never leaves it.
    for (int i = 0; i < 24; ++i)
    {
        press (juce::KeyPress (juce::KeyPress::tabKey));
        visited.add (test::focusedTitle());
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        ASSERT_NE (focused, nullptr);
        ASSERT_EQ (juce::String ("Help & Privacy"), focused->findParentComponentOfClass<kelvor::Overlay>()->getTitle())
            << visited.joinIntoString (" | ");
    }

    const juce::StringArray helpOrder = { "Website" + opens,
                                          "Discord community" + opens,
                                          "Contact support",
                                          "User guide" + opens,
                                          "Close help",
                                          "Download update" + opens,
                                          "Help improve Tarnel",
                                          "Terms & Privacy" + opens,
                                          "Third-party notices" + opens };
    // The first ten visits must follow helpOrder and wrap: the tenth visit returns to index 0,
    // "Website". The scroll bar is not part of the tab order.
    for (int i = 0; i < helpOrder.size() + 1; ++i)
        EXPECT_EQ (helpOrder[i % helpOrder.size()], visited[i]) << visited.joinIntoString (" | ");

    // Space works the tick box it reaches, and the reached box is in view.
    while (test::focusedTitle() != "Help improve Tarnel")
        press (juce::KeyPress (juce::KeyPress::tabKey));

    auto* toggle = juce::Component::getCurrentlyFocusedComponent();
    auto* viewport = toggle->findParentComponentOfClass<juce::Viewport>();
    // The focused toggle must sit fully within the viewport's screen bounds, showing Tab scrolled
    // it into view.
    EXPECT_TRUE (viewport->getScreenBounds().contains (toggle->getScreenBounds())) << "scrolled into view";
    const auto before = processor->getTelemetry().isTelemetryEnabled();
    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_NE (before, processor->getTelemetry().isTelemetryEnabled());

    // Return follows the link it reaches.
    juce::Array<juce::URL> opened;
    kelvor::UrlOpener::ScopedHandler recorder ([&] (const juce::URL& url) { opened.add (url); });
    press (juce::KeyPress (juce::KeyPress::tabKey));
    ASSERT_EQ ("Terms & Privacy" + opens, test::focusedTitle());
    // Return on the focused link opens its address through the recorder.
    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::returnKey)));
    ASSERT_EQ (1, opened.size());
    EXPECT_TRUE (opened[0].toString (false).contains ("/terms")) << opened[0].toString (false);

    // Support over help takes the focus to its first field; Escape hands it back, twice.
    while (test::focusedTitle() != "Contact support")
        press (juce::KeyPress (juce::KeyPress::tabKey));

    // Return on "Contact support" opens the form with the focus in its first field. The first
    // Escape closes the form and returns the focus to "Contact support". The second closes help
    // and returns it to Help.
    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (juce::String ("Reply email"), test::focusedTitle());
    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (juce::String ("Contact support"), test::focusedTitle());
    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (juce::String ("Help"), test::focusedTitle());
    expectReading (mainWindow);

    // Space on the switch toggles it.
    while (test::focusedTitle() != "Enabled: on")
        press (juce::KeyPress (juce::KeyPress::tabKey));

    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::spaceKey)));
    // The switch's title follows its state, so the focused title becomes "Enabled: off".
    EXPECT_EQ (juce::String ("Enabled: off"), test::focusedTitle());
}

TEST_F (AccessibilityTest, KeysTarnelDoesNotUseAreLeftToTheHostOnScreen)
{
    open();
    editor->getPeer()->grabFocus();
    editor->grabKeyboardFocus();
    ASSERT_EQ (juce::String ("Help"), test::focusedTitle());

    // A DAW's transport and save keys, a letter, a function key: on a control, in a dialog, and
    // in the welcome's place of them all.
    const juce::KeyPress unused[] = {
        juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 's'),
        juce::KeyPress ('q', {}, 'q'),
        juce::KeyPress (juce::KeyPress::F5Key),
        juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0),
    };

    for (auto& key : unused)
        EXPECT_FALSE (press (key)) << key.getTextDescription() << " on a button";

    // Return opens help, so the same keys are tried again with the focus inside the dialog.
    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::returnKey)));
    ASSERT_EQ (juce::String ("Help & Privacy"), test::focusedTitle());

    for (auto& key : unused)
        EXPECT_FALSE (press (key)) << key.getTextDescription() << " in help";
}

TEST_F (AccessibilityTest, FocusMarkShowsForTheKeyboardOnlyAtEverySizeOnScreen)
{
    open();
    editor->getPeer()->grabFocus();
    editor->grabKeyboardFocus();

    // In the middle of the mark's 2 logical pixels, 1 in from the switch's left edge.
    const auto pixelOnTheMark = [this]
    {
        auto* enabled = juce::Component::getCurrentlyFocusedComponent();
        const auto area = editor->getLocalArea (enabled, enabled->getLocalBounds().toFloat());
        const auto scale = area.getWidth() / (float) enabled->getWidth();
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        return image.getPixelAt ((int) (area.getX() + 2.0f * scale), (int) area.getCentreY());
    };

    // The 690 and 920 widths are 1.5 and 2 times the default 460. Zero downs leaves the default
    // size and skips the menu.
    struct Size
    {
        int downs; // from the menu's first item, 75%
        int width;
    };

    for (const auto size : { Size { 0, 460 }, Size { 6, 690 }, Size { 8, 920 } })
    {
        SCOPED_TRACE (size.width);

        if (size.downs > 0)
        {
            // The size by keyboard: Space opens the menu, Down walks it, Return chooses.
            while (test::focusedTitle() != "UI size")
                press (juce::KeyPress (juce::KeyPress::tabKey));

            // Read before the menu opens: a screen reader reads only the menu while it is open.
            auto& uiSize = get ("UI size");
            // The expanded state is checked as closed before Space and as open after it, while the
            // menu is showing.
            EXPECT_FALSE (uiSize.getCurrentState().isExpanded());
            EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::spaceKey)));
            // The menu counts as open once a modal component exists.
            ASSERT_TRUE (test::pumpMessagesUntil (
                [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }, 5000));
            EXPECT_TRUE (uiSize.getCurrentState().isExpanded());

            for (int i = 0; i < size.downs; ++i)
                press (juce::KeyPress (juce::KeyPress::downKey));

            press (juce::KeyPress (juce::KeyPress::returnKey));
            // The chosen size takes effect once the editor reaches the expected width. The focus
            // then returns to the UI size button.
            ASSERT_TRUE (test::pumpMessagesUntil ([&] { return editor->getWidth() == size.width; }, 5000))
                << editor->getWidth();
            EXPECT_EQ (juce::String ("UI size"), test::focusedTitle()) << "the focus is back on the button";
        }

        while (test::focusedTitle() != "Enabled: on")
            press (juce::KeyPress (juce::KeyPress::tabKey));

        EXPECT_EQ (juce::Colour (0xff8bd5ca), pixelOnTheMark()) << "marked in its text colour after Tab";

        // After a pointer press, the focused switch no longer shows the mark colour at the same
        // pixel.
        kelvor::KeyboardFocus::pointerPressed();
        EXPECT_NE (juce::Colour (0xff8bd5ca), pixelOnTheMark()) << "no mark once the mouse is used";
    }
}
