// SPDX-License-Identifier: GPL-3.0-or-later
#include "InsertBench.h"

#include "BenchTraffic.h"
#include "TarnelProcessor.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
// The in-process processor is built as the VST3 wrapper builds it (a stereo output to clear
// every block), so the two measure the same work apart from the VST3 layer.
std::unique_ptr<juce::AudioProcessor> makeProcessorAsInVst3()
{
    using juce::AudioProcessor;
    // Both the global wrapper type and the type of the next new plug-in are set, so the
    // processor's constructor sees the VST3 wrapper; both are reset right after, so processors
    // built later in this process are not marked VST3.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = AudioProcessor::wrapperType_VST3;
    AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_VST3);

    auto processor = std::make_unique<TarnelProcessor>();

    juce::PluginHostType::jucePlugInClientCurrentWrapperType = AudioProcessor::wrapperType_Undefined;
    AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_Undefined);
    return processor;
}

void prepare (juce::AudioProcessor& processor)
{
    // Buses are enabled before prepareToPlay, so the output channel count read in processBlocks
    // covers every bus.
    processor.enableAllBuses();
    processor.setRateAndBufferSizeDetails (InsertBench::sampleRate, InsertBench::blockSize);
    processor.prepareToPlay (InsertBench::sampleRate, InsertBench::blockSize);
}

// input comes by value, so each benchmark run starts at its traffic's first block; the audio
// buffer has one channel per output, at least one, one block long, and is not cleared between
// blocks.
void processBlocks (benchmark::State& state, juce::AudioProcessor& processor, BenchTraffic input)
{
    const auto channels = juce::jmax (1, processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> audio (channels, input.getBlockSize());
    juce::MidiBuffer midi;
    BenchTraffic::reserve (midi);

    for (auto _ : state)
    {
        input.refillNext (midi);
        processor.processBlock (audio, midi);
        benchmark::DoNotOptimize (midi.data.getRawDataPointer());
        benchmark::ClobberMemory();
    }
}
} // namespace

InsertBench::InsertBench() : loader (Vst3BundleLoader::builtBundle())
{
    // On failure hosted stays null and loadError says why; the in-process processor is built
    // either way.
    hosted = loader.createInstance (sampleRate, blockSize, loadError);

    if (hosted != nullptr)
        prepare (*hosted);

    inProcess = makeProcessorAsInVst3();
    prepare (*inProcess);
}

InsertBench::~InsertBench()
{
    // The cast gives the initializer list a single element type; only hosted can be null here.
    for (auto* processor : { static_cast<juce::AudioProcessor*> (hosted.get()), inProcess.get() })
        if (processor != nullptr)
            processor->releaseResources();
}

void InsertBench::registerBenchmarks()
{
    registerFor ("insertProcessor", *inProcess);

    if (hosted != nullptr)
        registerFor ("insertVst3", *hosted);
}

void InsertBench::registerFor (const char* name, juce::AudioProcessor& processor)
{
    const auto add = [name, &processor] (const char* traffic, auto makeInput)
    {
        // The lambda holds processor by reference, so InsertBench must outlive the run; makeInput
        // runs once per benchmark run, outside the timed loop.
        benchmark::RegisterBenchmark ((std::string (name) + "/" + traffic).c_str(),
                                      [&processor, makeInput] (benchmark::State& state)
                                      { processBlocks (state, processor, makeInput()); });
    };

    // Names such as insertProcessor/dense are the ones RatioReporter looks up.
    add ("empty", [] { return BenchTraffic::silence (blockSize); });
    add ("sparse", [] { return BenchTraffic (test::sparseTraffic()); });
    add ("dense", [] { return BenchTraffic (test::denseTraffic()); });
}
