// SPDX-License-Identifier: GPL-3.0-or-later
#include "TelemetryClient.h"

#include "BoundedJson.h"
#include "SettingsStore.h"
#include "WorkerExitGate.h"

#include <mutex>

namespace kelvor
{
namespace
{
const juce::Identifier sectionName ("telemetry");
const char* const heartbeatHeaders = "Accept: application/json\r\nContent-Type: application/json\r\n";
constexpr int usageTimerIntervalMs = 500;
constexpr double usageSeconds = 5.0;
constexpr int startRetryMs = 5;

juce::String now()
{
    return juce::Time::getCurrentTime().toISO8601 (true);
}

juce::String today()
{
    return now().substring (0, 10);
}


juce::String makeInstallId()
{
    return juce::Uuid().toDashedString().toLowerCase();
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
    : juce::Thread ("TelemetryClient"),
      config (std::move (c)),
      ticker (std::make_shared<Ticker> (*this))
{
    WorkerExitGate::prepare();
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
    request.abortAndWaitFor (*this);
}

void TelemetryClient::startTimer (int intervalMs)
{
    ticker->startTimer (intervalMs);
}

void TelemetryClient::stopTimer()
{
    ticker->stopTimer();
}

juce::String TelemetryClient::getConsentDescription()
{
    return "Send anonymous system information (OS and major version, CPU, plugin format, DAW name) and one daily usage event.";
}

juce::String TelemetryClient::getOsMajorVersion (const juce::String& name)
{
    for (auto* prefix : { "Windows ", "Mac OSX ", "iOS " })
    {
        if (! name.startsWith (prefix))
            continue;

        const auto major = name.substring ((int) strlen (prefix)).upToFirstOccurrenceOf (".", false, false);

        if (major.isNotEmpty() && major.length() <= 4 && major.containsOnly ("0123456789") && ! major.startsWithChar ('0'))
            return major;
    }

    return "Unknown";
}

juce::String TelemetryClient::getPlatformName()
{
   #if JUCE_WINDOWS
    return "windows";
   #elif JUCE_MAC
    return "macos";
   #elif JUCE_LINUX
    return "linux";
   #else
    return "unknown";
   #endif
}

juce::String TelemetryClient::getArchitectureName()
{
   #if defined(__x86_64__) || defined(_M_X64)
    return "x64";
   #elif defined(__aarch64__) || defined(_M_ARM64)
    return "arm64";
   #elif defined(__i386__) || defined(_M_IX86)
    return "x86";
   #elif defined(__arm__) || defined(_M_ARM)
    return "arm";
   #else
    return "unknown";
   #endif
}

//==============================================================================
TelemetryClient::TelemetryState TelemetryClient::loadState() const
{
    TelemetryState state;

    if (config.settingsFolder.isEmpty())
        return state;

    // What this process is still writing comes before what the file holds.
    const SettingsStore store (config.settingsFolder);
    const auto pending = writer->getPendingSection (store, sectionName);
    const auto section = pending.has_value() ? *pending : store.getSection (sectionName);

    if (section.getDynamicObject() == nullptr)
        return state;

    state.installId = BoundedJson::stringOrEmpty (section["install_id"]);
    state.firstSeenAtUtc = BoundedJson::stringOrEmpty (section["first_seen_at_utc"]);
    state.telemetryEnabled = (bool) section["telemetry_enabled"];
    state.consentVersion = BoundedJson::stringOrEmpty (section["consent_version"]);
    state.welcomeVersion = BoundedJson::stringOrEmpty (section["welcome_version"]);
    state.lastPingDate = BoundedJson::stringOrEmpty (section["last_ping_date"]);
    state.lastPingDatesByHost = section["last_ping_dates_by_host"];
    return state;
}

bool TelemetryClient::saveState (const TelemetryState& state) const
{
    auto* record = new juce::DynamicObject();
    juce::var recordVar (record);
    record->setProperty ("schema", 1);
    record->setProperty ("install_id", state.installId);
    record->setProperty ("first_seen_at_utc", state.firstSeenAtUtc);
    record->setProperty ("telemetry_enabled", state.telemetryEnabled);
    record->setProperty ("consent_version", state.consentVersion);
    record->setProperty ("internal_build", config.internalBuild);
    record->setProperty ("welcome_version", state.welcomeVersion);
    record->setProperty ("last_ping_date", state.lastPingDate);
    record->setProperty ("last_ping_dates_by_host", state.lastPingDatesByHost);

    // Queued: neither the message thread nor this client's own thread ever waits for the file
    // or its lock. Readers find it queued at once, so the choice shows before it is written.
    writer->setSection (SettingsStore (config.settingsFolder), sectionName, recordVar);
    return true;
}

bool TelemetryClient::isActive (const TelemetryState& state) const
{
    return state.telemetryEnabled && (config.consentVersion.isEmpty() || state.consentVersion == config.consentVersion);
}

bool TelemetryClient::hasRequestSettings() const
{
    return config.productId.isNotEmpty() && config.version.isNotEmpty() && config.heartbeatUrl.isNotEmpty()
           && config.settingsFolder.isNotEmpty();
}

juce::String TelemetryClient::getHostName() const
{
    auto name = (config.hostNameProvider ? config.hostNameProvider() : config.defaultHostName).trim();
    return name.isEmpty() ? juce::String ("Unknown") : name;
}

//==============================================================================
void TelemetryClient::requestHeartbeat()
{
    if (! hasRequestSettings() || running.exchange (true))
        return;

    startRun();
}

void TelemetryClient::startRun()
{
    // A run that has just cleared its flag may still be leaving its thread, and then the thread
    // cannot start again yet. The message thread must not wait for it: the timer tries again
    // shortly instead.
    auto started = startThread();

    if (! started && ! isThreadRunning())
        started = startThread();

    if (! started && isThreadRunning())
    {
        startPending = true;
        startTimer (startRetryMs);
        return;
    }

    startPending = false;

    if (! started)
        running = false;

    if (usageThreshold.load() > 0)
        startTimer (usageTimerIntervalMs);
    else
        stopTimer();
}

void TelemetryClient::requestForcedHeartbeat()
{
    if (! hasRequestSettings())
        return;

    forceNext = true;
    requestHeartbeat();
}

bool TelemetryClient::setTelemetryEnabled (bool shouldBeEnabled)
{
    if (config.settingsFolder.isEmpty())
        return false;

    auto state = loadState();
    state.telemetryEnabled = shouldBeEnabled;

    if (config.consentVersion.isNotEmpty())
        state.consentVersion = config.consentVersion;

    if (shouldBeEnabled && state.installId.isEmpty())
    {
        state.installId = makeInstallId();
        state.firstSeenAtUtc = now();
    }

    return saveState (state);
}

bool TelemetryClient::isTelemetryEnabled() const
{
    return config.settingsFolder.isNotEmpty() && isActive (loadState());
}

bool TelemetryClient::shouldShowWelcome() const
{
    if (config.settingsFolder.isEmpty() || config.welcomeVersion.isEmpty())
        return false;

    return loadState().welcomeVersion != config.welcomeVersion;
}

void TelemetryClient::markWelcomeShown()
{
    if (config.settingsFolder.isEmpty() || config.welcomeVersion.isEmpty())
        return;

    auto state = loadState();
    state.welcomeVersion = config.welcomeVersion;
    saveState (state);
}

//==============================================================================
void TelemetryClient::setSampleRate (double sampleRate)
{
    const auto threshold = (juce::int64) (juce::jmax (0.0, sampleRate) * usageSeconds);
    usageThreshold = threshold;
    processedSamples = 0;
    usageReached = false;

    if (threshold > 0)
        startTimer (usageTimerIntervalMs);
}

void TelemetryClient::countProcessedSamples (int numSamples, bool hostIsPlaying) noexcept
{
    const auto threshold = usageThreshold.load (std::memory_order_relaxed);

    if (! hostIsPlaying || numSamples <= 0 || threshold < 1 || usageReached.load (std::memory_order_relaxed))
        return;

    const auto before = processedSamples.fetch_add (numSamples, std::memory_order_relaxed);

    if (before < threshold && before + numSamples >= threshold)
        usageReached = true;
}

void TelemetryClient::timerCallback()
{
    if (startPending)
        startRun();

    if (! usageReached.exchange (false))
        return;

    processedSamples = 0;

    const auto day = today().removeCharacters ("-").getLargeIntValue();
    auto previous = lastUsageDay.load();

    if (day == previous || ! lastUsageDay.compare_exchange_strong (previous, day))
        return;

    if (isActive (loadState()))
    {
        skipDelayNext = true;
        requestHeartbeat();
    }
}

//==============================================================================
void TelemetryClient::run()
{
    runHeartbeat();
    running = false;
}

bool TelemetryClient::runHeartbeat()
{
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

            wait (juce::jmax (1, (int) remaining));
        }
    }

    // The framework's statics are used only between the waits, never while the process exits.
    juce::String date, key, body;

    {
        const WorkerExitGate::Scope notExiting;
        auto state = loadState();

        if (! isActive (state))
            return false;

        date = today();
        const auto hostName = getHostName();
        const bool forced = forceNext.exchange (false);
        key = config.format + ":" + hostName;

        if (BoundedJson::stringOrEmpty (state.lastPingDatesByHost[juce::Identifier (key)]) == date && ! forced)
            return false;

        if (state.installId.isEmpty())
        {
            state.installId = makeInstallId();
            state.firstSeenAtUtc = now();
            saveState (state);
        }
        else if (state.firstSeenAtUtc.isEmpty())
        {
            state.firstSeenAtUtc = now();
            saveState (state);
        }

        if (threadShouldExit())
            return false;

        body = juce::JSON::toString (makeBody (state, hostName), false, 15);
    }

    const auto result = request.perform (juce::URL (config.heartbeatUrl).withPOSTData (body), true,
                                         heartbeatHeaders, config.requestTimeoutMs);

    if (! result.connected || result.statusCode < 200 || result.statusCode > 299)
        return false;

    const WorkerExitGate::Scope notExiting;
    auto latest = loadState();
    latest.lastPingDate = date;

    if (latest.lastPingDatesByHost.getDynamicObject() == nullptr)
        latest.lastPingDatesByHost = new juce::DynamicObject();

    latest.lastPingDatesByHost.getDynamicObject()->setProperty (juce::Identifier (key), date);
    saveState (latest);
    return true;
}

juce::var TelemetryClient::makeBody (const TelemetryState& state, const juce::String& hostName) const
{
    auto* body = new juce::DynamicObject();
    juce::var bodyVar (body);
    body->setProperty ("schema", 1);
    body->setProperty ("product", config.productId);
    body->setProperty ("version", config.version);
    body->setProperty ("install_id", state.installId);
    body->setProperty ("first_seen_at", state.firstSeenAtUtc);
    body->setProperty ("platform", getPlatformName());
    body->setProperty ("os_major_version", getOsMajorVersion (juce::SystemStats::getOperatingSystemName()));
    body->setProperty ("arch", getArchitectureName());
    body->setProperty ("format", config.format);
    body->setProperty ("daw", hostName);
    body->setProperty ("consent_version", state.consentVersion);
    body->setProperty ("internal_build", config.internalBuild);
    body->setProperty ("event_type", "daily_heartbeat");
    body->setProperty ("event_at", now());
    return bodyVar;
}
} // namespace kelvor
