// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fixtures/Vst3BundleLoader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/**
    Tarnel as a host runs it: the built Tarnel.vst3 loaded through JUCE's VST3 hosting, and
    for comparison the processor built in this process, both fed 512-sample blocks at 48 kHz
    with no MIDI, sparse and dense traffic. The difference is what the VST3 layer costs, above
    all its conversion of events on the way in and out.

    Build and register on the message thread, after JUCE is initialised; it must outlive the
    benchmark run.
*/
class InsertBench
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    InsertBench();
    ~InsertBench();

    /** Registers the in-process benchmarks, and the VST3 ones if the bundle loaded. */
    void registerBenchmarks();

    /** Why the bundle could not be loaded (empty when it was). */
    const juce::String& getLoadError() const noexcept { return loadError; }

private:
    void registerFor (const char* name, juce::AudioProcessor& processor);

    Vst3BundleLoader loader;
    std::unique_ptr<juce::AudioPluginInstance> hosted;
    std::unique_ptr<juce::AudioProcessor> inProcess;
    juce::String loadError;

    JUCE_DECLARE_NON_COPYABLE (InsertBench)
};
