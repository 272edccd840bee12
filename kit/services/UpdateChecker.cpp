// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateChecker.h"

#include "BoundedJson.h"
#include "SettingsStore.h"
#include "SharedFeedFetch.h"
#include "WorkerExitGate.h"

namespace kelvor
{
namespace
{
// Settings section holding the cached check; loadCachedResult reads it and run writes it through
// the shared writer.
const juce::Identifier sectionName ("updates");
const char* const feedHeaders = "Accept: application/json\r\n";
// A check newer than this keeps start from fetching. For example, a check 23 hours old is used as
// it is, while one 25 hours old leads to a fetch.
constexpr double cacheHours = 24.0;

// The feed's addresses are opened in the user's browser: only an https address with a host is
// taken; anything else (another scheme, a local file) counts as no address at all.
juce::String secureAddressOrEmpty (const juce::var& value)
{
    const auto text = BoundedJson::stringOrEmpty (value).trim();
    const juce::URL url (text);

    if (! text.startsWithIgnoreCase ("https://") || url.getDomain().isEmpty())
        return {};

    return text;
}

bool isLocalHost (const juce::String& feedUrl)
{
    // A feed on this machine skips both the cache (in start) and the once-per-process fetch (in
    // run), so each instance asks it every time.
    const auto host = juce::URL (feedUrl).getDomain().toLowerCase();
    return host == "localhost" || host == "127.0.0.1" || host == "::1";
}
} // namespace

UpdateChecker::UpdateChecker (Config c) : juce::Thread ("UpdateChecker"), config (std::move (c))
{
    // Registered before the worker thread can start, so the Scope that run takes is guarded by the
    // exit handler.
    WorkerExitGate::prepare();
}

UpdateChecker::~UpdateChecker()
{
    request.abortAndWaitFor (*this);
}

//==============================================================================
UpdateChecker::Result UpdateChecker::getResult() const
{
    // The worker writes the result and other threads read it, so each read copies the whole Result
    // under the lock.
    const juce::SpinLock::ScopedLockType scope (resultLock);
    return result;
}

void UpdateChecker::setResult (const Result& newResult)
{
    {
        const juce::SpinLock::ScopedLockType scope (resultLock);
        result = newResult;
    }

    // Sent after the lock is released; the broadcaster delivers it to listeners on the message
    // thread.
    sendChangeMessage();
}

bool UpdateChecker::isUpdateAvailable() const
{
    return getStatus() == UpdateStatus::updateAvailable;
}
UpdateChecker::UpdateStatus UpdateChecker::getStatus() const
{
    return getResult().status;
}
juce::String UpdateChecker::getLatestVersion() const
{
    return getResult().latestVersion;
}
juce::String UpdateChecker::getDownloadUrl() const
{
    return getResult().downloadUrl;
}
juce::String UpdateChecker::getReleaseNotesUrl() const
{
    return getResult().releaseNotesUrl;
}

//==============================================================================
bool UpdateChecker::parseVersion (const juce::String& text, std::vector<juce::int64>& numbers)
{
    // Cleared first, so a false return always leaves the vector empty.
    numbers.clear();
    auto trimmed = text.trim();

    if (trimmed.startsWithChar ('v') || trimmed.startsWithChar ('V'))
        trimmed = trimmed.substring (1);

    if (trimmed.isEmpty())
        return false;

    // Every dot starts a piece, so doubled, leading and trailing dots give empty pieces.
    juce::StringArray pieces;

    // Splits on every dot. For example, "1..2" gives "1", "" and "2", and "1.2." gives "1", "2"
    // and "", which the next loop rejects because of the empty piece.
    for (int start = 0;;)
    {
        const int dot = trimmed.indexOfChar (start, '.');
        pieces.add (trimmed.substring (start, dot < 0 ? trimmed.length() : dot));

        if (dot < 0)
            break;

        start = dot + 1;
    }

    for (auto& piece : pieces)
    {
        // More digits than fit would wrap; such a piece is not a version number.
        if (piece.isEmpty() || piece.length() > 18 || ! piece.containsOnly ("0123456789"))
        {
            numbers.clear();
            return false;
        }

        numbers.push_back (piece.getLargeIntValue());
    }

    return true;
}

int UpdateChecker::compareVersions (const juce::String& a, const juce::String& b)
{
    std::vector<juce::int64> first, second;

    // An unparsable side makes the versions equal, so a malformed feed version never counts as
    // newer.
    if (! parseVersion (a, first) || ! parseVersion (b, second))
        return 0;

    // Missing pieces count as zero and pieces compare as numbers. For example, "1.2" equals
    // "1.2.0", and "1.10" is newer than "1.9".
    for (size_t i = 0; i < juce::jmax (first.size(), second.size()); ++i)
    {
        const auto x = i < first.size() ? first[i] : 0;
        const auto y = i < second.size() ? second[i] : 0;

        if (x != y)
            return x > y ? 1 : -1;
    }

    return 0;
}

UpdateChecker::Result UpdateChecker::parseFeed (const juce::String& body, const juce::String& currentVersion)
{
    const auto feed = BoundedJson::parse (body);

    // A body that is not a JSON object gives the default Result with status idle, which run treats
    // as a failed fetch.
    if (feed.getDynamicObject() == nullptr)
        return {};

    Result fetched;
    fetched.latestVersion = BoundedJson::stringOrEmpty (feed["latest_version"]);
    fetched.downloadUrl = secureAddressOrEmpty (feed["download_url"]);
    fetched.releaseNotesUrl = secureAddressOrEmpty (feed["release_notes_url"]);
    // An update counts only when the feed's version is strictly newer and it has a usable https
    // download address; a newer version without one is reported as upToDate.
    fetched.status = compareVersions (fetched.latestVersion, currentVersion) >= 1 && fetched.downloadUrl.isNotEmpty()
                         ? UpdateStatus::updateAvailable
                         : UpdateStatus::upToDate;
    return fetched;
}

//==============================================================================
void UpdateChecker::start()
{
    // Only the first call gets past this point, even when the checks below then return early;
    // later calls do nothing.
    if (started.exchange (true))
        return;

    if (config.feedUrl.isEmpty() || config.currentVersion.isEmpty())
        return;

    // A fresh cache ends the work here without starting the thread. A stale cache may still have
    // set updateAvailable before returning false.
    if (! isLocalHost (config.feedUrl) && loadCachedResult())
        return;

    auto current = getResult();

    // An updateAvailable already taken from a stale cache stays visible during the fetch instead
    // of being replaced by checking.
    if (current.status != UpdateStatus::updateAvailable)
    {
        current.status = UpdateStatus::checking;
        setResult (current);
    }

    startThread();
}

bool UpdateChecker::loadCachedResult()
{
    const SettingsStore store (config.settingsFolder);
    const auto pending = writer->getPendingSection (store, sectionName);
    // A write queued by this process but not yet on disk takes precedence over the file, so the
    // newest result is the one read.
    const auto cache = pending.has_value() ? *pending : store.getSection (sectionName);

    if (cache.getDynamicObject() == nullptr)
        return false;

    Result cached;
    cached.latestVersion = BoundedJson::stringOrEmpty (cache["latest_version"]);
    cached.downloadUrl = secureAddressOrEmpty (cache["download_url"]);
    cached.releaseNotesUrl = secureAddressOrEmpty (cache["release_notes_url"]);
    const auto checkedAt = BoundedJson::stringOrEmpty (cache["last_checked_utc"]);

    if (compareVersions (cached.latestVersion, config.currentVersion) == 1 && cached.downloadUrl.isNotEmpty())
    {
        cached.status = UpdateStatus::updateAvailable;
        // This is set even when the cache turns out to be stale, so the known update is shown
        // while a new fetch runs.
        setResult (cached);
    }

    const auto checked = juce::Time::fromISO8601 (checkedAt);

    // A check time at or before the epoch counts as no cache, so a fetch follows.
    if (checked.toMilliseconds() <= 0)
        return false;

    // A check time still to come was written by a clock that was wrong (or on another machine):
    // trusting it would keep the check off until that date.
    const auto hours = (double) (juce::Time::getCurrentTime() - checked).inMilliseconds() / 1000.0 / 3600.0;
    // For example, a check 30 hours ago gives false, and so does one 2 hours in the future
    // (negative hours); both lead to a fetch.
    return hours >= 0.0 && hours < cacheHours;
}

void UpdateChecker::run()
{
    // This is what the result falls back to if the fetch fails. Status checking goes back to idle,
    // while updateAvailable from the cache is kept.
    auto fallback = getResult();

    if (fallback.status == UpdateStatus::checking)
        fallback.status = UpdateStatus::idle;

    // A local test server is asked by every instance; the maker's server once per process.
    AbortableRequest::Result response;

    if (isLocalHost (config.feedUrl))
    {
        // A local feed gets a request of this instance's own, which the destructor can abort.
        response = request.perform (juce::URL (config.feedUrl), false, feedHeaders, config.requestTimeoutMs);
    }
    else if (const auto shared = SharedFeedFetch::fetch (config.feedUrl, feedHeaders, config.requestTimeoutMs, *this))
    {
        response = *shared;
    }

    // From here on the framework's statics are used: not while the process exits.
    const WorkerExitGate::Scope notExiting;

    // Checked after taking the scope, so a checker being destroyed publishes nothing.
    if (threadShouldExit())
        return;

    const auto fetched = response.connected ? parseFeed (response.body, config.currentVersion) : Result();

    // A failed fetch or an unreadable body restores the fallback and writes no cache, so the next
    // start fetches again.
    if (fetched.status == UpdateStatus::idle)
    {
        setResult (fallback);
        return;
    }

    setResult (fetched);

    auto* cache = new juce::DynamicObject();
    // The var takes ownership of the object through its reference count, so no explicit delete is
    // needed.
    juce::var cacheVar (cache);
    cache->setProperty ("last_checked_utc", juce::Time::getCurrentTime().toISO8601 (true));
    cache->setProperty ("latest_version", fetched.latestVersion);
    cache->setProperty ("download_url", fetched.downloadUrl);
    cache->setProperty ("release_notes_url", fetched.releaseNotesUrl);
    // Stored for readers of the file; loadCachedResult does not read it but works the status out
    // again from the versions.
    cache->setProperty ("update_available", fetched.status == UpdateStatus::updateAvailable);
    // Queued, so that stopping the checker never waits for the file.
    writer->setSection (SettingsStore (config.settingsFolder), sectionName, cacheVar);
}
} // namespace kelvor
