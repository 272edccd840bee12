// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/SettingsStore.h"
#include "services/UpdateChecker.h"
#include "fixtures/MakerServiceStandIn.h"
#include "support/SettingsWrites.h"
#include "support/MessagePump.h"
#include "support/SmallStack.h"
#include "support/ThreadTimes.h"
#include "support/Wine.h"

#include <gtest/gtest.h>

#include <algorithm>

using kelvor::UpdateChecker;
using Status = kelvor::UpdateChecker::UpdateStatus;
using test::MakerServiceStandIn;

namespace
{
const char* const folder = "KELVOR/UpdateTest";

// Records every status a listener sees on the message thread.
struct StatusRecorder : juce::ChangeListener
{
    // Registers on construction and unregisters in the destructor, so the recorder holds a
    // reference that must not outlive the checker; each test declares it after its checker so it
    // is destroyed first.
    explicit StatusRecorder (UpdateChecker& c) : checker (c) { checker.addChangeListener (this); }
    ~StatusRecorder() override { checker.removeChangeListener (this); }

    // Reads the status when the notification is delivered, not when it was sent, so the list holds
    // what a listener observed; changes that JUCE merges into one callback appear once.
    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        // Fails the test if any change notification reaches the listener off the message thread.
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        statuses.push_back (checker.getStatus());
    }

    UpdateChecker& checker;
    std::vector<Status> statuses;
};

class UpdateCheckerTest : public ::testing::Test
{
protected:
    // Deletes the settings folder before each test, so no cache from an earlier test or run makes
    // a checker skip its fetch.
    void SetUp() override { store.getSettingsFile().getParentDirectory().deleteRecursively(); }

    /** The "updates" section once the checkers' writes are made. */
    juce::var cached() const
    {
        // Checker writes are queued; waiting first makes the section read back reflect the check
        // that just finished.
        test::waitForSettingsWrites();
        return store.getSection ("updates");
    }

    UpdateChecker::Config makeConfig (const MakerServiceStandIn& service) const
    {
        return { "tarnel", "Tarnel", "1.3.4", service.getBaseUrl() + MakerServiceStandIn::feedPath, folder, 3000 };
    }

    // Only the latest version and download address vary per case; the release-notes address is
    // always the same.
    void serveFeed (MakerServiceStandIn& service, const juce::String& latest,
                    const juce::String& download = "https://kelvor.example/dl")
    {
        MakerServiceStandIn::Response response;
        response.body = juce::JSON::toString (
            juce::JSON::parse ("{\"latest_version\": \"" + latest + "\", \"download_url\": \"" + download
                               + "\", \"release_notes_url\": \"https://kelvor.example/notes\"}"));
        service.setResponse (MakerServiceStandIn::feedPath, response);
    }

    // Stores a cache as if a check ran `hoursAgo` hours ago; a negative value puts that check in
    // the future. The "cached" address and false flag let tests tell cached values from fetched
    // ones.
    void writeCache (const juce::String& latest, double hoursAgo)
    {
        auto* cache = new juce::DynamicObject();
        cache->setProperty ("last_checked_utc",
                            (juce::Time::getCurrentTime() - juce::RelativeTime::hours (hoursAgo)).toISO8601 (true));
        cache->setProperty ("latest_version", latest);
        cache->setProperty ("download_url", "https://kelvor.example/cached");
        cache->setProperty ("release_notes_url", "https://kelvor.example/notes");
        cache->setProperty ("update_available", false);
        // ASSERT_TRUE in a void helper returns only from the helper, so the calling test goes on
        // after a failed write.
        ASSERT_TRUE (store.setSection ("updates", juce::var (cache)));
    }

    // Runs one check and waits until the listener has heard its final status.
    static void check (UpdateChecker& checker, StatusRecorder& recorder)
    {
        // Listener callbacks arrive only while messages are pumped, so the wait below is what lets
        // the recorder hear anything.
        checker.start();
        ASSERT_TRUE (test::pumpMessagesUntil (
            [&]
            {
                // Both must have left checking: the recorded list can lag the live status, and the
                // live status can change before its notification is delivered.
                return ! recorder.statuses.empty() && recorder.statuses.back() != Status::checking
                       && checker.getStatus() != Status::checking;
            },
            10000));
        // Extra pumping delivers notifications still queued, so assertions on the recorded list
        // see all of them.
        test::pumpMessages (50);
    }

    MakerServiceStandIn server;
    kelvor::SettingsStore store { folder };
};
} // namespace

// The table expects a leading v or V to be ignored, missing trailing parts to count as zero, and
// surrounding spaces and leading zeros to be accepted; any malformed part gives 0, so it never
// signals an update.
TEST (VersionComparison, Table)
{
    const struct
    {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        { "1.3.4", "1.3.4", 0 },   { "1.3.10", "1.3.4", 1 },
        { "1.4", "1.3.4", 1 },     { "V2", "1.3.4", 1 },
        { "v2.0.0", "1.3.4", 1 },  { "2.0.0", "1.3.4", 1 },
        { "1.3.4.0", "1.3.4", 0 }, { "1.3", "1.3.0", 0 },
        { "1.2.99", "1.3.4", -1 }, { "1.4.0-rc1", "1.3.4", 0 },
        { "1..4", "1.3.4", 0 },    { ".1", "0.1", 0 },
        { "1.", "1", 0 },          { "", "1", 0 },
        { "v", "1", 0 },           { " 01.4 ", "1.3.4", 1 },
        { "1.3.4", "1.3.5", -1 },  { "1 .4", "1", 0 },
        { "+1", "0", 0 },          { "99999999999999999999", "1", 0 },
    };

    // The streamed text names the row that failed.
    for (auto& c : cases)
        EXPECT_EQ (c.expected, UpdateChecker::compareVersions (c.a, c.b)) << c.a << " vs " << c.b;
}

// Each row serves a feed, runs one full check with a new checker and compares both the live result
// and the "updates" cache.
TEST_F (UpdateCheckerTest, FeedDecidesTheStatusAndIsCached)
{
    const struct
    {
        const char* latest;
        const char* download;
        Status expected;
    } cases[] = {
        { "1.3.4", "https://kelvor.example/dl", Status::upToDate },
        { "1.3.10", "https://kelvor.example/dl", Status::updateAvailable },
        { "V2", "https://kelvor.example/dl", Status::updateAvailable },
        { "1.2.99", "https://kelvor.example/dl", Status::upToDate },
        { "1.4.0-rc1", "https://kelvor.example/dl", Status::upToDate },
        { "1.4", "", Status::upToDate },
        // Only an https address is ever offered for the browser to open.
        { "1.5", "http://kelvor.example/dl", Status::upToDate },
        { "1.5", "file:///C:/Windows/System32/calc.exe", Status::upToDate },
        { "1.5", "javascript:alert(1)", Status::upToDate },
        { "1.5", "https://", Status::upToDate },
    };

    // Rows share the settings folder; the cache one row leaves does not stop the next, since a
    // check against localhost ignores a fresh cache.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.latest);
        serveFeed (server, c.latest, c.download);
        UpdateChecker checker (makeConfig (server));
        StatusRecorder recorder (checker);
        check (checker, recorder);

        EXPECT_EQ (c.expected, checker.getStatus());
        // The feed's version is reported even when no update is offered, as for 1.4.0-rc1 or a
        // rejected address.
        EXPECT_EQ (juce::String (c.latest), checker.getLatestVersion());
        EXPECT_EQ (c.expected == Status::updateAvailable, checker.isUpdateAvailable());
        const auto offered = juce::String (c.download).startsWith ("https://kelvor.example/");
        EXPECT_EQ (offered ? juce::String (c.download) : juce::String(), checker.getDownloadUrl());

        const auto cache = cached();
        EXPECT_EQ (juce::String (c.latest), cache["latest_version"].toString());
        // The cached flag follows the decided status, so a rejected address caches false even for
        // a newer version.
        EXPECT_EQ (c.expected == Status::updateAvailable, (bool) cache["update_available"]);
        EXPECT_TRUE (cache["last_checked_utc"].toString().isNotEmpty());
    }

    // Only the first request is inspected; every row requested the same path.
    const auto request = server.getRequests (MakerServiceStandIn::feedPath).front();
    EXPECT_EQ (juce::String ("GET"), request.method);
    EXPECT_EQ (juce::String ("application/json"), request.headers["accept"]);
    EXPECT_TRUE (request.body.isEmpty());
}

TEST_F (UpdateCheckerTest, FailedCheckRestoresTheResultAndCachesNothing)
{
    MakerServiceStandIn::Response notJson;
    notJson.body = "<html>maintenance</html>";
    notJson.contentType = "text/html";
    MakerServiceStandIn::Response array;
    array.body = "[1, 2]";
    MakerServiceStandIn::Response dropped;
    dropped.dropConnection = true;
    // Nested past any stack, and an update offered inside a body larger than any feed is.
    MakerServiceStandIn::Response deep;
    // 9.9.9 would be an update if this body were accepted, so an idle outcome shows the whole body
    // was rejected.
    deep.body = "{\"latest_version\": \"9.9.9\", \"x\": " + test::nested ("[", "]", 100000) + "}";
    MakerServiceStandIn::Response huge;
    // The padding makes the body over a million characters; with 9.9.9 and an https address
    // otherwise valid, only the size can cause the rejection.
    huge.body = "{\"latest_version\": \"9.9.9\", \"download_url\": \"https://kelvor.example/dl\", \"pad\": \""
                + juce::String::repeatedString ("x", 1100000) + "\"}";

    for (auto& failure : { notJson, array, dropped, deep, huge })
    {
        server.setResponse (MakerServiceStandIn::feedPath, failure);
        UpdateChecker checker (makeConfig (server));
        StatusRecorder recorder (checker);
        check (checker, recorder);

        // The whole list is compared: exactly checking then idle, with no upToDate or
        // updateAvailable between.
        EXPECT_EQ ((std::vector<Status> { Status::checking, Status::idle }), recorder.statuses);
        EXPECT_TRUE (cached().isVoid());
    }

    // Nobody listening at all.
    auto config = makeConfig (server);
    {
        MakerServiceStandIn closed;
        config.feedUrl = closed.getBaseUrl() + MakerServiceStandIn::feedPath;
    }

    UpdateChecker checker (config);
    StatusRecorder recorder (checker);
    check (checker, recorder);
    EXPECT_EQ ((std::vector<Status> { Status::checking, Status::idle }), recorder.statuses);
    EXPECT_TRUE (cached().isVoid());
}

TEST_F (UpdateCheckerTest, CacheIsUsedForADayExceptOnALocalHost)
{
    // Another loopback address that the checker does not treat as a local test host.
    MakerServiceStandIn remote ("127.0.0.2");
    // 1.5 is newer than 1.3.4, so any fetch that happens turns the status to updateAvailable.
    serveFeed (remote, "1.5");

    // 23 hours is within a day, so the cache counts as fresh.
    writeCache ("1.3.4", 23.0);
    {
        UpdateChecker checker (makeConfig (remote));
        StatusRecorder recorder (checker);
        checker.start();
        // Pumped instead of check(), which would wait for a status change that never comes.
        test::pumpMessages (300);
        EXPECT_EQ (Status::idle, checker.getStatus());
        EXPECT_TRUE (recorder.statuses.empty());
        // Zero connections shows the cache alone decided the result.
        EXPECT_EQ (0, remote.getConnectionCount());
    }

    // A check time still to come (a clock once set wrong) is stale, not fresh for years.
    writeCache ("1.3.4", -24.0 * 365 * 5);
    {
        // The cached time lies about five years ahead; it is treated as stale, so this checker
        // fetches.
        UpdateChecker checker (makeConfig (remote));
        StatusRecorder recorder (checker);
        check (checker, recorder);
        EXPECT_EQ (Status::updateAvailable, checker.getStatus());
        EXPECT_EQ (1u, remote.getRequests (MakerServiceStandIn::feedPath).size());
        EXPECT_EQ (juce::String ("1.5"), cached()["latest_version"].toString());
    }

    // Restores the fresh cache that the previous block's fetch replaced with 1.5.
    writeCache ("1.3.4", 23.0);

    // The same fresh cache does not stop a check against localhost.
    {
        // server is on localhost, so it is fetched even though the cache is fresh.
        UpdateChecker checker (makeConfig (server));
        StatusRecorder recorder (checker);
        check (checker, recorder);
        EXPECT_EQ (1u, server.getRequests (MakerServiceStandIn::feedPath).size());
    }

    // A stale cache that knows of an update shows it at once and still checks. The service
    // never answers, so nothing but the cache can be what the checker shows.
    writeCache ("1.4", 25.0);
    {
        MakerServiceStandIn silent ("127.0.0.2");
        MakerServiceStandIn::Response hang;
        hang.hang = true;
        silent.setResponse (MakerServiceStandIn::feedPath, hang);

        UpdateChecker checker (makeConfig (silent));
        StatusRecorder recorder (checker);
        checker.start();
        // Read before any message is pumped, so start() itself applied the stale cache's update.
        EXPECT_EQ (Status::updateAvailable, checker.getStatus());
        EXPECT_EQ (juce::String ("https://kelvor.example/cached"), checker.getDownloadUrl());
        EXPECT_TRUE (silent.waitForRequests (MakerServiceStandIn::feedPath, 1, 5000));
        test::pumpMessages (50);

        // With an update already shown, the background fetch never announces checking.
        for (auto status : recorder.statuses)
            EXPECT_NE (Status::checking, status);
    }

    // The feed this process already fetched serves a later instance with a stale cache too.
    writeCache ("1.4", 25.0);
    {
        // remote's feed was already fetched in this process by the five-years-ahead block, so its
        // result is reused.
        UpdateChecker checker (makeConfig (remote));
        StatusRecorder recorder (checker);
        checker.start();
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return checker.getLatestVersion() == "1.5"; }, 5000));
        test::pumpMessages (50);

        for (auto status : recorder.statuses)
            EXPECT_NE (Status::checking, status);

        // Still one request: the one from the five-years-ahead block.
        EXPECT_EQ (1u, remote.getRequests (MakerServiceStandIn::feedPath).size());
        // The reused result is still written to the cache.
        EXPECT_EQ (juce::String ("1.5"), cached()["latest_version"].toString());
    }

    // A cache whose address was changed on disk to something other than https offers nothing.
    writeCache ("1.4", 1.0);
    // Replaces only download_url, leaving 1.4 and an hour-old timestamp, so the cache is fresh and
    // no fetch replaces it.
    ASSERT_TRUE (store.setValue ("updates", "download_url", "file:///C:/Windows/System32/calc.exe"));
    {
        UpdateChecker checker (makeConfig (remote));
        checker.start();
        // Checked straight after start(): a newer cached version with a rejected address offers
        // nothing.
        EXPECT_FALSE (checker.isUpdateAvailable());
        EXPECT_TRUE (checker.getDownloadUrl().isEmpty());
    }
}

// Dozens of instances in a project ask the maker's server once, and an offline machine does not
// try again at every instance after a failure.
TEST_F (UpdateCheckerTest, OneFetchServesEveryInstanceOfTheProcess)
{
    // Not localhost, so this host's failure is remembered for the rest of the process.
    MakerServiceStandIn failing ("127.0.0.2");
    MakerServiceStandIn::Response dropped;
    dropped.dropConnection = true;
    failing.setResponse (MakerServiceStandIn::feedPath, dropped);

    for (int attempt = 0; attempt < 3; ++attempt)
    {
        UpdateChecker checker (makeConfig (failing));
        StatusRecorder recorder (checker);
        check (checker, recorder);
        // A failure already known ends the check at once, often before the listener hears it
        // start: only where it ends is certain.
        EXPECT_EQ (Status::idle, recorder.statuses.back());
        EXPECT_TRUE (cached().isVoid());
    }

    // Three checkers, one connection: later attempts reuse the known failure.
    EXPECT_EQ (1, failing.getConnectionCount());

    MakerServiceStandIn remote ("127.0.0.2");
    MakerServiceStandIn::Response slow;
    slow.body = R"({"latest_version": "1.5", "download_url": "https://kelvor.example/dl"})";
    // The delay keeps the first fetch in flight while the remaining checkers start.
    slow.delayMs = 300;
    remote.setResponse (MakerServiceStandIn::feedPath, slow);

    std::vector<std::unique_ptr<UpdateChecker>> checkers;

    for (int i = 0; i < 16; ++i)
    {
        checkers.push_back (std::make_unique<UpdateChecker> (makeConfig (remote)));
        checkers.back()->start();
    }

    ASSERT_TRUE (test::pumpMessagesUntil (
        [&] { return std::all_of (checkers.begin(), checkers.end(), [] (auto& c) { return c->isUpdateAvailable(); }); },
        10000));

    // One request served all sixteen checkers.
    EXPECT_EQ (1u, remote.getRequests (MakerServiceStandIn::feedPath).size());
    checkers.clear();
}

TEST_F (UpdateCheckerTest, StartsOnceAndNeverWithoutAFeed)
{
    auto config = makeConfig (server);
    // With no feed URL, start() must make no request and leave the status idle.
    config.feedUrl = {};
    UpdateChecker idle (config);
    idle.start();
    test::pumpMessages (100);
    EXPECT_EQ (Status::idle, idle.getStatus());

    UpdateChecker checker (makeConfig (server));
    StatusRecorder recorder (checker);
    check (checker, recorder);
    // A second start() on a checker that already checked adds no request; getRequests() counts
    // every path.
    checker.start();
    test::pumpMessages (200);
    EXPECT_EQ (1u, server.getRequests().size());
}

TEST_F (UpdateCheckerTest, DestructionIsPromptWhileTheServiceHangs)
{
    // Skipped under Wine for the reason the constant gives.
    if (test::runningUnderWine())
        GTEST_SKIP() << test::wineKeepsHungRequests;

    MakerServiceStandIn::Response hang;
    hang.hang = true;
    server.setResponse (MakerServiceStandIn::feedPath, hang);

    auto config = makeConfig (server);
    // Ten seconds is longer than the three-second limit below, so a destructor that waited for the
    // request timeout would fail.
    config.requestTimeoutMs = 10000;
    auto checker = std::make_unique<UpdateChecker> (config);
    checker->start();
    // Makes sure the request is in flight before the checker is destroyed.
    ASSERT_TRUE (server.waitForRequests (MakerServiceStandIn::feedPath, 1, 5000));

    const auto destroying = test::ThreadTimes::of ([&] { checker.reset(); });
    // The limit is on blocked time; the total wall time is printed on failure.
    EXPECT_LT (destroying.blockedMs(), 3000.0) << destroying.wallMs << " ms in all";
}
