// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AbortableRequest.h"
#include "ConsentStore.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace kelvor
{
/**
    One heartbeat run on a short-lived thread of its own: waits the initial delay, asks the
    consent store, sends the day's heartbeat for this format and host unless already sent (or
    forced), and records the day.

    The message thread claims and starts a run; destroying the sender aborts a request in flight,
    so teardown never waits for the network.
*/
class HeartbeatSender : private juce::Thread
{
public:
    struct Config
    {
        juce::String productId;
        juce::String version;
        juce::String heartbeatUrl;
        juce::String format;
        juce::String defaultHostName = "Unknown";
        std::function<juce::String()> hostNameProvider;
        bool internalBuild = false;
        int initialDelayMs = 15000;
        int requestTimeoutMs = 10000;
    };

    HeartbeatSender (Config config, ConsentStore& consent);
    ~HeartbeatSender() override;

    /** Marks a run as under way; false when one already is. */
    bool claim() noexcept { return ! running.exchange (true); }

    enum class Start
    {
        started,
        leaving, // the last run is still leaving its thread: try again shortly
        failed
    };

    /** Starts the claimed run without waiting for the last one's thread; a failed start lets
        the claim go. */
    Start start();

    /** The next run sends even when this format and host were counted today. */
    void forceNextRun() noexcept { forceNext = true; }

    /** The next run skips the initial delay. */
    void skipDelayOfNextRun() noexcept { skipDelayNext = true; }

    bool isRunning() const noexcept { return running.load(); }

private:
    void run() override;
    bool sendHeartbeat();
    juce::String getHostName() const;
    juce::var makeBody (const ConsentStore::Record& record, const juce::String& hostName) const;

    const Config config;
    ConsentStore& consent;
    std::atomic<bool> running { false };
    std::atomic<bool> forceNext { false };
    std::atomic<bool> skipDelayNext { false };
    AbortableRequest request;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeartbeatSender)
};
} // namespace kelvor
