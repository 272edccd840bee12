// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of one 512-sample block through the note hold engine, against floors measured in the
// same run: the raw copy of the block's bytes (the host's refill of its buffer, which every
// benchmark here pays first), the linear floor (one pass over the events appending each to a
// reserved buffer, what any plug-in that reads and rewrites every event pays) and the literal
// reference algorithm of the tests. RatioReporter prints the ratios at the end.

#include "BenchTraffic.h"
#include "NoteHoldEngine.h"
#include "fixtures/ReferenceNoteHold.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

namespace
{
using Traffic = test::RealtimeTraffic (*)();

// MidiBuffer's record layout (sample position, size, then the message's bytes) appended at the
// end: what addEvent writes for an event that is not earlier than the last one, without its
// search for the insertion point from the front. The engine appends its output the same way, so
// the ratio of the two is the cost of the hold logic alone.
void appendRecord (juce::MidiBuffer& midi, const juce::uint8* bytes, int numBytes, int position) noexcept
{
    constexpr auto headerBytes = (int) (sizeof (int32_t) + sizeof (uint16_t));
    auto& storage = midi.data;
    const auto start = storage.size();
    storage.insertMultiple (start, 0, headerBytes + numBytes);

    auto* record = storage.getRawDataPointer() + start;
    juce::writeUnaligned<int32_t> (record, position);
    juce::writeUnaligned<uint16_t> (record + sizeof (int32_t), (uint16_t) numBytes);
    std::memcpy (record + headerBytes, bytes, (size_t) numBytes);
}

void rawCopy (benchmark::State& state, Traffic traffic)
{
    BenchTraffic input (traffic());
    juce::MidiBuffer midi;
    BenchTraffic::reserve (midi);

    for (auto _ : state)
    {
        input.refillNext (midi);
        benchmark::DoNotOptimize (midi.data.getRawDataPointer());
        benchmark::ClobberMemory();
    }
}

void linearFloor (benchmark::State& state, Traffic traffic)
{
    BenchTraffic input (traffic());
    juce::MidiBuffer midi, out;
    BenchTraffic::reserve (midi);
    BenchTraffic::reserve (out);

    for (auto _ : state)
    {
        input.refillNext (midi);
        out.data.clearQuick();

        for (const auto e : midi)
            appendRecord (out, e.data, e.numBytes, e.samplePosition);

        // Handed back the way the engine hands its output over.
        midi.swapWith (out);
        benchmark::DoNotOptimize (midi.data.getRawDataPointer());
        benchmark::ClobberMemory();
    }
}

void referenceModel (benchmark::State& state, Traffic traffic)
{
    BenchTraffic input (traffic());
    test::ReferenceNoteHold reference;
    reference.prepare (48000);
    juce::MidiBuffer midi;
    BenchTraffic::reserve (midi);
    bool rearm = false;

    for (auto _ : state)
    {
        input.refillNext (midi);
        reference.processBlock (midi, input.getBlockSize(), true, rearm);
        benchmark::DoNotOptimize (midi.data.getRawDataPointer());
        benchmark::ClobberMemory();
    }
}

void engine (benchmark::State& state, Traffic traffic)
{
    BenchTraffic input (traffic());
    NoteHoldEngine engine;
    engine.prepare (48000, input.getBlockSize());
    juce::MidiBuffer midi;
    BenchTraffic::reserve (midi);

    for (auto _ : state)
    {
        input.refillNext (midi);
        engine.process (midi, input.getBlockSize(), false);
        benchmark::DoNotOptimize (midi.data.getRawDataPointer());
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK_CAPTURE (rawCopy, sparse, test::sparseTraffic);
BENCHMARK_CAPTURE (linearFloor, sparse, test::sparseTraffic);
BENCHMARK_CAPTURE (referenceModel, sparse, test::sparseTraffic);
BENCHMARK_CAPTURE (engine, sparse, test::sparseTraffic);
BENCHMARK_CAPTURE (rawCopy, dense, test::denseTraffic);
BENCHMARK_CAPTURE (linearFloor, dense, test::denseTraffic);
BENCHMARK_CAPTURE (referenceModel, dense, test::denseTraffic);
BENCHMARK_CAPTURE (engine, dense, test::denseTraffic);
