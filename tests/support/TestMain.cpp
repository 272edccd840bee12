// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestArguments.h"
#include "Wine.h"

#include "services/SettingsStore.h"
#include "ui/UrlOpener.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#if ! JUCE_WINDOWS
#include <unistd.h>
#endif

namespace
{
// Points HOME at the folder a parent test process shares, or else at a new temporary folder, so
// no test can write into the real user's settings or plug-in folders (JUCE finds them through
// HOME). Returns the folder this process made and must remove.
//
// Windows keeps those folders where no environment variable moves them. Its tests therefore run
// only under Wine, in a prefix that belongs to the build, and start from an empty maker folder
// there; on a real Windows account they refuse to run rather than touch the user's settings.
std::string setUpHome (const juce::String& sharedHome)
{
#if JUCE_WINDOWS
    if (! test::runningUnderWine())
    {
        std::fprintf (stderr, "These tests use the account's application-data folder: run them under Wine "
                              "(tools/wine-run.sh), not on a real Windows account.\n");
        std::exit (2);
    }

    if (sharedHome.isEmpty())
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("KELVOR")
            .deleteRecursively();

    return {};
#else
    if (sharedHome.isNotEmpty())
    {
        setenv ("HOME", sharedHome.toRawUTF8(), 1);
        return {};
    }

    auto home = (std::filesystem::temp_directory_path() / "tarnel-test-home-XXXXXX").string();

    if (mkdtemp (home.data()) == nullptr)
    {
        std::perror ("mkdtemp");
        std::exit (2);
    }

    setenv ("HOME", home.c_str(), 1);
    return home;
#endif
}
} // namespace

int main (int argc, char** argv)
{
    test::keepTestArguments (argc, argv);

    const auto sharedHome = test::getTestArgument ("home");
    const bool ownsHome = sharedHome.isEmpty();
    const auto home = setUpHome (sharedHome);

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

        // No test opens the user's browser; tests of links put recorders of their own in place.
        kelvor::UrlOpener::setHandler ([] (const juce::URL&) {});

        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
        kelvor::UrlOpener::setHandler ({});
    }

    if (! home.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all (home, ignored);
    }

    return result;
}
