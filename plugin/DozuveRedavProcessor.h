#pragma once

#include "NoteHoldEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/**
    One Tarnel instance: the "enabled" parameter, the note hold engine and the saved state.

    The audio thread touches only the engine, the parameter's atomic value and the Re-arm flag.
*/
class DozuveRedavProcessor : public juce::AudioProcessor
{
public:
    DozuveRedavProcessor();
    ~DozuveRedavProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override;
    double getTailLengthSeconds() const override { return 0.0; }

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    //==============================================================================
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    const NoteHoldEngine& getEngine() const noexcept { return engine; }

    //==============================================================================
    // Members in construction order; the editor reaches them through its processor reference.
    juce::AudioProcessorValueTreeState parameters;

private:
    std::atomic<float>* enabledValue = nullptr;
    NoteHoldEngine engine;

public:
    /** Set by the editor's "Re-arm Notes" button; the next enabled block releases every held
        note and clears it. */
    std::atomic<bool> rearmRequested { false };

private:
    static BusesProperties makeBusesProperties();
    static juce::AudioProcessorValueTreeState::ParameterLayout makeParameterLayout();

    bool isEnabled() const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DozuveRedavProcessor)
};
