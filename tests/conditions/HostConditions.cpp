// SPDX-License-Identifier: GPL-3.0-or-later
// Plays a host's whole life with the built Tarnel.vst3 through JUCE's VST3 hosting and times
// every call the host makes: create and prepare each instance, open and close each window,
// destroy them one by one, unload the module. Run by run-conditions.sh inside network and
// mount namespaces that play an offline or hostile network; prints one line of figures.
//
//     tarnel_conditions INSTANCES LABEL
//     tarnel_conditions INSTANCES LABEL --exit-after MS
//
// The second form plays a host that quits in a hurry: the instances are created, the first
// one's window opened, and MS later the process calls exit() with all of them alive.
//
// Each call is timed on the wall clock and split by the scheduler's count into the time the
// host's thread ran, waited for a CPU, and was blocked. A wait for the network, or for a lock
// held across one, is blocked time; a busy machine stretches only the other two. So the limit
// (TARNEL_CONDITIONS_LIMIT_MS) holds the longest blocked time of a call, and the wall times are
// printed beside it.
//
// HOME must point at a folder of the caller's. Exit code 0 when the run ended cleanly with
// every thread of ours gone and no call blocked beyond the limit, 1 otherwise; a crash of a
// thread left in unloaded code shows as a signal.

#include "fixtures/Vst3BundleLoader.h"
#include "support/MessagePump.h"
#include "support/ThreadTimes.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
/** The longest wall time and the longest blocked time seen for one kind of call. */
struct Longest
{
    double wallMs = 0, blockedMs = 0;

    template <typename Call>
    void time (Call&& call)
    {
        const auto times = test::ThreadTimes::of (call);
        wallMs = std::max (wallMs, times.wallMs);
        blockedMs = std::max (blockedMs, times.blockedMs());
    }
};

// Threads the kit starts, by the names they carry (the kernel keeps 15 characters).
int countOurThreads()
{
    int count = 0;

    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        const auto name = task.getChildFile ("comm").loadFileAsString().trim();

        for (const auto* ours :
             { "KelvorExchange", "KelvorCancel", "KelvorFeed", "UpdateChecker", "TelemetryClient", "KelvorSupportRe" })
            if (name == ours)
                ++count;
    }

    return count;
}

bool moduleMapped()
{
    std::ifstream maps ("/proc/self/maps");

    for (std::string line; std::getline (maps, line);)
        if (line.find ("Tarnel.so") != std::string::npos)
            return true;

    return false;
}

} // namespace

int main (int argc, char** argv)
{
    const auto exitMode = argc == 5 && std::string (argv[3]) == "--exit-after";

    if (argc != 3 && ! exitMode)
    {
        std::fprintf (stderr, "usage: tarnel_conditions INSTANCES LABEL [--exit-after MS]\n");
        return 2;
    }

    const auto instanceCount = std::max (1, std::atoi (argv[1]));
    const std::string label = argv[2];

    juce::ScopedJuceInitialiser_GUI juce;
    auto loader = std::make_unique<Vst3BundleLoader> (Vst3BundleLoader::builtBundle());
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    Longest create, open, close, destroy, unload;

    for (int i = 0; i < instanceCount; ++i)
    {
        create.time (
            [&]
            {
                juce::String error;

                if (auto instance = loader->createInstance (48000.0, 512, error))
                {
                    instance->enableAllBuses();
                    instance->prepareToPlay (48000.0, 512);
                    instances.push_back (std::move (instance));
                }
            });
    }

    if ((int) instances.size() != instanceCount)
    {
        std::fprintf (stderr, "%s: could not create the instances\n", label.c_str());
        return 1;
    }

    if (exitMode)
    {
        instances.front()->createEditorIfNeeded();
        test::pumpMessages (std::atoi (argv[4]));
        std::exit (0);
    }

    // Long enough for every instance's exchanges to be under way and stuck.
    test::pumpMessages (1500);
    const auto threadsWhileRunning = countOurThreads();

    for (auto& instance : instances)
    {
        juce::AudioProcessorEditor* editor = nullptr;
        open.time ([&] { editor = instance->createEditorIfNeeded(); });
        test::pumpMessages (5);
        close.time ([&] { delete editor; });
    }

    test::pumpMessages (300);

    for (auto& instance : instances)
    {
        instance->releaseResources();
        destroy.time ([&] { instance.reset(); });
    }

    instances.clear();

    // The VST3 host keeps the module loaded until the framework shuts down, as a JUCE host does
    // when it quits or drops its plug-in cache.
    unload.time (
        [&]
        {
            loader.reset();
            juce::DeletedAtShutdown::deleteAll();
        });

    const auto threadsAfterUnload = countOurThreads();
    const auto mappedAfterUnload = moduleMapped();

    // Threads still finishing a connection end on their own; this process must outlive them
    // without a fault. Waits for that state, at most a minute.
    const auto unloadedAt = std::chrono::steady_clock::now();
    auto secondsUntilGone = 0.0;

    while (countOurThreads() > 0 && secondsUntilGone < 60.0)
    {
        juce::Thread::sleep (20);
        secondsUntilGone = std::chrono::duration<double> (std::chrono::steady_clock::now() - unloadedAt).count();
    }

    const auto threadsLeft = countOurThreads();
    const auto limit = juce::SystemStats::getEnvironmentVariable ("TARNEL_CONDITIONS_LIMIT_MS", "250").getDoubleValue();
    const auto blocked =
        std::max ({ create.blockedMs, open.blockedMs, close.blockedMs, destroy.blockedMs, unload.blockedMs });
    std::printf (
        "%-10s %3d  create %5.1f  open %5.1f  close %4.1f  destroy %5.1f  unload %5.1f ms, blocked at most %5.1f ms"
        "  threads %2d running, %2d after unload (module %s), gone after %4.1f s\n",
        label.c_str(), instanceCount, create.wallMs, open.wallMs, close.wallMs, destroy.wallMs, unload.wallMs, blocked,
        threadsWhileRunning, threadsAfterUnload, mappedAfterUnload ? "kept" : "unmapped", secondsUntilGone);
    std::fflush (stdout);

    if (blocked > limit)
        std::fprintf (stderr,
                      "%s: a call held the host's thread blocked for %.1f ms (limit %.0f ms): create %.1f, open %.1f, "
                      "close %.1f, destroy %.1f, unload %.1f ms\n",
                      label.c_str(), blocked, limit, create.blockedMs, open.blockedMs, close.blockedMs,
                      destroy.blockedMs, unload.blockedMs);

    if (threadsLeft > 0)
        std::fprintf (stderr, "%s: %d threads of ours still running a minute after the unload\n", label.c_str(),
                      threadsLeft);

    return threadsLeft == 0 && blocked <= limit ? 0 : 1;
}
