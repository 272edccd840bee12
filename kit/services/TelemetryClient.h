// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AbortableRequest.h"
#include "SettingsWriter.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace kelvor
{
/**
    Sends the anonymous usage heartbeat, only with the user's consent and at most once a day
    per plug-in format and host unless forced.

    Each heartbeat runs on a short-lived thread; the audio thread only feeds a lock-free
    playback counter that a message-thread timer turns into one request per day of playback.
    Destroying the client aborts a request in flight, so teardown never waits for the network.
*/
class TelemetryClient : private juce::Thread
{
public:
    struct Config
    {
        juce::String productId;
        juce::String productName;
        juce::String version;
        juce::String heartbeatUrl;
        juce::String settingsFolder;
        juce::String format;
        juce::String defaultHostName = "Unknown";
        std::function<juce::String()> hostNameProvider;
        juce::String consentVersion; // empty: any stored consent will do
        juce::String welcomeVersion; // empty: the welcome dialog never shows
        bool internalBuild = false;
        int initialDelayMs = 15000;
        int requestTimeoutMs = 10000;
    };

    /** The persisted record, section "telemetry" of the settings file. */
    struct TelemetryState
    {
        juce::String installId, firstSeenAtUtc;
        bool telemetryEnabled = false;
        juce::String consentVersion, welcomeVersion, lastPingDate;
        juce::var lastPingDatesByHost;
    };

    explicit TelemetryClient (Config config);
    ~TelemetryClient() override;

    /** Arms the playback counter; call from prepareToPlay. */
    void setSampleRate (double sampleRate);

    /** Audio thread: counts samples played. Lock-free and allocation-free. */
    void countProcessedSamples (int numSamples, bool hostIsPlaying) noexcept;

    void requestHeartbeat();
    void requestForcedHeartbeat();

    /** Queues the user's choice with the current consent version; it shows at once (the reads
        here see what is queued). False when there is nowhere to store it. */
    bool setTelemetryEnabled (bool shouldBeEnabled);
    bool isTelemetryEnabled() const;
    bool shouldShowWelcome() const;
    void markWelcomeShown();

    static juce::String getConsentDescription();

    /** The major version from an operating-system name such as "Windows 11", or "Unknown". */
    static juce::String getOsMajorVersion (const juce::String& operatingSystemName);

    /** The machine the module was built for, as the heartbeat reports it. */
    static juce::String getPlatformName();
    static juce::String getArchitectureName();

    /** True while a heartbeat run is under way. */
    bool isRunning() const noexcept { return running.load(); }

    const Config config;

private:
    // The message-thread timer of the usage counter. A host may destroy the client on a thread
    // of its own while the message thread is inside the timer's callback (LV2's cleanup):
    // the callback reaches the client only under the ticker's lock, and the ticker itself is
    // let go on the message thread, where no callback of it can be under way.
    class Ticker;

    void run() override;
    void timerCallback();
    void startTimer (int intervalMs);
    void stopTimer();
    void startRun();

    TelemetryState loadState() const;
    bool saveState (const TelemetryState& state) const;
    bool isActive (const TelemetryState& state) const;
    bool hasRequestSettings() const;
    juce::String getHostName() const;
    juce::var makeBody (const TelemetryState& state, const juce::String& hostName) const;
    bool runHeartbeat();

    std::atomic<bool> running { false };
    std::atomic<bool> startPending { false };
    std::atomic<bool> forceNext { false };
    std::atomic<bool> skipDelayNext { false };
    std::atomic<juce::int64> processedSamples { 0 };
    std::atomic<juce::int64> usageThreshold { 0 };
    std::atomic<bool> usageReached { false };
    std::atomic<juce::int64> lastUsageDay { -1 };

    // This process's settings writes go through one writer, so that a stopping service
    // thread never waits for the file.
    juce::SharedResourcePointer<SettingsWriter> writer;
    std::shared_ptr<Ticker> ticker;
    AbortableRequest request;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TelemetryClient)
};
} // namespace kelvor
