// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProductInfo.h"
#include "TarnelEditor.h"
#include "TarnelProcessor.h"
#include "fixtures/MakerServiceStandIn.h"
#include "services/SettingsStore.h"
#include "support/AccessibleTree.h"
#include "support/MessagePump.h"
#include "support/RealPointer.h"
#include "support/SettingsWrites.h"

#include <gtest/gtest.h>

// A first run without a mouse: the window on a virtual X server, every key pressed through the
// X server, controls told apart by their accessible titles. Each step is checked on screen (what
// has the focus, what is shown) and in the settings file, and leaves a screenshot of the focus
// mark in build/screenshots (keyboard-*.png).
namespace
{
using test::MakerServiceStandIn;

const juce::String opens = " (opens in your browser)";

juce::File settingsRoot()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("KELVOR");
}

juce::var settings (const juce::String& section)
{
    test::waitForSettingsWrites();
    return kelvor::SettingsStore (ProductInfo::settingsFolder).getSection (section);
}

class KeyboardWalkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! test::RealPointer::isAvailable())
            GTEST_SKIP() << "needs an X server and xdotool";

        settingsRoot().deleteRecursively();

        MakerServiceStandIn::Response feed;
        feed.body = "{\"latest_version\": \"1.4.0\", \"download_url\": \"https://kelvor.example/download/tarnel/\"}";
        server.setResponse (MakerServiceStandIn::feedPath, feed);
        processor = std::make_unique<TarnelProcessor> (server.getBaseUrl());
    }

    void TearDown() override
    {
        if (editor != nullptr)
        {
            processor->editorBeingDeleted (editor.get());
            editor.reset();
        }

        test::pumpMessages (100);
        processor.reset();
        settingsRoot().deleteRecursively();
    }

    /** Presses a key and waits until the focus is on the control of that title. */
    void pressUntilFocused (const juce::String& key, const juce::String& title, int atMost = 20)
    {
        for (int i = 0; i < atMost && test::focusedTitle() != title; ++i)
        {
            keys.press (key);
            test::pumpMessagesUntil ([] { return false; }, 50);
        }

        ASSERT_EQ (title, test::focusedTitle()) << "not reached with " << key;
    }

    /** Waits for the focus to be on the control of that title, in view when it lies in a
        scrolling view, and keeps its picture. */
    void expectFocusOn (const juce::String& title, const juce::String& screenshot)
    {
        const auto inView = []
        {
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            auto* view = focused != nullptr ? focused->findParentComponentOfClass<juce::Viewport>() : nullptr;
            return view == nullptr || view->getScreenBounds().contains (focused->getScreenBounds());
        };

        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return test::focusedTitle() == title; }, 5000))
            << "the focus is on \"" << test::focusedTitle() << "\", not \"" << title << "\"";
        ASSERT_TRUE (test::pumpMessagesUntil (inView, 5000)) << title << " is not scrolled into view";
        test::pumpMessages (150); // the mark is painted before the picture is taken
        test::RealPointer::saveScreenshot ("keyboard-" + screenshot + ".png");
    }

    void tab (const juce::String& title, const juce::String& screenshot)
    {
        keys.press ("Tab");
        expectFocusOn (title, screenshot);
    }

    juce::Component& dialog (const juce::String& title)
    {
        auto* handler = test::findByTitle (*editor, title);
        EXPECT_NE (handler, nullptr) << title << "\n" << test::describe (test::readingOrder (*editor));
        return handler->getComponent();
    }

    MakerServiceStandIn server;
    std::unique_ptr<TarnelProcessor> processor;
    std::unique_ptr<TarnelEditor> editor;
    test::RealPointer keys;
};

TEST_F (KeyboardWalkTest, FirstRunToSupportAndALargerWindowWithoutAMouse)
{
    editor = std::make_unique<TarnelEditor> (*processor);
    editor->setTopLeftPosition (60, 40);
    editor->addToDesktop (0);
    editor->setVisible (true);
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return editor->isShowing(); }, 5000));

    // 1. The window gets the keyboard: the welcome on top of it takes it.
    keys.focusWindow (*editor);
    ASSERT_TRUE (
        test::pumpMessagesUntil ([this] { return test::findByTitle (*editor, "Welcome to Tarnel") != nullptr; }, 5000));
    auto& welcome = dialog ("Welcome to Tarnel");
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return welcome.hasKeyboardFocus (true); }, 5000));
    EXPECT_TRUE (settings ("telemetry")["welcome_version"].isVoid());
    test::RealPointer::saveScreenshot ("keyboard-1-welcome.png");

    tab ("Help improve Tarnel", "1-welcome-toggle");
    tab ("Terms & Privacy" + opens, "1-welcome-terms");
    tab ("Continue", "1-welcome-continue");
    keys.press ("Return");
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ! welcome.isVisible(); }, 5000));
    const auto stored = settings ("telemetry");
    EXPECT_TRUE ((bool) stored["telemetry_enabled"]);
    EXPECT_EQ (juce::String (ProductInfo::welcomeVersion), stored["welcome_version"].toString());
    expectFocusOn ("Help", "2-help-button");

    // 2. Help by Return; Tab through its controls to the privacy choice, Space switches it off.
    keys.press ("Return");
    auto& help = dialog ("Help & Privacy");
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return help.isVisible() && help.hasKeyboardFocus (true); }, 5000));
    test::RealPointer::saveScreenshot ("keyboard-3-help.png");

    tab ("Website" + opens, "3-help-website");
    tab ("Discord community" + opens, "3-help-discord");
    tab ("Contact support", "3-help-contact");
    tab ("User guide" + opens, "3-help-guide");
    tab ("Close help", "3-help-close");
    ASSERT_TRUE (test::pumpMessagesUntil (
        [this] { return test::findByTitle (*editor, "Download update" + opens) != nullptr; }, 10000));
    tab ("Download update" + opens, "3-help-download");
    tab ("Help improve Tarnel", "3-help-privacy-toggle");
    keys.press ("space");
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return ! processor->getTelemetry().isTelemetryEnabled(); }, 5000));
    EXPECT_FALSE ((bool) settings ("telemetry")["telemetry_enabled"]);
    test::RealPointer::saveScreenshot ("keyboard-4-privacy-off.png");
    tab ("Terms & Privacy" + opens, "4-help-terms");
    tab ("Third-party notices" + opens, "4-help-notices");
    tab ("Website" + opens, "4-help-round-again");

    // 3. Contact support: typed, the project attached, sent to the stand-in.
    pressUntilFocused ("Tab", "Contact support");
    keys.press ("Return");
    auto& support = dialog ("Contact support");
    expectFocusOn ("Reply email", "5-support-reply");
    const juce::String address = "alex@example.com";
    const juce::String message = "The pad retriggers when the loop restarts.";
    keys.type (address);
    tab ("What happened?", "5-support-message");
    keys.type (message);
    tab ("Include current plugin state as project JSON", "5-support-include");
    keys.press ("space");
    tab ("Cancel", "5-support-cancel");
    tab ("Send to KELVOR", "5-support-send");
    keys.press ("Return");
    ASSERT_TRUE (test::pumpMessagesUntil (
        [this] { return server.getRequests (MakerServiceStandIn::supportPath).size() == 1; }, 10000));
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return test::findByTitle (*editor, "Close") != nullptr; }, 10000));
    const auto request = juce::JSON::parse (server.getRequests (MakerServiceStandIn::supportPath).front().body);
    EXPECT_EQ (address, request["reply_email"].toString());
    EXPECT_EQ (message, request["message"].toString());
    EXPECT_TRUE (request["project_json"].toString().contains ("kelvor-plugin-project"));
    test::pumpMessages (150);
    test::RealPointer::saveScreenshot ("keyboard-5-support-sent.png");

    // 4. Escape twice: each dialog gives the focus back where it was.
    keys.press ("Escape");
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ! support.isVisible(); }, 5000));
    expectFocusOn ("Contact support", "6-back-in-help");
    keys.press ("Escape");
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ! help.isVisible(); }, 5000));
    expectFocusOn ("Help", "6-back-on-help-button");

    // 5. 150 % by keyboard: the menu opens on Space, Down walks it from 75 %, Return chooses.
    tab ("UI size", "7-ui-size");
    keys.press ("space");
    ASSERT_TRUE (test::pumpMessagesUntil (
        [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }, 5000));

    for (int i = 0; i < 6; ++i)
        keys.press ("Down");

    test::RealPointer::saveScreenshot ("keyboard-7-ui-size-menu.png");
    keys.press ("Return");
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return editor->getWidth() == 690; }, 5000)) << editor->getWidth();
    ASSERT_TRUE (test::pumpMessagesUntil ([] { return (double) settings ("ui")["scale"] == 1.5; }, 5000));
    expectFocusOn ("UI size", "8-ui-size-150");
    tab ("Update available - download Tarnel" + opens, "8-update-link-150");
    tab ("Enabled: on", "8-enabled-150");
    tab ("Re-arm Notes", "8-rearm-150");
    keys.press ("space");
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return processor->isRearmPending(); }, 5000));
    tab ("Help", "8-help-150");
}
} // namespace
