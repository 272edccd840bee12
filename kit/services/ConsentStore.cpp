// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConsentStore.h"

#include "SettingKey.h"
#include "SettingsStore.h"

namespace kelvor
{
namespace
{
// The key of this store's object among the settings file's sections.
const juce::Identifier sectionName ("telemetry");

namespace Keys
{
// Written on every save, but load never reads it back.
constexpr SettingKey<int> schema { "schema" };
constexpr SettingKey<juce::String> installId { "install_id" };
constexpr SettingKey<juce::String> firstSeenAtUtc { "first_seen_at_utc" };
constexpr SettingKey<bool> telemetryEnabled { "telemetry_enabled" };
constexpr SettingKey<juce::String> consentVersion { "consent_version" };
constexpr SettingKey<bool> internalBuild { "internal_build" };
constexpr SettingKey<juce::String> welcomeVersion { "welcome_version" };
constexpr SettingKey<juce::String> lastPingDate { "last_ping_date" };
constexpr SettingKey<juce::var> lastPingDatesByHost { "last_ping_dates_by_host" };
} // namespace Keys

// The value stored under Keys::schema by every save.
constexpr int schemaVersion = 1;
} // namespace

ConsentStore::ConsentStore (Config c) : config (std::move (c)) {}

juce::String ConsentStore::getConsentDescription()
{
    return "Send anonymous system information (OS and major version, CPU, plugin format, DAW name) and one daily usage "
           "event.";
}

ConsentStore::Record ConsentStore::load() const
{
    Record record;

    // With nowhere to read from, the caller gets a default record, so telemetry reads as off.
    if (config.settingsFolder.isEmpty())
        return record;

    // What this process is still writing comes before what the file holds.
    const SettingsStore store (config.settingsFolder);
    const auto pending = writer->getPendingSection (store, sectionName);
    const auto section = pending.has_value() ? *pending : store.getSection (sectionName);

    // A missing section, or one that is not an object, also gives the default record.
    if (section.getDynamicObject() == nullptr)
        return record;

    record.installId = readSetting (section, Keys::installId);
    record.firstSeenAtUtc = readSetting (section, Keys::firstSeenAtUtc);
    record.telemetryEnabled = readSetting (section, Keys::telemetryEnabled);
    record.consentVersion = readSetting (section, Keys::consentVersion);
    record.welcomeVersion = readSetting (section, Keys::welcomeVersion);
    record.lastPingDate = readSetting (section, Keys::lastPingDate);
    record.lastPingDatesByHost = readSetting (section, Keys::lastPingDatesByHost);
    return record;
}

void ConsentStore::save (const Record& record) const
{
    auto* object = new juce::DynamicObject();
    // The var holds the reference-counted object, which the writer is handed after the fields
    // below are filled.
    juce::var objectVar (object);
    writeSetting (*object, Keys::schema, schemaVersion);
    writeSetting (*object, Keys::installId, record.installId);
    writeSetting (*object, Keys::firstSeenAtUtc, record.firstSeenAtUtc);
    writeSetting (*object, Keys::telemetryEnabled, record.telemetryEnabled);
    writeSetting (*object, Keys::consentVersion, record.consentVersion);
    // Comes from the config rather than the record, and load does not read it back.
    writeSetting (*object, Keys::internalBuild, config.internalBuild);
    writeSetting (*object, Keys::welcomeVersion, record.welcomeVersion);
    writeSetting (*object, Keys::lastPingDate, record.lastPingDate);
    writeSetting (*object, Keys::lastPingDatesByHost, record.lastPingDatesByHost);

    // Queued: neither the message thread nor a service thread ever waits for the file or its
    // lock. Readers find it queued at once, so the choice shows before it is written.
    writer->setSection (SettingsStore (config.settingsFolder), sectionName, objectVar);
}

bool ConsentStore::isActive (const Record& record) const
{
    // With a config version of "2" and a stored version of "1", consent is inactive until
    // setTelemetryEnabled stores "2" again.
    return record.telemetryEnabled
           && (config.consentVersion.isEmpty() || record.consentVersion == config.consentVersion);
}

bool ConsentStore::completeIdentity (Record& record)
{
    // Read once, so a new ID and its first-seen time carry the same moment.
    const auto now = juce::Time::getCurrentTime().toISO8601 (true);

    if (record.installId.isEmpty())
    {
        // A new ID always restarts the first-seen time. An existing ID that lacks only the time
        // keeps its ID.
        record.installId = juce::Uuid().toDashedString().toLowerCase();
        record.firstSeenAtUtc = now;
        return true;
    }

    if (record.firstSeenAtUtc.isEmpty())
    {
        record.firstSeenAtUtc = now;
        return true;
    }

    return false;
}

bool ConsentStore::setTelemetryEnabled (bool shouldBeEnabled)
{
    if (config.settingsFolder.isEmpty())
        return false;

    // Load, change and save: because load sees queued writes, back-to-back calls build on one
    // another rather than on the older file.
    auto record = load();
    record.telemetryEnabled = shouldBeEnabled;

    if (config.consentVersion.isNotEmpty())
        record.consentVersion = config.consentVersion;

    // An ID is made only when enabling, so turning telemetry off never creates one.
    if (shouldBeEnabled && record.installId.isEmpty())
        completeIdentity (record);

    save (record);
    return true;
}

bool ConsentStore::isTelemetryEnabled() const
{
    return config.settingsFolder.isNotEmpty() && isActive (load());
}

bool ConsentStore::shouldShowWelcome() const
{
    if (config.settingsFolder.isEmpty() || config.welcomeVersion.isEmpty())
        return false;

    // A record with no welcome version differs from any non-empty config version, so a fresh
    // install shows the dialog.
    return load().welcomeVersion != config.welcomeVersion;
}

void ConsentStore::markWelcomeShown()
{
    if (config.settingsFolder.isEmpty() || config.welcomeVersion.isEmpty())
        return;

    auto record = load();
    record.welcomeVersion = config.welcomeVersion;
    save (record);
}
} // namespace kelvor
