// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AbortableRequest.h"
#include "SettingsWriter.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <vector>

namespace kelvor
{
/**
    Finds out once per instance whether a newer release exists: from a result cached for 24
    hours in the settings file, or from the maker's update feed, fetched once for the whole
    process however many instances ask (`SharedFeedFetch`).

    Listeners hear about every change of the result on the message thread. Destroying the
    checker never waits for the network.
*/
class UpdateChecker : public juce::ChangeBroadcaster, private juce::Thread
{
public:
    struct Config
    {
        juce::String productId;
        juce::String productName;
        juce::String currentVersion;
        juce::String feedUrl;
        juce::String settingsFolder;
        int requestTimeoutMs = 10000;
    };

    enum class UpdateStatus
    {
        idle = 0,
        checking = 1,
        upToDate = 2,
        updateAvailable = 3
    };

    explicit UpdateChecker (Config config);
    ~UpdateChecker() override;

    /** Uses the cache or starts the fetch; effective once per object. */
    void start();

    bool isUpdateAvailable() const;
    UpdateStatus getStatus() const;
    juce::String getLatestVersion() const;
    juce::String getDownloadUrl() const;
    juce::String getReleaseNotesUrl() const;

    /** What the feed announces. */
    struct Result
    {
        UpdateStatus status = UpdateStatus::idle;
        juce::String latestVersion, downloadUrl, releaseNotesUrl;
    };

    /** Reads a feed body: upToDate or updateAvailable, or idle when the body is no feed. */
    static Result parseFeed (const juce::String& body, const juce::String& currentVersion);

    /** Digits separated by dots, with an optional leading v or V; false when unparsable. */
    static bool parseVersion (const juce::String& text, std::vector<juce::int64>& numbers);

    /** 1 when a is newer, -1 when b is, 0 when equal or either is unparsable. */
    static int compareVersions (const juce::String& a, const juce::String& b);

    const Config config;

private:
    void run() override;
    bool loadCachedResult();
    Result getResult() const;
    void setResult (const Result& result);

    mutable juce::SpinLock resultLock;
    Result result;
    std::atomic<bool> started { false };
    // This process's settings writes go through one writer, so that a stopping service
    // thread never waits for the file.
    juce::SharedResourcePointer<SettingsWriter> writer;
    AbortableRequest request;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateChecker)
};
} // namespace kelvor
