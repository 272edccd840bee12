// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/AbortableRequest.h"
#include "fixtures/MakerServiceStandIn.h"
#include "support/ThreadTimes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using kelvor::AbortableRequest;
using test::MakerServiceStandIn;

// An owner being destroyed aborts its request from the message thread and then waits for its
// worker: the worker must be back at once, whatever the exchange is waiting for, because the
// network backends can take up to a second to notice a cancellation.
TEST (AbortableRequest, AnAbortReturnsTheWorkerAtOnceWhateverTheServiceDoes)
{
    MakerServiceStandIn::Response hang;
    hang.hang = true;

    MakerServiceStandIn::Response trickle;
    trickle.body = juce::String::repeatedString ("x", 4000);
    trickle.trickleBytes = 1;
    trickle.trickleDelayMs = 50;

    const struct
    {
        const char* name;
        MakerServiceStandIn::Response response;
    } cases[] = {
        { "hanging before the reply", hang },
        { "trickling the reply", trickle },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MakerServiceStandIn server;
        server.setResponse (MakerServiceStandIn::feedPath, c.response);

        AbortableRequest request;
        AbortableRequest::Result result;
        result.connected = true;
        std::atomic<long> workerId { -1 };
        test::ThreadTimes returned;

        std::thread worker (
            [&]
            {
                workerId = test::ThreadTimes::currentThreadId();
                result =
                    request.perform (juce::URL (server.getBaseUrl() + MakerServiceStandIn::feedPath), false, {}, 10000);
                returned = test::ThreadTimes::now();
            });

        ASSERT_TRUE (server.waitForRequests (MakerServiceStandIn::feedPath, 1, 5000));
        juce::Thread::sleep (200);

        const auto aborted = test::ThreadTimes::ofThread (workerId);
        request.abort();
        worker.join();

        // Only the worker's blocked time counts: a busy machine may keep it waiting for a CPU,
        // while a worker that waited for the backend to notice would be blocked for a second.
        const auto afterAbort = returned - aborted;
        EXPECT_LT (afterAbort.blockedMs(), 250.0) << afterAbort.wallMs << " ms in all";
        EXPECT_FALSE (result.connected);
        EXPECT_TRUE (result.body.isEmpty());

        // Refused from now on.
        EXPECT_FALSE (request.perform (juce::URL (server.getBaseUrl() + MakerServiceStandIn::feedPath), false, {}, 1000)
                          .connected);
    }
}

TEST (AbortableRequest, RepliesArriveWholeOrNotAtAll)
{
    MakerServiceStandIn server;
    MakerServiceStandIn::Response trickled;
    trickled.body = R"({"latest_version": "2.0.0"})";
    trickled.trickleBytes = 5;
    trickled.trickleDelayMs = 2;

    MakerServiceStandIn::Response oversized;
    oversized.body = juce::String::repeatedString ("y", 1024 * 1024 + 1);

    MakerServiceStandIn::Response reset;
    reset.resetConnection = true;

    const struct
    {
        const char* name;
        MakerServiceStandIn::Response response;
        bool connected;
        juce::String body;
    } cases[] = {
        { "trickled", trickled, true, trickled.body },
        { "over 1 MiB", oversized, true, {} },
        { "reset", reset, false, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        server.setResponse (MakerServiceStandIn::feedPath, c.response);
        AbortableRequest request;
        const auto result =
            request.perform (juce::URL (server.getBaseUrl() + MakerServiceStandIn::feedPath), false, {}, 5000);
        EXPECT_EQ (c.connected, result.connected);
        EXPECT_EQ (c.body, result.body);
    }
}

// A server that keeps the reply coming just fast enough for the network library's low-speed
// check (here 500 bytes a second of a reply that would take minutes) is given up at the
// exchange's total deadline, as an abort would end it.
TEST (AbortableRequest, AReplyThatNeverEndsIsGivenUpAtTheTotalDeadline)
{
    MakerServiceStandIn server;
    MakerServiceStandIn::Response trickle;
    trickle.body = juce::String::repeatedString ("x", 60000);
    trickle.trickleBytes = 50;
    trickle.trickleDelayMs = 100;
    server.setResponse (MakerServiceStandIn::feedPath, trickle);

    constexpr int timeoutMs = 2000;
    AbortableRequest request;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto result =
        request.perform (juce::URL (server.getBaseUrl() + MakerServiceStandIn::feedPath), false, {}, timeoutMs);
    const auto tookMs = juce::Time::getMillisecondCounterHiRes() - start;

    EXPECT_FALSE (result.connected);
    EXPECT_TRUE (result.body.isEmpty());
    EXPECT_GE (tookMs, (double) AbortableRequest::getTotalDeadlineMs (timeoutMs) - 50.0);
    EXPECT_LT (tookMs, 60000.0) << "the whole reply would take two minutes";
    EXPECT_FALSE (request.isAborted()) << "the next exchange may run";
}

// The Windows stream hands a redirect's Location back as the server wrote it.
TEST (AbortableRequest, LocationsAreResolvedAgainstTheRequestedAddress)
{
    const juce::String requested = "https://support.example:8443/api/plugin-support?lang=en#top";

    const struct
    {
        const char* location;
        juce::String resolved;
    } cases[] = {
        { "https://eu.support.example/api/plugin-support", "https://eu.support.example/api/plugin-support" },
        { "  http://other.example/x  ", "http://other.example/x" },
        { "ftp://files.example/x", "ftp://files.example/x" },
        { "//eu.support.example/x", "https://eu.support.example/x" },
        { "/v2/plugin-support", "https://support.example:8443/v2/plugin-support" },
        { "plugin-support-v2", "https://support.example:8443/api/plugin-support-v2" },
        { "v2/plugin-support?x=1", "https://support.example:8443/api/v2/plugin-support?x=1" },
        { "?lang=de", "https://support.example:8443/api/plugin-support?lang=de" },
        { "", {} },
        { "   ", {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.location);
        EXPECT_EQ (c.resolved, AbortableRequest::resolveLocation (requested, c.location));
    }

    EXPECT_EQ (juce::String ("http://127.0.0.1:9000/moved"),
               AbortableRequest::resolveLocation ("http://127.0.0.1:9000", "moved"));
    EXPECT_EQ (juce::String ("http://127.0.0.1:9000/moved"),
               AbortableRequest::resolveLocation ("http://127.0.0.1:9000?a=1", "/moved"));
}
