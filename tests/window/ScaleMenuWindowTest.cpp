// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarnelEditor.h"
#include "TarnelProcessor.h"
#include "ProductInfo.h"
#include "services/SettingsStore.h"
#include "support/ComponentSearch.h"
#include "support/MessagePump.h"
#include "support/RealPointer.h"
#include "ui/PopupMenuPlacement.h"
#include "ui/UiSizeButton.h"

#include <gtest/gtest.h>

// The scale menu as a person meets it: the editor in a real window on a virtual X server, the
// pointer moved and clicked through the X server, the menu found where it was drawn.
namespace
{
juce::File settingsRoot()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("KELVOR");
}

class ScaleMenuWindowTest : public ::testing::TestWithParam<double>
{
protected:
    void SetUp() override
    {
        if (! test::RealPointer::isAvailable())
            GTEST_SKIP() << "needs an X server and xdotool";

        settingsRoot().deleteRecursively();

        // A returning user who left the window at this size: the welcome was answered before.
        kelvor::SettingsStore store (ProductInfo::settingsFolder);
        store.setValue ("telemetry", "welcome_version", ProductInfo::welcomeVersion);
        store.setValue ("ui", "scale", GetParam());

        editor = std::make_unique<TarnelEditor> (processor);
        uiSize = test::findChild<kelvor::UiSizeButton> (*editor);
        host = test::findChild<kelvor::PopupMenuPlacement::Host> (*editor);
        ASSERT_NE (uiSize, nullptr);
        ASSERT_NE (host, nullptr);
        ASSERT_EQ (editor->getWidth(), juce::roundToInt (460 * GetParam()));
        editor->setTopLeftPosition (60, 40);
        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (test::pumpMessagesUntil ([this] { return editor->isShowing(); }, 5000));
        test::pumpMessages (300);
    }

    void TearDown() override
    {
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());

        editor.reset();
        test::pumpMessages (50);
        settingsRoot().deleteRecursively();
    }

    juce::Component* openMenu()
    {
        pointer.click (uiSize->getScreenBounds().getCentre());
        test::pumpMessagesUntil ([this] { return host->getNumChildComponents() > 0; }, 5000);
        test::pumpMessages (200);
        return host->getNumChildComponents() > 0 ? host->getChildComponent (0) : nullptr;
    }

    TarnelProcessor processor;
    std::unique_ptr<TarnelEditor> editor;
    kelvor::UiSizeButton* uiSize = nullptr;
    kelvor::PopupMenuPlacement::Host* host = nullptr;
    test::RealPointer pointer;
};

TEST_P (ScaleMenuWindowTest, MenuOpensAgainstItsButtonAndAChoiceResizesTheWindow)
{
    const auto scale = GetParam();
    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr);

    const auto percent = juce::roundToInt (scale * 100);
    test::RealPointer::saveScreenshot ("scale-menu-" + juce::String (percent) + ".png");

    const auto button = uiSize->getScreenBounds();
    const auto placed = menu->getScreenBounds();
    SCOPED_TRACE ("button " + button.toString() + ", menu " + placed.toString());

    // The framework keeps the menu off the host's border by a few logical pixels.
    const auto gap = juce::roundToInt (4 * scale) + 1;
    EXPECT_TRUE (placed.getY() >= button.getBottom() && placed.getY() <= button.getBottom() + gap);
    EXPECT_LT (placed.getX(), button.getRight());
    EXPECT_GT (placed.getRight(), button.getX());
    EXPECT_LE (std::abs (placed.getX() - button.getX()), gap);
    EXPECT_TRUE (editor->getScreenBounds().contains (placed));

    // The items in the order the menu lists them: 75, 90, 100, 115, 125, 150, 175, 200, every
    // one in sight without scrolling.
    ASSERT_EQ (menu->getNumChildComponents(), 8);

    for (auto* each : menu->getChildren())
        EXPECT_TRUE (placed.contains (each->getScreenBounds()))
            << each->getScreenBounds().toString() << " is out of sight";

    auto* item = menu->getChildComponent (5);
    const auto item150 = item->getScreenBounds();
    ASSERT_TRUE (placed.contains (item150.getCentre())) << "150% is not where a person sees it";

    // Pressed once the item is lit under the pointer, as a person sees it before clicking.
    const auto lit =
        pointer.clickWhenReady (item150.getCentre(), [item] { return test::RealPointer::isDrawnHighlighted (*item); });
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return editor->getWidth() == 690; }, 5000))
        << "the item was " << (lit ? "lit" : "never lit") << "; the menu is "
        << (host->getNumChildComponents() > 0 ? "open" : "closed");
    EXPECT_EQ (editor->getHeight(), 495);
    EXPECT_EQ (editor->getPeer()->getBounds().getWidth(), 690);
    EXPECT_EQ (uiSize->getButtonText(), "UI 150%");

    // The choice is saved a moment later.
    const kelvor::SettingsStore store ("KELVOR/Tarnel");
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return store.getDouble ("ui", "scale", 0.0) == 1.5; }, 5000));
}

INSTANTIATE_TEST_SUITE_P (AtEveryScale, ScaleMenuWindowTest, ::testing::Values (0.5, 1.0, 2.0),
                          [] (const auto& info)
                          { return "Scale" + std::to_string (juce::roundToInt (info.param * 100)); });
} // namespace
