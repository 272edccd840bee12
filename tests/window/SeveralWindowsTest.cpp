// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProductInfo.h"
#include "fixtures/Vst3BundleLoader.h"
#include "services/SettingsStore.h"
#include "support/MessagePump.h"
#include "support/RealPointer.h"

#include <gtest/gtest.h>

// Instances of the built Tarnel.vst3 with their windows open in a host, as musicians keep them.
// JUCE's VST3 hosting gives every plug-in window the same run loop, as JUCE-based DAWs on Linux
// do; the module's own framework is served through it, so a window it stops serving no longer
// draws. The test sees the windows only in the X server's picture.
namespace
{
juce::File settingsRoot()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("KELVOR");
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (64) == name)
            return parameter;

    return nullptr;
}

class SeveralWindowsTest : public ::testing::Test
{
protected:
    struct Instance
    {
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        std::unique_ptr<juce::AudioProcessorEditor> window;
    };

    void SetUp() override
    {
        if (! test::RealPointer::isAvailable())
            GTEST_SKIP() << "needs an X server and xdotool";

        // The welcome was seen, so each window shows its panel alone.
        settingsRoot().deleteRecursively();
        auto* telemetry = new juce::DynamicObject();
        telemetry->setProperty ("consent_version", ProductInfo::consentVersion);
        telemetry->setProperty ("welcome_version", ProductInfo::welcomeVersion);
        telemetry->setProperty ("telemetry_enabled", false);
        ASSERT_TRUE (kelvor::SettingsStore (ProductInfo::settingsFolder).setSection ("telemetry", telemetry));

        loader = std::make_unique<Vst3BundleLoader> (Vst3BundleLoader::builtBundle());

        for (auto& instance : instances)
        {
            juce::String error;
            instance.plugin = loader->createInstance (48000.0, 512, error);
            ASSERT_NE (instance.plugin, nullptr) << error;
        }
    }

    void TearDown() override
    {
        for (auto& instance : instances)
        {
            instance.window.reset();
            instance.plugin.reset();
        }

        loader.reset();
        test::pumpMessages (100);
        settingsRoot().deleteRecursively();
    }

    void openWindow (Instance& instance, juce::Point<int> at)
    {
        instance.window.reset (instance.plugin->createEditorIfNeeded());
        ASSERT_NE (instance.window, nullptr);
        instance.window->setTopLeftPosition (at.x, at.y);
        instance.window->addToDesktop (0);
        instance.window->setVisible (true);
        ASSERT_TRUE (test::pumpMessagesUntil ([&instance] { return instance.window->isShowing(); }, 5000));
    }

    /** The window's area of the X server's picture. */
    static juce::Image pictureOf (juce::Component& window, const juce::String& screenshotName)
    {
        test::RealPointer::saveScreenshot (screenshotName);
        const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                              .getSiblingFile ("screenshots")
                              .getChildFile (screenshotName);
        const auto screen = juce::ImageFileFormat::loadFrom (file);
        return screen.isValid() ? screen.getClippedImage (window.getScreenBounds()).createCopy() : juce::Image();
    }

    static int pixelsThatDiffer (const juce::Image& a, const juce::Image& b)
    {
        if (! a.isValid() || a.getBounds() != b.getBounds())
            return -1;

        int differing = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

        return differing;
    }

    std::unique_ptr<Vst3BundleLoader> loader;
    Instance instances[2];
    test::RealPointer pointer;
};

TEST_F (SeveralWindowsTest, ClosingOneWindowLeavesTheOthersDrawing)
{
    auto& first = instances[0];
    auto& second = instances[1];
    openWindow (first, { 40, 60 });
    openWindow (second, { 560, 60 });
    test::pumpMessages (1000);

    first.window.reset();
    test::pumpMessages (500);

    auto* enabled = parameterNamed (*second.plugin, "Enabled");
    ASSERT_NE (enabled, nullptr);
    ASSERT_EQ (enabled->getValue(), 1.0f);

    const auto before = pictureOf (*second.window, "several-1-before.png");
    enabled->setValueNotifyingHost (0.0f);

    // Drawn again within a few seconds, however busy the machine.
    int changed = 0;

    for (int attempt = 0; attempt < 50 && changed <= 0; ++attempt)
    {
        test::pumpMessages (100);
        changed = pixelsThatDiffer (before, pictureOf (*second.window, "several-2-switched-off.png"));
    }

    EXPECT_GT (changed, 0) << "the window left open stopped drawing when the other closed";
}

TEST_F (SeveralWindowsTest, TheUiSizeMenuChoosesWhileTheHostHoldsTheFocus)
{
    // A host takes the keyboard focus back to its main window after a click on the plug-in's;
    // the plug-in's menu must stay open and take the click on its item. Its main window is a
    // top-level of its own: the pointer over the plug-in's window then gives the plug-in no
    // focus of any kind.
    auto& instance = instances[0];
    openWindow (instance, { 40, 60 });
    test::pumpMessages (1000);
    auto& window = *instance.window;
    const auto at = [&window] (int x, int y) { return window.getScreenPosition() + juce::Point<int> (x, y); };

    const juce::Rectangle<int> belowTheButton (300, 124, 150, 150); // where the menu opens
    const auto before = pictureOf (window, "menu-focus-1-before.png").getClippedImage (belowTheButton);
    pointer.click (at (387, 108)); // the UI-size button

    const auto menuShown = [&] (const juce::String& name)
    { return pixelsThatDiffer (before, pictureOf (window, name).getClippedImage (belowTheButton)) > 2000; };

    bool opened = false;

    for (int attempt = 0; attempt < 50 && ! opened; ++attempt)
    {
        test::pumpMessages (100);
        opened = menuShown ("menu-focus-2-opened.png");
    }

    ASSERT_TRUE (opened) << "the UI-size menu did not open";

    // The host's main window, a top-level of its own apart from the plug-in's.
    juce::Component hostsMainWindow;
    hostsMainWindow.setBounds (700, 500, 200, 150);
    hostsMainWindow.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    hostsMainWindow.setVisible (true);
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return hostsMainWindow.isShowing(); }, 5000));
    auto& hostsPeer = *hostsMainWindow.getPeer();
    // X takes the focus only once the window is mapped, which may come after it shows.
    ASSERT_TRUE (test::pumpMessagesUntil (
        [&hostsPeer]
        {
            hostsPeer.grabFocus();
            return hostsPeer.isFocused();
        },
        5000))
        << "the host's main window never got the focus";
    test::pumpMessages (1000);
    ASSERT_TRUE (menuShown ("menu-focus-3-host-took-the-focus.png")) << "the menu closed when the host took the focus";

    // An item a little way down the menu: any size but the present one will do.
    pointer.click (at (387, 124 + 24 * 4 + 12));
    EXPECT_TRUE (test::pumpMessagesUntil ([&window] { return window.getWidth() != 460; }, 10000))
        << "the click on the menu's item chose nothing";
}
} // namespace
