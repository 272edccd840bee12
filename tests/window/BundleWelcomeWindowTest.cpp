// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProductInfo.h"
#include "fixtures/Vst3BundleLoader.h"
#include "services/SettingsStore.h"
#include "services/TelemetryClient.h"
#include "support/MessagePump.h"
#include "support/RealPointer.h"
#include "ui/WelcomeDialog.h"

#include <gtest/gtest.h>

// The built Tarnel.vst3 as a host shows it: JUCE's VST3 hosting puts the module's own window
// into a real window on the virtual X server. The module draws with its own copy of the
// framework, so the test sees it only as a person does: in the X server's picture, and through
// what it leaves in settings.json.
namespace
{
juce::File settingsRoot()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("KELVOR");
}

// The welcome dialog dims the whole window behind its card.
const juce::Colour windowBackground { 0xff181926 };

class BundleWelcomeWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! test::RealPointer::isAvailable())
            GTEST_SKIP() << "needs an X server and xdotool";

        settingsRoot().deleteRecursively();

        loader = std::make_unique<Vst3BundleLoader> (Vst3BundleLoader::builtBundle());
        juce::String error;
        plugin = loader->createInstance (48000.0, 512, error);
        ASSERT_NE (plugin, nullptr) << error;
    }

    void TearDown() override
    {
        window.reset();
        plugin.reset();
        loader.reset();
        test::pumpMessages (100);
        settingsRoot().deleteRecursively();
    }

    void openWindow()
    {
        window.reset (plugin->createEditorIfNeeded());
        ASSERT_NE (window, nullptr);
        window->setTopLeftPosition (origin.x, origin.y);
        window->addToDesktop (0);
        window->setVisible (true);
        ASSERT_TRUE (test::pumpMessagesUntil ([this] { return window->isShowing(); }, 5000));
        test::pumpMessages (1500);
    }

    juce::Colour pixelAt (juce::Point<int> windowPoint, const juce::String& screenshotName) const
    {
        test::RealPointer::saveScreenshot (screenshotName);
        const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                              .getSiblingFile ("screenshots")
                              .getChildFile (screenshotName);
        const auto screen = juce::ImageFileFormat::loadFrom (file);
        const auto at = window->getScreenPosition() + windowPoint;
        return screen.isValid() ? screen.getPixelAt (at.x, at.y) : juce::Colour();
    }

    /** Where the module's Continue button lies at 100 %: the kit's own layout of the card. */
    static juce::Point<int> continueButtonCentre()
    {
        kelvor::TelemetryClient::Config config;
        config.productName = ProductInfo::productName;
        kelvor::TelemetryClient telemetry (config);
        kelvor::WelcomeDialog dialog (telemetry, { ProductInfo::welcomeDescription, {} });
        dialog.setBounds (0, 0, 460, 330);
        return dialog.getLocalArea (&dialog.getContinueButton(), dialog.getContinueButton().getLocalBounds())
            .getCentre();
    }

    const juce::Point<int> origin { 80, 60 };
    std::unique_ptr<Vst3BundleLoader> loader;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> window;
    test::RealPointer pointer;
};

TEST_F (BundleWelcomeWindowTest, WelcomeOnAFreshAccountThenNeverAgain)
{
    openWindow();
    ASSERT_EQ (window->getWidth(), 460);
    EXPECT_NE (pixelAt ({ 5, 5 }, "bundle-1-welcome.png"), windowBackground) << "no welcome dialog over the window";

    pointer.click (window->getScreenPosition() + continueButtonCentre());
    const auto telemetrySettings = []
    { return kelvor::SettingsStore (ProductInfo::settingsFolder).getSection ("telemetry"); };
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return (bool) telemetrySettings()["telemetry_enabled"]; }, 5000));

    const auto telemetry = telemetrySettings();
    EXPECT_EQ (juce::String (ProductInfo::consentVersion), telemetry["consent_version"].toString());
    EXPECT_EQ (juce::String (ProductInfo::welcomeVersion), telemetry["welcome_version"].toString());
    EXPECT_EQ (pixelAt ({ 5, 5 }, "bundle-2-continued.png"), windowBackground);

    window.reset();
    test::pumpMessages (200);
    openWindow();
    EXPECT_EQ (pixelAt ({ 5, 5 }, "bundle-3-reopened.png"), windowBackground) << "the welcome dialog came back";
}
} // namespace
