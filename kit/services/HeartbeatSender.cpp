// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeartbeatSender.h"

#include "BoundedJson.h"
#include "PlatformInfo.h"
#include "WorkerExitGate.h"

namespace kelvor
{
namespace
{
const char* const heartbeatHeaders = "Accept: application/json\r\nContent-Type: application/json\r\n";

juce::String now()
{
    return juce::Time::getCurrentTime().toISO8601 (true);
}

juce::String today()
{
    return now().substring (0, 10);
}
} // namespace

// The thread keeps the client's name: the hosts' checks look for it among the threads left.
HeartbeatSender::HeartbeatSender (Config c, ConsentStore& store)
    : juce::Thread ("TelemetryClient"), config (std::move (c)), consent (store)
{
    WorkerExitGate::prepare();
}

HeartbeatSender::~HeartbeatSender()
{
    // run() reads config, consent and request, so the thread has to be done with them before these
    // members are destroyed.
    request.abortAndWaitFor (*this);
}

HeartbeatSender::Start HeartbeatSender::start()
{
    // A first failed start with no thread alive is tried once more. A failure while the last run's
    // thread is still alive is reported as leaving, so the caller can try again shortly.
    auto started = startThread();

    if (! started && ! isThreadRunning())
        started = startThread();

    if (! started && isThreadRunning())
        return Start::leaving;

    if (! started)
    {
        // Lets the claim taken by claim() go, so a later claim can succeed.
        running = false;
        return Start::failed;
    }

    return Start::started;
}

juce::String HeartbeatSender::getHostName() const
{
    // A provider, when set, wins over the default name. The result is trimmed, and an empty one
    // becomes "Unknown".
    auto name = (config.hostNameProvider ? config.hostNameProvider() : config.defaultHostName).trim();
    return name.isEmpty() ? juce::String ("Unknown") : name;
}

void HeartbeatSender::run()
{
    sendHeartbeat();
    // Cleared whatever the run returned, including an early exit, so the next claim() can succeed.
    running = false;
}

bool HeartbeatSender::sendHeartbeat()
{
    // The exchange consumes the flag, so the skip applies to one run only.
    if (! skipDelayNext.exchange (false))
    {
        // Woken at once when the owner stops the thread.
        const auto end = juce::Time::getMillisecondCounterHiRes() + config.initialDelayMs;

        for (;;)
        {
            if (threadShouldExit())
                return false;

            const auto remaining = end - juce::Time::getMillisecondCounterHiRes();

            if (remaining <= 0)
                break;

            // Waits out what is left, rechecking after every wake. A remaining 0.4 ms would
            // truncate to 0, so it is raised to 1.
            wait (juce::jmax (1, (int) remaining));
        }
    }

    // The framework's statics are used only between the waits, never while the process exits.
    juce::String date, key, body;

    {
        const WorkerExitGate::Scope notExiting;
        auto record = consent.load();

        if (! consent.isActive (record))
            return false;

        date = today();
        const auto hostName = getHostName();
        // Read only after the consent check, so a force set while consent is inactive stays
        // pending for a later run.
        const bool forced = forceNext.exchange (false);
        key = config.format + ":" + hostName;

        // The key is the format and host joined by ':'. It is sent only if the date stored under
        // that key differs from today, or if the run is forced.
        if (BoundedJson::stringOrEmpty (record.lastPingDatesByHost[juce::Identifier (key)]) == date && ! forced)
            return false;

        // The record is saved only when completeIdentity returns true.
        if (ConsentStore::completeIdentity (record))
            consent.save (record);

        if (threadShouldExit())
            return false;

        body = juce::JSON::toString (makeBody (record, hostName), false, 15);
    }

    const auto result = request.perform (juce::URL (config.heartbeatUrl).withPOSTData (body), true, heartbeatHeaders,
                                         config.requestTimeoutMs);

    // Only a 2xx status counts as sent. Otherwise the day is not recorded, so a later run tries
    // again.
    if (! result.connected || result.statusCode < 200 || result.statusCode > 299)
        return false;

    const WorkerExitGate::Scope notExiting;
    // Re-read after the request instead of reusing the earlier copy, so values saved while the
    // request was in flight are kept.
    auto latest = consent.load();
    latest.lastPingDate = date;

    // The stored map may be missing or not an object; a fresh one is made before the key is set.
    if (latest.lastPingDatesByHost.getDynamicObject() == nullptr)
        latest.lastPingDatesByHost = new juce::DynamicObject();

    latest.lastPingDatesByHost.getDynamicObject()->setProperty (juce::Identifier (key), date);
    consent.save (latest);
    return true;
}

juce::var HeartbeatSender::makeBody (const ConsentStore::Record& record, const juce::String& hostName) const
{
    auto* body = new juce::DynamicObject();
    // From here bodyVar holds the object, so the raw pointer stays valid for as long as bodyVar
    // lives.
    juce::var bodyVar (body);
    body->setProperty ("schema", 1);
    body->setProperty ("product", config.productId);
    body->setProperty ("version", config.version);
    body->setProperty ("install_id", record.installId);
    body->setProperty ("first_seen_at", record.firstSeenAtUtc);
    body->setProperty ("platform", PlatformInfo::getPlatformName());
    body->setProperty ("os_major_version",
                       PlatformInfo::getOsMajorVersion (juce::SystemStats::getOperatingSystemName()));
    body->setProperty ("arch", PlatformInfo::getArchitectureName());
    body->setProperty ("format", config.format);
    body->setProperty ("daw", hostName);
    body->setProperty ("consent_version", record.consentVersion);
    body->setProperty ("internal_build", config.internalBuild);
    body->setProperty ("event_type", "daily_heartbeat");
    body->setProperty ("event_at", now());
    return bodyVar;
}
} // namespace kelvor
