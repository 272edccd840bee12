// SPDX-License-Identifier: GPL-3.0-or-later
// Proves that processing allocates nothing after preparation. Built twice: once replacing
// malloc and friends to count allocations (JUCE's containers allocate through them), once
// under RealtimeSanitizer, which also catches locks and blocking calls.

#include "TarnelProcessor.h"
#include "fixtures/RealtimeTraffic.h"
#include "support/ScopedWrapperType.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#if TARNEL_RTSAN
// RealtimeSanitizer reports any allocation, lock or blocking call made between these two calls.
extern "C" void __rtsan_realtime_enter();
extern "C" void __rtsan_realtime_exit();
extern "C" void __rtsan_init();

namespace
{
const bool rtsanStarted = []
{
    __rtsan_init();
    return true;
}();

struct RealtimeScope
{
    explicit RealtimeScope (bool active) : isActive (active)
    {
        if (isActive)
            __rtsan_realtime_enter();
    }

    ~RealtimeScope()
    {
        if (isActive)
            __rtsan_realtime_exit();
    }

    bool isActive;
};
} // namespace
#else
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);
extern "C" void __libc_free (void*);

namespace
{
std::atomic<bool> counting { false };
std::atomic<long> allocations { 0 };

void noteAllocation()
{
    if (counting.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

extern "C"
{
    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t n, size_t size)
    {
        noteAllocation();
        return __libc_calloc (n, size);
    }

    void* realloc (void* p, size_t size)
    {
        noteAllocation();
        return __libc_realloc (p, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** p, size_t alignment, size_t size)
    {
        noteAllocation();
        *p = __libc_memalign (alignment, size);
        return *p != nullptr ? 0 : ENOMEM;
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void free (void* p)
    {
        __libc_free (p);
    }
}

namespace
{
long takeAllocationCount()
{
    return allocations.exchange (0);
}

struct RealtimeScope
{
    explicit RealtimeScope (bool active) { counting = active; }
    ~RealtimeScope() { counting = false; }
};
} // namespace
#endif

namespace
{
using namespace test;

enum class Mode
{
    enabled,
    disabled,
    bypassed,
    toggling
};

struct Case
{
    const char* name;
    RealtimeTraffic (*traffic)();
    Mode mode;
};

void PrintTo (const Case& c, std::ostream* os)
{
    *os << c.name;
}

class AllocationFree : public ::testing::TestWithParam<Case>
{
};

TEST_P (AllocationFree, NoHeapAllocationWhileProcessing)
{
    const auto traffic = GetParam().traffic();
    const auto mode = GetParam().mode;

    // The host side, as JUCE's VST3 wrapper keeps it: one reused MidiBuffer, one audio buffer.
    std::vector<juce::MidiBuffer> inputs;
    for (const auto& block : traffic.blocks)
        inputs.push_back (toBuffer (block));

    // After the warm-up, a burst that only the storage reserved in prepareToPlay holds without
    // growing: every key sounding, then all released at once with a full block of input. An
    // engine that kept the host's small first buffer would have grown it during the warm-up
    // only as far as the traffic needed, and would grow it again here.
    Events everyKeyOn, releaseAllWithFullBlock { controller (1, 123, 0, 0) };

    for (int channel = 1; channel <= 16; ++channel)
        for (int note = 0; note < 128; ++note)
            everyKeyOn.push_back (noteOn (channel, note, 100, traffic.blockSize - 1));

    constexpr int inputEventsPerSample = 4;

    while ((int) releaseAllWithFullBlock.size() < inputEventsPerSample * traffic.blockSize)
    {
        const auto i = (int) releaseAllWithFullBlock.size();
        releaseAllWithFullBlock.push_back (controller (1 + i % 16, 1, i % 128, i / inputEventsPerSample));
    }

    const juce::MidiBuffer burst[] = { toBuffer (everyKeyOn), toBuffer (releaseAllWithFullBlock) };
    const auto holdsNotes = mode == Mode::enabled || mode == Mode::toggling;
    const auto burstOutput =
        releaseAllWithFullBlock.size() + (holdsNotes ? (size_t) NoteHoldEngine::numKeys : (size_t) 0);

    juce::MidiBuffer midi;
    midi.ensureSize (2048);
    juce::AudioBuffer<float> audio (2, traffic.blockSize);

    TarnelProcessor processor;
    processor.prepareToPlay (48000, traffic.blockSize);
    auto* enabled = processor.getParameterState().getParameter ("enabled");
    enabled->setValueNotifyingHost (mode == Mode::disabled ? 0.0f : 1.0f);

    constexpr int warmUpBlocks = 8;
    constexpr int measuredBlocks = 5000;
    long eventsOut = 0;
    size_t burstEventsOut = 0;

    for (int block = 0; block < warmUpBlocks + measuredBlocks; ++block)
    {
        // Filling the host's buffer is the host's business: only the plug-in's calls are counted.
        const auto burstBlock = block - warmUpBlocks;
        const auto& input =
            burstBlock == 0 || burstBlock == 1 ? burst[burstBlock] : inputs[(size_t) block % inputs.size()];
        midi.clear();
        midi.addEvents (input, 0, -1, 0);

        if (mode == Mode::toggling && block % 7 == 0)
            enabled->setValueNotifyingHost (block % 14 == 0 ? 0.0f : 1.0f);

        if (block % 50 == 0)
            processor.requestRearm();

        {
            RealtimeScope realtime (block >= warmUpBlocks);

            if (mode == Mode::bypassed)
                processor.processBlockBypassed (audio, midi);
            else
                processor.processBlock (audio, midi);
        }

        eventsOut += midi.getNumEvents();

        if (burstBlock == 1)
            burstEventsOut = (size_t) midi.getNumEvents();
    }

    EXPECT_EQ (burstEventsOut, burstOutput) << "the burst's release reached the output";
    EXPECT_GT (eventsOut, 0);

#if TARNEL_RTSAN
    // Nothing is counted in this build: the sanitizer ends the test at the first allocation,
    // lock or blocking call inside the real-time scope, so getting here is the proof.
#else
    EXPECT_EQ (takeAllocationCount(), 0) << "heap allocations in " << measuredBlocks << " blocks";
#endif
}

INSTANTIATE_TEST_SUITE_P (Processing, AllocationFree,
                          ::testing::Values (Case { "sparse_enabled", sparseTraffic, Mode::enabled },
                                             Case { "dense_enabled", denseTraffic, Mode::enabled },
                                             Case { "sparse_disabled", sparseTraffic, Mode::disabled },
                                             Case { "dense_disabled", denseTraffic, Mode::disabled },
                                             Case { "sparse_bypassed", sparseTraffic, Mode::bypassed },
                                             Case { "dense_bypassed", denseTraffic, Mode::bypassed },
                                             Case { "dense_switched_on_and_off", denseTraffic, Mode::toggling }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (AllocationFreeAsVst3, OwedNoteOffsAndOutputPastTheHostsLimit)
{
    // As a VST3 host runs it: every key struck, the plug-in re-activated (off the audio thread),
    // then the 2,048 owed note-offs with a block of controllers, more than the wrapper hands on
    // in one block, so the rest follows in the next. Both blocks run on storage reserved while
    // preparing.
    const ScopedWrapperType vst3 (juce::AudioProcessor::wrapperType_VST3);
    TarnelProcessor processor;
    processor.prepareToPlay (48000, 512);

    Events everyKeyOn, controllers;

    for (int channel = 1; channel <= 16; ++channel)
        for (int note = 0; note < 128; ++note)
            everyKeyOn.push_back (noteOn (channel, note, 100, 0));

    for (int i = 0; i < 100; ++i)
        controllers.push_back (controller (1, 1, i, i));

    juce::MidiBuffer midi;
    midi.ensureSize (65536);
    juce::AudioBuffer<float> audio (2, 512);

    midi.addEvents (toBuffer (everyKeyOn), 0, -1, 0);
    processor.processBlock (audio, midi);
    ASSERT_EQ (midi.getNumEvents(), NoteHoldEngine::numKeys);

    processor.releaseResources();
    processor.prepareToPlay (48000, 512);

    const auto input = toBuffer (controllers);
    int eventsOut[2] {};

    for (auto& count : eventsOut)
    {
        midi.clear();
        midi.addEvents (input, 0, -1, 0);

        {
            RealtimeScope realtime (true);
            processor.processBlock (audio, midi);
        }

        count = midi.getNumEvents();
    }

    EXPECT_EQ (eventsOut[0], 2048);
    EXPECT_EQ (eventsOut[1], NoteHoldEngine::numKeys + 100 - 2048 + 100);

#if ! TARNEL_RTSAN
    EXPECT_EQ (takeAllocationCount(), 0);
#endif
}

#if TARNEL_RTSAN
TEST (RealtimeSanitizerDeathTest, CatchesMidiBufferGrowth)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    EXPECT_DEATH (
        {
            juce::MidiBuffer buffer;
            RealtimeScope realtime (true);

            for (int i = 0; i < 100; ++i)
                buffer.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), i);
        },
        "RealtimeSanitizer");
}
#else
TEST (AllocationCounter, SeesMidiBufferGrowth)
{
    juce::MidiBuffer buffer;

    {
        RealtimeScope realtime (true);

        for (int i = 0; i < 100; ++i)
            buffer.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), i);
    }

    EXPECT_GT (takeAllocationCount(), 0);
}
#endif
} // namespace
