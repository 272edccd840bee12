// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SettingsWriter.h"

#include <juce_core/juce_core.h>

namespace kelvor
{
/**
    The user's telemetry consent and the welcome dialog's record: section "telemetry" of the
    settings file, read and written through typed keys.

    Any thread. Writes are queued on the process's one SettingsWriter, so no caller waits for
    the file or its lock; reads see what is queued before what the file holds, so a choice
    shows at once.
*/
class ConsentStore
{
public:
    struct Config
    {
        juce::String settingsFolder; // empty: nothing is stored and telemetry stays off
        juce::String consentVersion; // empty: any stored consent will do
        juce::String welcomeVersion; // empty: the welcome dialog never shows
        bool internalBuild = false;
    };

    /** The persisted record. */
    struct Record
    {
        juce::String installId, firstSeenAtUtc;
        bool telemetryEnabled = false;
        juce::String consentVersion, welcomeVersion, lastPingDate;
        juce::var lastPingDatesByHost;
    };

    explicit ConsentStore (Config config);

    /** The sentence the user consents to, shown wherever the choice is offered. */
    static juce::String getConsentDescription();

    /** Queues the user's choice with the current consent version. False when there is nowhere
        to store it. */
    bool setTelemetryEnabled (bool shouldBeEnabled);
    bool isTelemetryEnabled() const;
    bool shouldShowWelcome() const;
    void markWelcomeShown();

    Record load() const;
    void save (const Record& record) const;

    /** True when the record's consent is given and of the current consent version. */
    bool isActive (const Record& record) const;

    /** Gives the record an install ID and first-seen time when it has none; true when it
        changed. */
    static bool completeIdentity (Record& record);

    const Config config;

private:
    // This process's settings writes go through one writer, so that a stopping service
    // thread never waits for the file.
    juce::SharedResourcePointer<SettingsWriter> writer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConsentStore)
};
} // namespace kelvor
