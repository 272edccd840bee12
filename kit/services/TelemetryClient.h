// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ConsentStore.h"
#include "HeartbeatSender.h"
#include "PlaybackUsage.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace kelvor
{
/**
    Sends the anonymous usage heartbeat, only with the user's consent and at most once a day
    per plug-in format and host unless forced.

    Ties together the consent store, the playback usage the audio thread feeds and the
    heartbeat sender: a message-thread timer turns a day's playback into one heartbeat, and
    starts a run again when the last one's thread was still leaving.
*/
class TelemetryClient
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

    explicit TelemetryClient (Config config);
    ~TelemetryClient();

    /** Arms the playback counter; call from prepareToPlay. */
    void setSampleRate (double sampleRate);

    /** Audio thread: counts samples played. Lock-free and allocation-free. */
    void countProcessedSamples (int numSamples, bool hostIsPlaying) noexcept
    {
        usage.countProcessedSamples (numSamples, hostIsPlaying);
    }

    void requestHeartbeat();
    void requestForcedHeartbeat();

    /** The consent and welcome record; see ConsentStore. */
    ConsentStore& getConsent() noexcept { return consent; }

    bool setTelemetryEnabled (bool shouldBeEnabled) { return consent.setTelemetryEnabled (shouldBeEnabled); }
    bool isTelemetryEnabled() const { return consent.isTelemetryEnabled(); }
    bool shouldShowWelcome() const { return consent.shouldShowWelcome(); }
    void markWelcomeShown() { consent.markWelcomeShown(); }

    /** True while a heartbeat run is under way. */
    bool isRunning() const noexcept { return sender.isRunning(); }

    const Config config;

private:
    // The message-thread timer of the usage counter. A host may destroy the client on a thread
    // of its own while the message thread is inside the timer's callback (LV2's cleanup):
    // the callback reaches the client only under the ticker's lock, and the ticker itself is
    // let go on the message thread, where no callback of it can be under way.
    class Ticker;

    void timerCallback();
    void startTimer (int intervalMs);
    void stopTimer();
    void startRun();
    bool hasRequestSettings() const;

    ConsentStore consent;
    PlaybackUsage usage;
    HeartbeatSender sender;
    std::atomic<bool> startPending { false };
    std::shared_ptr<Ticker> ticker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TelemetryClient)
};
} // namespace kelvor
