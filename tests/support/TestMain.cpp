#include "TestArguments.h"

#include "services/SettingsStore.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

// Every test binary runs with HOME in a temporary folder of its own, set before JUCE reads it,
// so no test can write into the real user's settings or plug-in folders. A copy of the binary
// started by a test as a child process shares its parent's folder instead.
int main (int argc, char** argv)
{
    test::keepTestArguments (argc, argv);

    const auto sharedHome = test::getTestArgument ("home");
    std::string home = sharedHome.toStdString();
    const bool ownsHome = home.empty();

    if (ownsHome)
    {
        home = (std::filesystem::temp_directory_path() / "tarnel-test-home-XXXXXX").string();

        if (mkdtemp (home.data()) == nullptr)
            return 2;
    }

    setenv ("HOME", home.c_str(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;

        // A fresh update result keeps every processor built with the product's own service
        // address off the network; tests of the services point them at a local stand-in.
        if (ownsHome)
        {
            auto* cache = new juce::DynamicObject();
            cache->setProperty ("last_checked_utc", juce::Time::getCurrentTime().toISO8601 (true));
            cache->setProperty ("latest_version", "1.3.4");
            kelvor::SettingsStore ("KELVOR/Tarnel").setSection ("updates", juce::var (cache));
        }

        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    if (ownsHome)
    {
        std::error_code ignored;
        std::filesystem::remove_all (home, ignored);
    }

    return result;
}
