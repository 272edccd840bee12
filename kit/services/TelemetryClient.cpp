// SPDX-License-Identifier: GPL-3.0-or-later
#include "TelemetryClient.h"

#include <mutex>

namespace kelvor
{
namespace
{
constexpr int usageTimerIntervalMs = 500;
constexpr int startRetryMs = 5;

ConsentStore::Config makeConsentConfig (const TelemetryClient::Config& config)
{
    return { config.settingsFolder, config.consentVersion, config.welcomeVersion, config.internalBuild };
}

HeartbeatSender::Config makeSenderConfig (const TelemetryClient::Config& config)
{
    HeartbeatSender::Config sender;
    sender.productId = config.productId;
    sender.version = config.version;
    sender.heartbeatUrl = config.heartbeatUrl;
    sender.format = config.format;
    sender.defaultHostName = config.defaultHostName;
    sender.hostNameProvider = config.hostNameProvider;
    sender.internalBuild = config.internalBuild;
    sender.initialDelayMs = config.initialDelayMs;
    sender.requestTimeoutMs = config.requestTimeoutMs;
    return sender;
}

juce::int64 today()
{
    return juce::Time::getCurrentTime().toISO8601 (true).substring (0, 10).removeCharacters ("-").getLargeIntValue();
}
} // namespace

class TelemetryClient::Ticker : public juce::Timer
{
public:
    explicit Ticker (TelemetryClient& c) : client (&c) {}

    void timerCallback() override
    {
        const std::lock_guard<std::mutex> scope (clientLock);

        if (client != nullptr)
            client->timerCallback();
    }

    /** Waits for a callback under way (a short one: it reads a file, never waits for a lock
        or the network); later ones do nothing. */
    void detach()
    {
        const std::lock_guard<std::mutex> scope (clientLock);
        client = nullptr;
    }

private:
    std::mutex clientLock;
    TelemetryClient* client;
};

TelemetryClient::TelemetryClient (Config c)
    : config (std::move (c)),
      consent (makeConsentConfig (config)),
      sender (makeSenderConfig (config), consent),
      ticker (std::make_shared<Ticker> (*this))
{
}

TelemetryClient::~TelemetryClient()
{
    ticker->detach();
    ticker->stopTimer();

    // The framework may have picked the timer for a callback just before it was stopped.
    if (auto* messages = juce::MessageManager::getInstanceWithoutCreating();
        messages != nullptr && ! messages->isThisTheMessageThread())
        juce::MessageManager::callAsync ([lastHold = std::move (ticker)] {});

    ticker.reset();
    // The sender, destroyed next, aborts a request in flight and waits for its thread.
}

void TelemetryClient::startTimer (int intervalMs)
{
    ticker->startTimer (intervalMs);
}

void TelemetryClient::stopTimer()
{
    ticker->stopTimer();
}

bool TelemetryClient::hasRequestSettings() const
{
    return config.productId.isNotEmpty() && config.version.isNotEmpty() && config.heartbeatUrl.isNotEmpty()
           && config.settingsFolder.isNotEmpty();
}

void TelemetryClient::requestHeartbeat()
{
    if (! hasRequestSettings() || ! sender.claim())
        return;

    startRun();
}

void TelemetryClient::startRun()
{
    // A run that has just ended may still be leaving its thread, and then the thread cannot
    // start again yet. The message thread must not wait for it: the timer tries again shortly.
    if (sender.start() == HeartbeatSender::Start::leaving)
    {
        startPending = true;
        startTimer (startRetryMs);
        return;
    }

    startPending = false;

    if (usage.isArmed())
        startTimer (usageTimerIntervalMs);
    else
        stopTimer();
}

void TelemetryClient::requestForcedHeartbeat()
{
    if (! hasRequestSettings())
        return;

    sender.forceNextRun();
    requestHeartbeat();
}

void TelemetryClient::setSampleRate (double sampleRate)
{
    if (usage.setSampleRate (sampleRate))
        startTimer (usageTimerIntervalMs);
}

void TelemetryClient::timerCallback()
{
    if (startPending)
        startRun();

    if (usage.takeUsageOfNewDay (today()) && consent.isActive (consent.load()))
    {
        sender.skipDelayOfNextRun();
        requestHeartbeat();
    }
}
} // namespace kelvor
