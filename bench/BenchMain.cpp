// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the benchmarks in a temporary HOME with a fresh update result, so that the processors
// they build neither touch the user's settings nor go to the network.

#include "InsertBench.h"
#include "InstanceCostBench.h"
#include "ProductInfo.h"
#include "RatioReporter.h"

#include "services/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace
{
// Creates a fresh directory under the system temporary path and makes it HOME, exiting with status
// 2 if it cannot be created.
std::string makeTemporaryHome()
{
    auto home = (std::filesystem::temp_directory_path() / "tarnel-bench-home-XXXXXX").string();

    // mkdtemp replaces the trailing XXXXXX inside the string's own buffer, so afterwards home
    // holds the path that was actually created.
    if (mkdtemp (home.data()) == nullptr)
    {
        std::perror ("mkdtemp");
        std::exit (2);
    }

    // Overwrites any inherited HOME, before JUCE is initialised and before any processor is built.
    setenv ("HOME", home.c_str(), 1);
    return home;
}

void storeFreshUpdateResult()
{
    auto* cache = new juce::DynamicObject();
    cache->setProperty ("last_checked_utc", juce::Time::getCurrentTime().toISO8601 (true));
    cache->setProperty ("latest_version", ProductInfo::version);
    kelvor::SettingsStore (ProductInfo::settingsFolder).setSection ("updates", juce::var (cache));
}
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    const auto home = makeTemporaryHome();

    {
        // The benches and the reporter end at this brace, before JUCE shuts down,
        // benchmark::Shutdown runs and the temporary HOME is removed; the registered benchmarks
        // hold references into the benches, so these must live through RunSpecifiedBenchmarks.
        juce::ScopedJuceInitialiser_GUI juce;
        storeFreshUpdateResult();

        InsertBench insert;
        insert.registerBenchmarks();
        InstanceCostBench instances;
        instances.registerBenchmarks();

        // A bundle that did not load is not fatal: only the in-process rows run.
        if (insert.getLoadError().isNotEmpty())
            std::fprintf (stderr, "Tarnel.vst3 not loaded (%s): the VST3 insert is not measured\n",
                          insert.getLoadError().toRawUTF8());

        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks (&reporter);
    }

    benchmark::Shutdown();

    std::error_code ignored;
    // The error_code overload never throws, so a directory that cannot be removed is left behind
    // and the exit status is still 0.
    std::filesystem::remove_all (home, ignored);
    return 0;
}
