// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/SettingsStore.h"
#include "services/PlatformInfo.h"
#include "services/TelemetryClient.h"
#include "services/HostNameFinder.h"
#include "fixtures/MakerServiceStandIn.h"
#include "support/SettingsWrites.h"
#include "support/MessagePump.h"
#include "support/ThreadTimes.h"
#include "support/Wine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#if ! JUCE_WINDOWS
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using kelvor::TelemetryClient;
using test::MakerServiceStandIn;

namespace
{
// Settings subfolder shared by the fixture's store and every client config, so the test reads back
// the same record the client writes.
const char* const folder = "KELVOR/TelemetryTest";

juce::String today()
{
    // The first ten characters of the ISO 8601 form are the year-month-day part, the form the
    // stored ping dates and the event_at prefix are compared against.
    return juce::Time::getCurrentTime().toISO8601 (true).substring (0, 10);
}

class TelemetryClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Pending writes are waited for before the wipe, so a write still in flight from an
        // earlier test cannot bring the file back after deletion.
        test::waitForSettingsWrites();
        // Deleting the whole folder gives each test a store with no telemetry section.
        store.getSettingsFile().getParentDirectory().deleteRecursively();
    }

    TelemetryClient::Config makeConfig (int initialDelayMs = 0)
    {
        TelemetryClient::Config config;
        config.productId = "tarnel";
        config.productName = "Tarnel";
        config.version = "1.3.4";
        config.heartbeatUrl = server.getBaseUrl() + MakerServiceStandIn::heartbeatPath;
        config.settingsFolder = folder;
        config.format = "vst3";
        config.consentVersion = "2026-07-10";
        config.welcomeVersion = "2026-08-26";
        // The lambda captures this, so a test can change hostName between runs and the client sees
        // the new value on its next heartbeat.
        config.hostNameProvider = [this] { return hostName; };
        // Defaults to zero so requested heartbeats start without waiting; tests that pass 60000
        // rely on that delay never ending during the test.
        config.initialDelayMs = initialDelayMs;
        config.requestTimeoutMs = 3000;
        return config;
    }

    // Starts one run and waits for it to end.
    static void heartbeat (TelemetryClient& client, bool forced = false)
    {
        forced ? client.requestForcedHeartbeat() : client.requestHeartbeat();
        // Messages are pumped while waiting so work the client posts to the message thread can
        // finish; the test fails if the run is still going after ten seconds.
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ! client.isRunning(); }, 10000));
    }

    // Counts only requests on the heartbeat path.
    size_t posted() const { return server.getRequests (MakerServiceStandIn::heartbeatPath).size(); }
    juce::var record() const
    {
        // Waiting for writes first makes the read see what the client last stored.
        test::waitForSettingsWrites();
        return store.getSection ("telemetry");
    }

    MakerServiceStandIn server;
    kelvor::SettingsStore store { folder };
    // Changed by the tests to vary the host part of the per-host ping key.
    juce::String hostName = "HostA";
};
} // namespace

TEST_F (TelemetryClientTest, NothingIsSentWithoutCurrentConsent)
{
    // Each case is a telemetry record under which nothing may be sent, including one whose flag is
    // the text "no" rather than a boolean.
    const struct
    {
        const char* name;
        juce::String record;
    } cases[] = {
        { "no record", {} },
        { "switched off", R"({"telemetry_enabled": false, "consent_version": "2026-07-10", "install_id": "a"})" },
        { "older consent", R"({"telemetry_enabled": true, "consent_version": "2025-01-01", "install_id": "a"})" },
        { "enabled as text", R"({"telemetry_enabled": "no", "consent_version": "2026-07-10"})" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test::waitForSettingsWrites();
        // Each case starts from an empty folder so no case's record leaks into the next.
        store.getSettingsFile().getParentDirectory().deleteRecursively();

        // The "no record" case writes nothing, so the client starts with no telemetry section at
        // all.
        if (c.record.isNotEmpty())
            ASSERT_TRUE (store.setSection ("telemetry", juce::JSON::parse (c.record)));

        TelemetryClient client (makeConfig());
        EXPECT_FALSE (client.isTelemetryEnabled());
        heartbeat (client);
        // Even a forced heartbeat must not send without current consent.
        heartbeat (client, true);

        client.setSampleRate (1000.0);
        // 6000 samples at 1000 Hz is six seconds of playback, past the five-second usage trigger,
        // so that path is also given its chance to send.
        client.countProcessedSamples (6000, true);
        // Gives any usage-triggered send time to start before the wait for it to end.
        test::pumpMessages (700);
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ! client.isRunning(); }, 5000));
    }

    // Connections rather than requests are counted, so no connection at all may have been opened
    // across the four cases.
    EXPECT_EQ (0, server.getConnectionCount());
}

TEST_F (TelemetryClientTest, HeartbeatCarriesTheExactBodyAndHeaders)
{
    TelemetryClient client (makeConfig());
    // Enabling writes the record whose identifier and first-seen time are compared with the body
    // below.
    client.setTelemetryEnabled (true);
    ASSERT_TRUE (client.isTelemetryEnabled());
    heartbeat (client);

    const auto requests = server.getRequests (MakerServiceStandIn::heartbeatPath);
    ASSERT_EQ (1u, requests.size());
    const auto& request = requests.front();

    EXPECT_EQ (juce::String ("POST"), request.method);
    EXPECT_EQ (juce::String ("application/json"), request.headers["accept"]);
    EXPECT_EQ (juce::String ("application/json"), request.headers["content-type"]);

    // The parsed headers keep one value per name, so a second Content-Type shows only here.
    juce::StringArray contentTypes;
    for (const auto& line : juce::StringArray::fromLines (request.rawHeaders))
        if (line.startsWithIgnoreCase ("content-type:"))
            contentTypes.add (line.toLowerCase());

    // Exactly one Content-Type line must appear in the raw headers.
    EXPECT_EQ (juce::String ("content-type: application/json"), contentTypes.joinIntoString (" | "))
        << request.rawHeaders;
    // A newline in the body shows the JSON was written in its formatted, multi-line form.
    EXPECT_TRUE (request.body.containsChar ('\n')) << "formatted over several lines";

    const auto body = juce::JSON::parse (request.body);
    auto* object = body.getDynamicObject();
    ASSERT_NE (nullptr, object);

    juce::StringArray keys;
    for (auto& property : object->getProperties())
        keys.add (property.name.toString());

    // Parsed JSON objects keep their properties in document order, so this checks the order the
    // client writes the keys as well as the set.
    EXPECT_EQ (juce::StringArray ({ "schema", "product", "version", "install_id", "first_seen_at", "platform",
                                    "os_major_version", "arch", "format", "daw", "consent_version", "internal_build",
                                    "event_type", "event_at" }),
               keys)
        << keys.joinIntoString (",");

    const auto stored = record();
    EXPECT_TRUE (body["schema"].isInt());
    EXPECT_EQ (1, (int) body["schema"]);
    EXPECT_EQ (juce::String ("tarnel"), body["product"].toString());
    EXPECT_EQ (juce::String ("1.3.4"), body["version"].toString());
    EXPECT_EQ (stored["install_id"].toString(), body["install_id"].toString());
    // The stored key carries a _utc suffix while the body key does not; both must hold the same
    // value.
    EXPECT_EQ (stored["first_seen_at_utc"].toString(), body["first_seen_at"].toString());
    EXPECT_TRUE (body["os_major_version"].isString());
    EXPECT_EQ (juce::String ("vst3"), body["format"].toString());
    EXPECT_EQ (juce::String ("HostA"), body["daw"].toString());
    EXPECT_EQ (juce::String ("2026-07-10"), body["consent_version"].toString());
    EXPECT_TRUE (body["internal_build"].isBool());
    EXPECT_FALSE ((bool) body["internal_build"]);
    EXPECT_EQ (juce::String ("daily_heartbeat"), body["event_type"].toString());
    // Only the date prefix is checked, so the time of day does not matter.
    EXPECT_TRUE (body["event_at"].toString().startsWith (today()));

#if JUCE_WINDOWS && defined(__x86_64__)
    EXPECT_EQ (juce::String ("windows"), body["platform"].toString());
    EXPECT_EQ (juce::String ("x64"), body["arch"].toString());
#elif JUCE_LINUX && defined(__x86_64__)
    // The machine the module was built for, not the product's usual one.
    EXPECT_EQ (juce::String ("linux"), body["platform"].toString());
    EXPECT_EQ (juce::String ("x64"), body["arch"].toString());
#endif

    const auto id = stored["install_id"].toString();
    // 36 characters is the 8-4-4-4-12 hex layout with four hyphens.
    EXPECT_EQ (36, id.length());
    EXPECT_TRUE (id.containsOnly ("0123456789abcdef-"));
    // Index 14 is the first digit of the third group (8 + 1 + 4 + 1), which holds the identifier's
    // version.
    EXPECT_EQ ('4', id[14]) << "version-4 identifier";
}

TEST_F (TelemetryClientTest, OncePerDayPerFormatAndHostUnlessForced)
{
    TelemetryClient client (makeConfig());
    client.setTelemetryEnabled (true);
    // Captured now to show the identifier survives every send below.
    const auto id = record()["install_id"].toString();

    heartbeat (client);
    // A second request on the same day, format and host must post nothing.
    heartbeat (client);
    EXPECT_EQ (1u, posted());
    EXPECT_EQ (today(), record()["last_ping_date"].toString());
    // The per-host key is the format and host joined by a colon.
    EXPECT_EQ (today(), record()["last_ping_dates_by_host"]["vst3:HostA"].toString());

    // A forced heartbeat ignores the daily limit.
    heartbeat (client, true);
    EXPECT_EQ (2u, posted());

    hostName = "  HostB  ";
    // The padded name is trimmed, as the stored key is "vst3:HostB"; a new host gets its own daily
    // send.
    heartbeat (client);
    EXPECT_EQ (3u, posted());
    heartbeat (client);
    EXPECT_EQ (3u, posted());

    const auto byHost = record()["last_ping_dates_by_host"];
    // One entry each for HostA and HostB.
    EXPECT_EQ (2, byHost.getDynamicObject()->getProperties().size());
    EXPECT_EQ (today(), byHost["vst3:HostB"].toString());
    EXPECT_EQ (id, record()["install_id"].toString());

    // A blank host name counts as "Unknown".
    hostName = "   ";
    heartbeat (client);
    // getRequests without a path returns every request; back() is the one just sent.
    EXPECT_EQ (juce::String ("Unknown"), juce::JSON::parse (server.getRequests().back().body)["daw"].toString());
}

TEST_F (TelemetryClientTest, FailedPostStoresNothingAndALaterRequestRetries)
{
    MakerServiceStandIn::Response serverError;
    serverError.status = 500;
    MakerServiceStandIn::Response dropped;
    dropped.dropConnection = true;
    MakerServiceStandIn::Response notFound;
    notFound.status = 404;

    // A fresh client for each failure kind; each must leave no ping date behind.
    for (auto& failure : { serverError, dropped, notFound })
    {
        server.setResponse (MakerServiceStandIn::heartbeatPath, failure);
        TelemetryClient client (makeConfig());
        client.setTelemetryEnabled (true);
        heartbeat (client);

        EXPECT_TRUE (record()["last_ping_date"].toString().isEmpty());
        // With no date stored, the daily limit cannot block the next attempt.
        EXPECT_TRUE (record()["last_ping_dates_by_host"].isVoid());
    }

    const auto attempts = posted();
    // Each failure still reached the server once, the dropped connection included.
    EXPECT_EQ (3u, attempts);

    // A default Response is the case the test expects to count as success.
    server.setResponse (MakerServiceStandIn::heartbeatPath, MakerServiceStandIn::Response {});
    // No setTelemetryEnabled here: the consent stored by the earlier clients is read back from
    // settings.
    TelemetryClient client (makeConfig());
    heartbeat (client);
    EXPECT_EQ (attempts + 1, posted());
    EXPECT_EQ (today(), record()["last_ping_date"].toString());
}

TEST_F (TelemetryClientTest, UnreachableServiceStoresNothing)
{
    auto config = makeConfig();
    {
        MakerServiceStandIn closed;
        config.heartbeatUrl = closed.getBaseUrl() + MakerServiceStandIn::heartbeatPath;
    }

    TelemetryClient client (config);
    client.setTelemetryEnabled (true);
    heartbeat (client);
    EXPECT_TRUE (record()["last_ping_date"].toString().isEmpty());
}

TEST_F (TelemetryClientTest, IdentifierIsMadeOnceAndKept)
{
    TelemetryClient client (makeConfig());
    // A fresh install has no welcome record yet.
    EXPECT_TRUE (client.shouldShowWelcome());

    client.setTelemetryEnabled (true);
    const auto id = record()["install_id"].toString();
    const auto firstSeen = record()["first_seen_at_utc"].toString();
    EXPECT_FALSE (id.isEmpty());
    EXPECT_TRUE (firstSeen.startsWith (today()));

    client.setTelemetryEnabled (false);
    EXPECT_FALSE (client.isTelemetryEnabled());
    // Switching off and on again must reuse the stored identifier and first-seen time, not make
    // new ones.
    client.setTelemetryEnabled (true);
    EXPECT_EQ (id, record()["install_id"].toString());
    EXPECT_EQ (firstSeen, record()["first_seen_at_utc"].toString());

    client.markWelcomeShown();
    EXPECT_FALSE (client.shouldShowWelcome());

    // Saved keys in their written order.
    juce::StringArray keys;
    const auto saved = record();
    for (auto& property : saved.getDynamicObject()->getProperties())
        keys.add (property.name.toString());

    // The expected list holds both ping keys though this test sends no heartbeat.
    EXPECT_EQ (juce::StringArray ({ "schema", "install_id", "first_seen_at_utc", "telemetry_enabled", "consent_version",
                                    "internal_build", "welcome_version", "last_ping_date", "last_ping_dates_by_host" }),
               keys)
        << keys.joinIntoString (",");
}

TEST_F (TelemetryClientTest, FiveSecondsOfPlaybackSendOneHeartbeatWithoutTheDelay)
{
    // Two rates show the five-second trigger is measured in time, not in a sample count.
    for (double sampleRate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (sampleRate);
        server.clearRequests();
        test::waitForSettingsWrites();
        store.getSettingsFile().getParentDirectory().deleteRecursively();

        // The long delay proves the usage trigger skips it.
        TelemetryClient client (makeConfig (60000));
        client.setTelemetryEnabled (true);
        client.setSampleRate (sampleRate);

        const int block = 512;
        // At 44100 Hz, 220500 / 512 = 430.66 rounds up to 431 blocks; at 96000 Hz, 480000 / 512 =
        // 937.5 gives 938.
        const int blocksForFiveSeconds = (int) std::ceil (sampleRate * 5.0 / block);

        // Blocks with the transport stopped, twice the threshold, must not count towards it.
        for (int i = 0; i < blocksForFiveSeconds * 2; ++i)
            client.countProcessedSamples (block, false);

        // One block short: 430 blocks are 220160 samples, under the 220500 for five seconds at
        // 44100 Hz.
        for (int i = 0; i < blocksForFiveSeconds - 1; ++i)
            client.countProcessedSamples (block, true);

        // Leaves time for a send that should not happen to reach the server.
        test::pumpMessages (700);
        EXPECT_EQ (0u, posted()) << "stopped transport and under five seconds do not count";

        // The last block crosses five seconds; the send must come well before the 60-second delay.
        client.countProcessedSamples (block, true);
        EXPECT_TRUE (test::pumpMessagesUntil ([&] { return posted() == 1; }, 10000));

        // Crossing again the same day only resets the counter.
        for (int i = 0; i < blocksForFiveSeconds + 1; ++i)
            client.countProcessedSamples (block, true);

        // Time for a second send to show up if the crossing wrongly started one.
        test::pumpMessages (1200);
        EXPECT_EQ (1u, posted());
    }
}

TEST_F (TelemetryClientTest, DestructionIsPromptWhileTheServiceHangs)
{
    if (test::runningUnderWine())
        GTEST_SKIP() << test::wineKeepsHungRequests;

    MakerServiceStandIn::Response hang;
    hang.hang = true;
    server.setResponse (MakerServiceStandIn::heartbeatPath, hang);

    {
        auto config = makeConfig();
        // Longer than the three-second bound below, so a prompt destruction cannot be the request
        // timing out.
        config.requestTimeoutMs = 10000;
        auto client = std::make_unique<TelemetryClient> (config);
        client->setTelemetryEnabled (true);
        client->requestHeartbeat();
        // Destruction must happen while the request is open at the server, not before it is made.
        ASSERT_TRUE (server.waitForRequests (MakerServiceStandIn::heartbeatPath, 1, 5000));

        const auto destroying = test::ThreadTimes::of ([&] { client.reset(); });
        // blockedMs is the bound checked; the wall time is printed only as context.
        EXPECT_LT (destroying.blockedMs(), 3000.0) << destroying.wallMs << " ms in all";
    }

    {
        // Still waiting out its initial delay.
        auto client = std::make_unique<TelemetryClient> (makeConfig (60000));
        // No consent is set; the run is waiting out its 60-second delay when the client is
        // destroyed.
        client->requestHeartbeat();
        juce::Thread::sleep (50);

        const auto destroying = test::ThreadTimes::of ([&] { client.reset(); });
        // Destruction must not wait out the remaining delay.
        EXPECT_LT (destroying.blockedMs(), 1000.0) << destroying.wallMs << " ms in all";
    }
}

#if ! JUCE_WINDOWS
namespace
{
char threadState (long threadId)
{
    // Per-thread stat file under procfs for the given thread id.
    const auto stat = juce::File ("/proc/self/task/" + juce::String (threadId) + "/stat").loadFileAsString();
    // The state letter follows the last ')' because the command name in parentheses may itself
    // contain spaces or parentheses; 'S' means sleeping.
    return stat.fromLastOccurrenceOf (")", false, false).trimStart()[0];
}
} // namespace

// LV2's cleanup deletes the instance on the host's thread while the framework's own message
// thread may be inside the usage timer's callback. Here the callback is held inside its read of
// the settings (a FIFO in the file's place, no writer yet) while another thread destroys the
// client: the destruction must wait for that callback, which must never touch a freed client.
TEST_F (TelemetryClientTest, DestroyedOnAnotherThreadWhileItsTimerCallbackRuns)
{
    auto config = makeConfig();
    config.heartbeatUrl = {}; // the callback reads the record, and starts nothing
    auto client = std::make_unique<TelemetryClient> (config);
    client->setSampleRate (1000.0);
    // 5000 samples at 1000 Hz is exactly five seconds, enough for the usage timer's callback to
    // read the record.
    client->countProcessedSamples (5000, true);

    const auto file = store.getSettingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // A FIFO in place of the settings file: the callback's open for reading blocks until a writer
    // appears.
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);

    std::atomic<long> destroyerId { 0 };
    std::atomic<bool> destroyed { false }, released { false };

    std::thread host (
        [&]
        {
            // Waits until the callback has the FIFO open, that is, is inside the client.
            int fd = -1;

            // A non-blocking write-only open of a FIFO fails while no reader has it open, so this
            // loop ends only once the callback has opened the file.
            while ((fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0)
                juce::Thread::sleep (1);

            std::thread destroyer (
                [&]
                {
                    // Set before reset so the host thread can look up this thread's state.
                    destroyerId = test::ThreadTimes::currentThreadId();
                    client.reset();
                    destroyed = true;
                });

            // The destruction has either ended (it did not wait) or sleeps, waiting for the callback.
            while (! destroyed && (destroyerId == 0 || threadState (destroyerId) != 'S'))
                juce::Thread::sleep (1);

            EXPECT_FALSE (destroyed) << "the client went while its callback was still inside it";

            const juce::String record (
                R"({"telemetry": {"telemetry_enabled": true, "consent_version": "2026-07-10"}})");
            // Writing a record completes the callback's read so it can return.
            EXPECT_EQ (::write (fd, record.toRawUTF8(), record.getNumBytesAsUTF8()),
                       (ssize_t) record.getNumBytesAsUTF8());
            const auto regular = file.getSiblingFile ("regular.json");
            // A regular file then replaces the FIFO so later reads of the settings do not block
            // again.
            EXPECT_TRUE (regular.replaceWithText (record));
            EXPECT_TRUE (regular.moveFileTo (file));
            ::close (fd);
            released = true;

            destroyer.join();
        });

    // This thread pumps messages while the host thread releases the callback and the destroyer
    // finishes, for up to twenty seconds.
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return released && destroyed; }, 20000));
    host.join();
    // reset has left the pointer empty.
    EXPECT_EQ (client, nullptr);
    // Messages still posted are delivered within this test.
    test::deliverPostedMessages();
}
#endif

TEST (TelemetryTables, OperatingSystemMajorVersion)
{
    const struct
    {
        const char* name;
        const char* major;
    } cases[] = {
        { "Windows 11", "11" },         { "Windows 10", "10" },         { "Windows 8.1", "8" },
        { "Windows 2000", "2000" },     { "Windows Vista", "Unknown" }, { "Windows 0.9", "Unknown" },
        { "Windows 12345", "Unknown" }, { "Windows ", "Unknown" },      { "Mac OSX 14.2.1", "14" },
        { "iOS 17.1", "17" },           { "Linux", "Unknown" },         { "windows 11", "Unknown" },
    };

    for (auto& c : cases)
        EXPECT_EQ (juce::String (c.major), kelvor::PlatformInfo::getOsMajorVersion (c.name)) << c.name;
}

TEST (TelemetryTables, HostNameSanitising)
{
    const struct
    {
        const char* raw;
        // An empty kept value means the raw name is rejected entirely.
        const char* kept;
    } cases[] = {
        { "Reaper", "Reaper" },
        { "  (Cubase 13)", "Cubase 13)" },
        { "Studio One/6", "" },
        { "Bitwig\\Studio", "" },
        { "Live\t12", "" },
        { "Line\nbreak", "" },
        { "uNkNoWn", "" },
        { "  ..+-Ableton Live 12.0  ", "Ableton Live 12.0" },
        { "Host\xc3\xa9! 2", "Host 2" },
        { "", "" },
    };

    for (auto& c : cases)
        EXPECT_EQ (juce::String (c.kept),
                   kelvor::HostNameFinder::sanitiseHostName (juce::String (juce::CharPointer_UTF8 (c.raw))))
            << c.raw;

    const auto longName = juce::String::repeatedString ("a", 100);
    // A 100-character name is cut to 64.
    EXPECT_EQ (64, kelvor::HostNameFinder::sanitiseHostName (longName).length());

    // The consent wording is checked word for word.
    EXPECT_EQ (juce::String ("Send anonymous system information (OS and major version, CPU, plugin format, DAW name) "
                             "and one daily usage event."),
               kelvor::ConsentStore::getConsentDescription());
}
