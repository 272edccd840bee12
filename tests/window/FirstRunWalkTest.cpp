// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarnelEditor.h"
#include "TarnelProcessor.h"
#include "ProductInfo.h"
#include "TarnelHelpDialog.h"
#include "fixtures/MakerServiceStandIn.h"
#include "services/SettingsStore.h"
#include "support/SettingsWrites.h"
#include "support/ComponentSearch.h"
#include "support/MessagePump.h"
#include "support/RealPointer.h"
#include "ui/UiSizeButton.h"
#include "ui/PopupMenuPlacement.h"
#include "ui/SupportDialog.h"
#include "ui/WelcomeDialog.h"

#include <gtest/gtest.h>

// A first run of the plug-in walked through as a person would: the window on a virtual X
// server, every click and keystroke delivered through the X server, the maker's service played
// by the local stand-in. Each step leaves a screenshot in build/screenshots.
namespace
{
using test::MakerServiceStandIn;

const char* const downloadUrl = "https://kelvor.example/download/tarnel/";

juce::File settingsRoot()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("KELVOR");
}

juce::var telemetrySettings()
{
    test::waitForSettingsWrites();
    return kelvor::SettingsStore (ProductInfo::settingsFolder).getSection ("telemetry");
}

class FirstRunWalkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! test::RealPointer::isAvailable())
            GTEST_SKIP() << "needs an X server and xdotool";

        settingsRoot().deleteRecursively();

        MakerServiceStandIn::Response feed;
        feed.body = juce::String ("{\"latest_version\": \"1.4.0\", \"download_url\": \"") + downloadUrl
                    + "\", \"release_notes_url\": \"https://kelvor.example/notes\"}";
        server.setResponse (MakerServiceStandIn::feedPath, feed);

        processor = std::make_unique<TarnelProcessor> (server.getBaseUrl());
    }

    void TearDown() override
    {
        closeWindow();
        processor.reset();
        settingsRoot().deleteRecursively();
    }

    void openWindow()
    {
        editor = std::make_unique<TarnelEditor> (*processor);
        editor->setTopLeftPosition (60, 40);
        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (test::pumpMessagesUntil ([this] { return editor->isShowing(); }, 5000));
        test::pumpMessages (400);
    }

    void closeWindow()
    {
        if (editor == nullptr)
            return;

        processor->editorBeingDeleted (editor.get());
        editor.reset();
        test::pumpMessages (100);
    }

    void clickOn (juce::Component& c)
    {
        ASSERT_TRUE (c.isShowing()) << c.getName();
        pointer.click (c.getScreenBounds().getCentre());
        test::pumpMessages (150);
    }

    size_t heartbeats() const { return server.getRequests (MakerServiceStandIn::heartbeatPath).size(); }

    template <typename Type>
    Type& find()
    {
        auto* found = test::findChild<Type> (*editor);
        EXPECT_NE (found, nullptr);
        return *found;
    }

    static void screenshot (const juce::String& step)
    {
        test::RealPointer::saveScreenshot ("first-run-" + step + ".png");
    }

    MakerServiceStandIn server;
    std::unique_ptr<TarnelProcessor> processor;
    std::unique_ptr<TarnelEditor> editor;
    test::RealPointer pointer;
};

TEST_F (FirstRunWalkTest, FromTheWelcomeToSupportAndBack)
{
    // 1. A fresh user opens the window: the welcome dialog covers it, nothing has been sent.
    openWindow();
    auto& welcome = find<kelvor::WelcomeDialog>();
    ASSERT_TRUE (welcome.isVisible());
    EXPECT_TRUE (welcome.getBounds() == editor->getContent().getLocalBounds());
    screenshot ("1-welcome");
    test::pumpMessages (500);
    EXPECT_EQ (0u, heartbeats());

    // 2. Continue with the toggle on: the choice is stored and then a heartbeat goes out.
    clickOn (welcome.getContinueButton());
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ! welcome.isVisible(); }, 10000));
    const auto stored = telemetrySettings();
    EXPECT_TRUE ((bool) stored["telemetry_enabled"]);
    EXPECT_EQ (juce::String (ProductInfo::consentVersion), stored["consent_version"].toString());
    EXPECT_EQ (juce::String (ProductInfo::welcomeVersion), stored["welcome_version"].toString());
    screenshot ("2-continued");

    // The heartbeat waits its usual 15 s before it goes.
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return heartbeats() >= 1; }, 25000));
    const auto body = juce::JSON::parse (server.getRequests (MakerServiceStandIn::heartbeatPath).front().body);
    EXPECT_EQ (juce::String ("tarnel"), body["product"].toString());
    EXPECT_EQ (juce::String (ProductInfo::version), body["version"].toString());
    EXPECT_EQ (processor->getTelemetry().config.format, body["format"].toString());
    EXPECT_EQ (stored["install_id"].toString(), body["install_id"].toString());
    EXPECT_TRUE (body["install_id"].toString().isNotEmpty());
    EXPECT_EQ (juce::String (ProductInfo::consentVersion), body["consent_version"].toString());

    // 3. "?" opens help with the toggle on; switching it off is stored and sends nothing more.
    clickOn (*test::findButton (*editor, "?"));
    auto& help = find<TarnelHelpDialog>();
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return help.isVisible(); }, 10000));
    auto& toggle = help.getContent().telemetryToggle;
    EXPECT_TRUE (toggle.getToggleState());

    // 4. The feed named a newer version: the banner offers its download, help shows the version.
    EXPECT_TRUE (find<kelvor::UrlOpener::Hyperlink>().isVisible());
    EXPECT_EQ (juce::String (downloadUrl), find<kelvor::UrlOpener::Hyperlink>().getURL().toString (false));
    EXPECT_EQ (juce::String ("1.4.0"), help.getContent().updateVersion);
    screenshot ("3-help");

    // The privacy choice lies further down the help text: scroll to it as a person would.
    auto& viewport = help.getViewport();
    const auto inView = [&]
    { return viewport.getScreenBounds().reduced (0, 8).contains (toggle.getScreenBounds().getCentre()); };

    for (int turn = 0; turn < 30 && ! inView(); ++turn)
        pointer.scroll (viewport.getScreenBounds().getCentre(), 1);

    ASSERT_TRUE (inView()) << "the privacy toggle is not in view after scrolling";
    clickOn (toggle);
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return ! toggle.getToggleState(); }, 5000));
    EXPECT_FALSE ((bool) telemetrySettings()["telemetry_enabled"]);
    screenshot ("4-privacy-off");
    test::pumpMessages (1000);
    EXPECT_EQ (1u, heartbeats());

    // 5. Contact support from help: typed in, project attached, sent.
    clickOn (*test::findButton (help, "Contact KELVOR support"));
    auto& support = find<kelvor::SupportDialog>();
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return support.isVisible(); }, 10000));
    auto& address =
        *test::findChild<juce::TextEditor> (support, [] (juce::TextEditor& e) { return ! e.isMultiLine(); });
    auto& message = *test::findChild<juce::TextEditor> (support, [] (juce::TextEditor& e) { return e.isMultiLine(); });
    EXPECT_TRUE (address.isEmpty());

    const juce::String typedAddress = "alex@example.com";
    const juce::String typedMessage = "The pad retriggers when the loop restarts.";
    clickOn (address);
    pointer.type (typedAddress);
    clickOn (message);
    pointer.type (typedMessage);
    EXPECT_EQ (typedAddress, address.getText());
    EXPECT_EQ (typedMessage, message.getText());

    clickOn (*test::findChild<juce::ToggleButton> (support));
    screenshot ("5-support-typed");
    clickOn (*test::findButton (support, "Send to KELVOR"));

    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return support.getStatusText().startsWith ("Message sent."); }, 10000))
        << support.getStatusText();
    const auto sent = server.getRequests (MakerServiceStandIn::supportPath);
    ASSERT_EQ (1u, sent.size());
    const auto request = juce::JSON::parse (sent.front().body);
    EXPECT_EQ (typedAddress, request["reply_email"].toString());
    EXPECT_EQ (typedMessage, request["message"].toString());
    EXPECT_TRUE (request["project_json"].toString().contains ("kelvor-plugin-project"));
    screenshot ("5-support-sent");

    // Once more while the service is down: the typed text stays for another try.
    MakerServiceStandIn::Response unavailable;
    unavailable.status = 503;
    server.setResponse (MakerServiceStandIn::supportPath, unavailable);
    clickOn (*test::findButton (support, "Close"));
    clickOn (*test::findButton (help, "Contact KELVOR support"));
    EXPECT_TRUE (address.isEmpty()) << "a message that went out starts the next form afresh";
    EXPECT_TRUE (message.isEmpty());
    clickOn (address);
    pointer.type (typedAddress);
    clickOn (message);
    pointer.type (typedMessage);
    clickOn (*test::findButton (support, "Send to KELVOR"));
    ASSERT_TRUE (
        test::pumpMessagesUntil ([&] { return support.getStatusText().contains ("temporarily unavailable"); }, 10000))
        << support.getStatusText();
    EXPECT_EQ (typedAddress, address.getText());
    EXPECT_EQ (typedMessage, message.getText());
    screenshot ("5-support-failed");

    // Escape while typing closes the form; the unsent draft is there when it opens again.
    clickOn (message);
    pointer.press ("ctrl+End");
    pointer.type (" Again.");
    pointer.press ("Escape");
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ! support.isVisible(); }, 10000));
    clickOn (*test::findButton (help, "Contact KELVOR support"));
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return support.isVisible(); }, 10000));
    EXPECT_EQ (typedAddress, address.getText());
    EXPECT_EQ (typedMessage + " Again.", message.getText());
    screenshot ("5-support-draft-kept");

    // The window made larger by its corner in the middle of a sentence: every key before and
    // after lands in the field.
    clickOn (message);
    pointer.press ("ctrl+End");
    pointer.type (" The window");
    auto& corner = find<TarnelEditor::ScaleResetCorner>();
    const auto widthBefore = editor->getWidth();
    const auto grip = corner.getScreenBounds().getCentre();
    pointer.drag (grip, grip + juce::Point<int> (90, 65));
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return editor->getWidth() > widthBefore; }, 10000));
    pointer.type (" grew while I typed.");
    EXPECT_EQ (typedMessage + " Again. The window grew while I typed.", message.getText());
    EXPECT_TRUE (message.hasKeyboardFocus (false));
    screenshot ("5-support-resized-while-typing");

    // Back to the window, and a larger size chosen from the UI-size menu.
    clickOn (*test::findButton (support, "Cancel"));
    clickOn (help.getCloseButton());
    EXPECT_FALSE (help.isVisible());
    auto& uiSize = find<kelvor::UiSizeButton>();
    clickOn (uiSize);
    auto& menuHost = find<kelvor::PopupMenuPlacement::Host>();
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return menuHost.getNumChildComponents() > 0; }, 10000));
    test::pumpMessages (200);
    auto* item125 = menuHost.getChildComponent (0)->getChildComponent (4); // 75, 90, 100, 115, 125 %
    const auto lit = pointer.clickWhenReady (item125->getScreenBounds().getCentre(),
                                             [item125] { return test::RealPointer::isDrawnHighlighted (*item125); });
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return editor->getWidth() == 575; }, 10000))
        << editor->getWidth() << "; the item was " << (lit ? "lit" : "never lit") << "; the menu is "
        << (menuHost.getNumChildComponents() > 0 ? "open" : "closed");
    test::pumpMessages (500);

    // 6. Closed and opened again: no welcome, the chosen size kept.
    closeWindow();
    openWindow();
    EXPECT_FALSE (find<kelvor::WelcomeDialog>().isVisible());
    EXPECT_EQ (575, editor->getWidth());
    screenshot ("6-reopened");
}
} // namespace
