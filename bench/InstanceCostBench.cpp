// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstanceCostBench.h"

#include "TarnelProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Reads resident pages, the second field of /proc/self/statm, and converts them with the page
// size: 2500 pages of 4096 bytes give 10000 KiB. Gives 0 when the file cannot be opened or parsed.
double residentKiB()
{
    long pages = 0, resident = 0;

    if (auto* statm = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;

        std::fclose (statm);
    }

    return (double) resident * (double) sysconf (_SC_PAGESIZE) / 1024.0;
}

// What the allocator has handed out and not had back: the instances' heap, whatever the
// allocator keeps mapped for later.
double heapInUseKiB()
{
    return (double) mallinfo2().uordblks / 1024.0;
}

int threadCount()
{
    // Each thread of the process has its own directory under /proc/self/task, so counting the
    // directories counts the threads.
    return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
}

using Factory = std::function<std::unique_ptr<juce::AudioProcessor>()>;

// Each iteration creates and prepares count instances, holding all of them so the memory and
// thread deltas are read while every one is alive, then destroys them; the sums are averaged per
// instance at the end.
void measure (benchmark::State& state, const Factory& make)
{
    const auto count = (int) state.range (0);
    double createMs = 0, destroyMs = 0, kib = 0, heapKib = 0, threads = 0;
    std::vector<std::unique_ptr<juce::AudioProcessor>> instances;

    for (auto _ : state)
    {
        const auto memoryBefore = residentKiB();
        const auto heapBefore = heapInUseKiB();
        const auto threadsBefore = threadCount();
        auto start = std::chrono::steady_clock::now();

        for (int i = 0; i < count; ++i)
        {
            auto instance = make();

            if (instance == nullptr)
            {
                // The run stops here and is reported as an error, which RatioReporter also leaves
                // out of its tables.
                state.SkipWithError ("could not create an instance");
                return;
            }

            instance->enableAllBuses();
            instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
            instance->prepareToPlay (sampleRate, blockSize);
            instances.push_back (std::move (instance));
        }

        // Creation time includes each instance's prepareToPlay.
        createMs += std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        // Deltas are summed as read and can be negative.
        kib += residentKiB() - memoryBefore;
        heapKib += heapInUseKiB() - heapBefore;
        threads += threadCount() - threadsBefore;

        start = std::chrono::steady_clock::now();

        for (auto& instance : instances)
        {
            // Each instance releases its resources before it is destroyed, in creation order.
            instance->releaseResources();
            instance.reset();
        }

        destroyMs += std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        instances.clear();

        // Freed pages go back to the system, or the next round would reuse them and its
        // instances would seem to cost no memory at all.
        state.PauseTiming();
        malloc_trim (0);
        state.ResumeTiming();
    }

    // Every counter is a per-instance mean: 3 iterations of 16 instances divide each sum by 48.
    const auto perInstance = (double) state.iterations() * count;
    state.counters["create_ms"] = createMs / perInstance;
    state.counters["destroy_ms"] = destroyMs / perInstance;
    state.counters["resident_KiB"] = kib / perInstance;
    state.counters["heap_KiB"] = heapKib / perInstance;
    state.counters["threads"] = threads / perInstance;
}
} // namespace

InstanceCostBench::InstanceCostBench() : loader (Vst3BundleLoader::builtBundle()) {}

void InstanceCostBench::registerBenchmarks()
{
    // Each Arg arrives as state.range(0), the instance count; UseRealTime reports wall-clock time
    // rather than CPU time.
    benchmark::RegisterBenchmark ("instanceCost/inProcess", [] (benchmark::State& state)
                                  { measure (state, [] { return std::make_unique<TarnelProcessor>(); }); })
        ->Arg (1)
        ->Arg (16)
        ->Arg (64)
        ->Unit (benchmark::kMillisecond)
        ->UseRealTime();

    // An empty description list means the bundle did not load, so only the in-process row is
    // registered.
    if (loader.getDescriptions().isEmpty())
        return;

    benchmark::RegisterBenchmark ("instanceCost/vst3",
                                  [this] (benchmark::State& state)
                                  {
                                      measure (state,
                                               [this]() -> std::unique_ptr<juce::AudioProcessor>
                                               {
                                                   juce::String error;
                                                   return loader.createInstance (sampleRate, blockSize, error);
                                               });
                                  })
        ->Arg (1)
        ->Arg (16)
        ->Arg (64)
        ->Unit (benchmark::kMillisecond)
        ->UseRealTime();
}
