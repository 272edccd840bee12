// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelvor
{
/**
    Learns the VST3 host's own name for the telemetry "daw" value.

    The wrapper hands over the host's application interface, possibly from any thread; the
    name is sanitised at once and kept under a lock.
*/
class HostNameFinder : public juce::VST3ClientExtensions
{
public:
    HostNameFinder() = default;

    void setIHostApplication (Steinberg::FUnknown* host) override;

    /** The sanitised name, or empty when the host gave none worth keeping. */
    juce::String getHostName() const;

    /** Keeps a safe subset of a host-reported name; empty when the name is unusable. */
    static juce::String sanitiseHostName (const juce::String& rawName);

private:
    juce::CriticalSection lock;
    juce::String hostName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostNameFinder)
};
} // namespace kelvor
