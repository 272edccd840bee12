// Cost of one 512-sample block through the note hold engine, against two baselines measured in
// the same run: the floor (copying the same events into a MidiBuffer, what a plain pass-through
// costs) and the literal reference algorithm of the tests. Prints the ratios at the end.

#include "NoteHoldEngine.h"
#include "fixtures/RealtimeTraffic.h"
#include "fixtures/ReferenceNoteHold.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace
{
struct Input
{
    std::vector<juce::MidiBuffer> blocks;
    int blockSize = 0;
};

Input makeInput (test::RealtimeTraffic (*traffic)())
{
    const auto t = traffic();
    Input input;
    input.blockSize = t.blockSize;

    for (const auto& block : t.blocks)
        input.blocks.push_back (test::toBuffer (block));

    return input;
}

constexpr size_t reservedBytes = 1 << 16;

// The host's refill of its buffer: a plain byte copy, the same in every benchmark.
void refill (juce::MidiBuffer& midi, const juce::MidiBuffer& source)
{
    midi.data.clearQuick();
    midi.data.addArray (source.data);
}

void floorCopy (benchmark::State& state, test::RealtimeTraffic (*traffic)())
{
    const auto input = makeInput (traffic);
    juce::MidiBuffer midi, out;
    midi.ensureSize (reservedBytes);
    out.ensureSize (reservedBytes);
    size_t block = 0;

    for (auto _ : state)
    {
        refill (midi, input.blocks[block++ % input.blocks.size()]);
        out.clear();

        for (const auto e : midi)
            out.addEvent (e.data, e.numBytes, e.samplePosition);

        benchmark::DoNotOptimize (out.data.getRawDataPointer());
    }
}

void referenceModel (benchmark::State& state, test::RealtimeTraffic (*traffic)())
{
    const auto input = makeInput (traffic);
    test::ReferenceNoteHold reference;
    reference.prepare (48000);
    juce::MidiBuffer midi;
    midi.ensureSize (reservedBytes);
    bool rearm = false;
    size_t block = 0;

    for (auto _ : state)
    {
        refill (midi, input.blocks[block++ % input.blocks.size()]);
        reference.processBlock (midi, input.blockSize, true, rearm);
        benchmark::DoNotOptimize (midi.data.getRawDataPointer());
    }
}

void engine (benchmark::State& state, test::RealtimeTraffic (*traffic)())
{
    const auto input = makeInput (traffic);
    NoteHoldEngine engine;
    engine.prepare (48000, input.blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (reservedBytes);
    size_t block = 0;

    for (auto _ : state)
    {
        refill (midi, input.blocks[block++ % input.blocks.size()]);
        engine.process (midi, input.blockSize, false);
        benchmark::DoNotOptimize (midi.data.getRawDataPointer());
    }
}

BENCHMARK_CAPTURE (floorCopy, sparse, test::sparseTraffic);
BENCHMARK_CAPTURE (referenceModel, sparse, test::sparseTraffic);
BENCHMARK_CAPTURE (engine, sparse, test::sparseTraffic);
BENCHMARK_CAPTURE (floorCopy, dense, test::denseTraffic);
BENCHMARK_CAPTURE (referenceModel, dense, test::denseTraffic);
BENCHMARK_CAPTURE (engine, dense, test::denseTraffic);

/** The console output, plus a table of ratios once every benchmark has run. */
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                nanosPerBlock[run.benchmark_name()] = run.real_accumulated_time * 1e9 / (double) run.iterations;
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();

        std::printf ("\n%-8s %12s %14s %12s %14s %18s\n", "traffic", "floor ns", "reference ns", "engine ns",
                     "engine/floor", "reference/engine");

        for (const char* traffic : { "sparse", "dense" })
        {
            const auto floorNs = nanosPerBlock[std::string ("floorCopy/") + traffic];
            const auto referenceNs = nanosPerBlock[std::string ("referenceModel/") + traffic];
            const auto engineNs = nanosPerBlock[std::string ("engine/") + traffic];

            if (floorNs > 0 && engineNs > 0)
                std::printf ("%-8s %12.0f %14.0f %12.0f %14.2f %18.1f\n", traffic, floorNs, referenceNs, engineNs,
                             engineNs / floorNs, referenceNs / engineNs);
        }
    }

private:
    std::map<std::string, double> nanosPerBlock;
};
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
