// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NoteHoldEngine.h"
#include "services/TelemetryClient.h"
#include "services/HostNameFinder.h"
#include "services/UpdateChecker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/**
    One Tarnel instance: the "enabled" parameter, the note hold engine, the saved state and the
    instance's kit services (update check, telemetry and the host context that names the host).

    The audio thread touches only the engine, the parameter's atomic value, the Re-arm flag and
    the telemetry client's lock-free playback counter.
*/
class TarnelProcessor : public juce::AudioProcessor, public juce::VST3ClientExtensions
{
public:
    /** Talks to the maker's service at the address set when the module was built. */
    TarnelProcessor();

    /** Talks to the maker's service at another base address, such as a local stand-in. */
    explicit TarnelProcessor (const juce::String& serviceBaseUrl);

    ~TarnelProcessor() override;

    /** The telemetry "format" name of a wrapper type. */
    static juce::String getFormatName (WrapperType type);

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

    /** The wrapper finds the processor's VST3 extensions by casting it; the host's interface
        goes on to the host context, which learns the host's name for telemetry. */
    void setIHostApplication (Steinberg::FUnknown* host) override { hostNameFinder.setIHostApplication (host); }

    const NoteHoldEngine& getEngine() const noexcept { return engine; }

    /** The maker's service (API and pages) this instance talks to. */
    const juce::String& getServiceBaseUrl() const noexcept { return serviceBaseUrl; }

    juce::AudioProcessorValueTreeState& getParameterState() noexcept { return parameters; }
    kelvor::UpdateChecker& getUpdateChecker() noexcept { return updateChecker; }
    kelvor::TelemetryClient& getTelemetry() noexcept { return telemetry; }

    /** Asks the next enabled block to release every held note ("Re-arm Notes"). Any thread. */
    void requestRearm() noexcept { rearmRequested.store (true); }

    /** Whether a Re-arm waits for the next enabled block. */
    bool isRearmPending() const noexcept { return rearmRequested.load(); }

private:
    static BusesProperties makeBusesProperties();
    static juce::AudioProcessorValueTreeState::ParameterLayout makeParameterLayout();
    static kelvor::UpdateChecker::Config makeUpdateConfig (const juce::String& baseUrl);
    kelvor::TelemetryClient::Config makeTelemetryConfig (const juce::String& baseUrl);

    bool isEnabled() const noexcept;
    bool isHostPlaying() const noexcept;

    // In construction order.
    const juce::String serviceBaseUrl;
    juce::AudioProcessorValueTreeState parameters;
    kelvor::UpdateChecker updateChecker;
    kelvor::HostNameFinder hostNameFinder;
    kelvor::TelemetryClient telemetry;

    // Set by the editor's "Re-arm Notes" button, exchanged back by the audio thread.
    std::atomic<bool> rearmRequested { false };

    NoteHoldEngine engine;
    std::atomic<float>* enabledValue = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnelProcessor)
};
