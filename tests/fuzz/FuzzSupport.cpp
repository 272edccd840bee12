// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzSupport.h"

#include "services/SettingsStore.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace fuzz
{
namespace
{
// Shared by prepareProcess, which stores the folder it made, and removeHome, which runs at exit;
// as a function-local static it exists from its first use on.
std::string& homeFolder()
{
    static std::string folder;
    return folder;
}

// The error_code overload means that a folder which is missing or cannot be removed neither throws
// nor stops the exit.
void removeHome()
{
    std::error_code ignored;
    std::filesystem::remove_all (homeFolder(), ignored);
}
} // namespace

void prepareProcess()
{
    // Every call after the first returns at once, so a fuzz target may call this for each input.
    static bool prepared = false;

    if (prepared)
        return;

    prepared = true;

    auto home = (std::filesystem::temp_directory_path() / "tarnel-fuzz-home-XXXXXX").string();

    // mkdtemp rewrites the trailing XXXXXX in place, so home must be a writable buffer that ends
    // in those six characters.
    if (mkdtemp (home.data()) == nullptr)
        fail ("cannot make a temporary HOME");

    homeFolder() = home;
    setenv ("HOME", home.c_str(), 1);
    std::atexit (removeHome);

    // Kept for the whole process, as a host keeps the framework.
    static auto* framework = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (framework);

    auto* cache = new juce::DynamicObject();
    cache->setProperty ("last_checked_utc", juce::Time::getCurrentTime().toISO8601 (true));
    cache->setProperty ("latest_version", "1.3.4");
    kelvor::SettingsStore ("KELVOR/Tarnel").setSection ("updates", juce::var (cache));
}

juce::String textOf (const uint8_t* data, size_t size)
{
    return juce::String::createStringFromData (data, (int) size);
}

void fail (const char* what)
{
    std::fprintf (stderr, "\n*** fuzz check failed: %s\n", what);
    std::fflush (stderr);
    std::abort();
}
} // namespace fuzz
