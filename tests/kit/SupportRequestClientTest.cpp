// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/SupportRequestClient.h"
#include "fixtures/MakerServiceStandIn.h"
#include "support/SmallStack.h"
#include "support/MessagePump.h"
#include "support/ThreadTimes.h"
#include "support/Wine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using kelvor::SupportRequest;
using kelvor::SupportRequestClient;
using kelvor::SupportResponse;
using test::MakerServiceStandIn;

namespace
{
constexpr const char* path = MakerServiceStandIn::supportPath;

// Builds a request whose fields are already trimmed and lower-cased where the client would do so,
// and whose projectJson stays empty, so the redirect test can compare the sent body with
// createRequestBody (makeRequest()) byte for byte.
SupportRequest makeRequest()
{
    SupportRequest request;
    request.replyEmail = "user@example.com";
    request.message = "The plug-in drops my notes.";
    request.productId = "tarnel";
    request.productName = "Tarnel";
    request.version = "1.3.4";
    request.platform = "linux";
    request.format = "vst3";
    return request;
}

MakerServiceStandIn::Response reply (int status, const juce::String& body)
{
    MakerServiceStandIn::Response response;
    response.status = status;
    response.body = body;
    return response;
}

/** Counts deliveries and remembers the last one and the thread it came on. */
struct Outcome
{
    // The returned callback captures this Outcome by pointer, so the Outcome must outlive every
    // delivery the client can still make; it also records whether the delivery ran on the message
    // thread.
    SupportRequestClient::Callback callback()
    {
        return [this] (const SupportResponse& r)
        {
            // A count rather than a flag lets tests catch both a second delivery (exchangeWith
            // expects exactly one) and any delivery after a cancel (expected zero).
            ++deliveries;
            response = r;
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        };
    }

    // Number of times the callback has run; tests wait on it becoming non-zero.
    int deliveries = 0;
    // Set on each delivery, so it reflects only the thread of the last one.
    bool onMessageThread = false;
    // Copy of the last response delivered; meaningful only once deliveries is above zero.
    SupportResponse response;
};

class SupportRequestClientTest : public ::testing::Test
{
protected:
    // The 3000 ms default is used by most tests; the teardown test passes a longer timeout so a
    // prompt teardown cannot be explained by the timeout running out.
    SupportRequestClient::Config config (int timeoutMs = 3000) const
    {
        return { server.getBaseUrl() + path, timeoutMs };
    }

    /** Sends one request and waits for its single delivery. */
    SupportResponse exchange (const SupportRequest& request = makeRequest())
    {
        return exchangeWith (config().endpointUrl, request);
    }

    static SupportResponse exchangeWith (const juce::String& endpointUrl, const SupportRequest& request = makeRequest())
    {
        // The client is local, so it is destroyed on return only after the waits below have let
        // its worker finish.
        SupportRequestClient client ({ endpointUrl, 3000 });
        Outcome outcome;
        EXPECT_TRUE (client.send (request, outcome.callback()));
        // The outcome is posted to the message thread, so messages must be pumped for the callback
        // to run at all.
        EXPECT_TRUE (test::pumpMessagesUntil ([&] { return outcome.deliveries > 0; }, 10000));
        // After the first delivery the worker is given time to go idle, and the loop is pumped a
        // little longer, so a stray second delivery would be counted before the check below; the
        // result of this wait is not itself asserted.
        test::pumpMessagesUntil ([&] { return ! client.isBusy(); }, 2000);
        test::pumpMessages (20);
        EXPECT_EQ (1, outcome.deliveries);
        EXPECT_TRUE (outcome.onMessageThread);
        return outcome.response;
    }

    MakerServiceStandIn server;
};

// Keys come back in the order the DynamicObject holds them, so comparing with an expected
// StringArray also checks the key order of the body; anything that is not an object yields no
// keys.
juce::StringArray keysOf (const juce::var& object)
{
    juce::StringArray keys;

    if (auto* o = object.getDynamicObject())
        for (auto& property : o->getProperties())
            keys.add (property.name.toString());

    return keys;
}
} // namespace

TEST_F (SupportRequestClientTest, PostsTheBodyAndHeadersExactly)
{
    // The snapshot holds escaped quotes, an escaped newline and two trailing spaces, so only a
    // body that passes the text through untouched will match it on the way back.
    const juce::String snapshot = "{\"format\":\"kelvor-plugin-project\",\"note\":\"say \\\"hi\\\"\\n\"}  ";

    const struct
    {
        const char* name;
        juce::String projectJson;
    } cases[] = { { "without a project", {} }, { "with a project", snapshot } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Clears requests from the previous case so the size check below counts only this case's
        // post.
        server.clearRequests();

        auto request = makeRequest();
        // Padded and mixed-case input: the checks below expect emails, versions and names trimmed,
        // product id, platform and format also lower-cased, and product_name keeping its case.
        request.replyEmail = "  user@example.com\t";
        request.message = juce::CharPointer_UTF8 ("\n  Notes \"stick\" after the loop: \\ \xc3\xa9 \xe2\x9c\x93  \n");
        request.productId = "  TarNel ";
        request.productName = "  Tarnel Pro ";
        request.version = " 1.3.4 ";
        request.platform = " Windows ";
        request.format = " VST3\n";
        request.projectJson = c.projectJson;

        ASSERT_TRUE (exchange (request).ok);

        const auto requests = server.getRequests (path);
        ASSERT_EQ (1u, requests.size());
        const auto& sent = requests.front();

        EXPECT_EQ (juce::String ("POST"), sent.method);
        EXPECT_EQ (juce::String (path), sent.path);

        // Each header must appear as an exact line and, checked case-insensitively, only once.
        for (auto* line :
             { "Accept: application/json", "Content-Type: application/json", "X-Kelvor-Client: plugin-support/1" })
        {
            const auto name = juce::String (line).upToFirstOccurrenceOf (":", false, false).toLowerCase();
            EXPECT_TRUE (juce::StringArray::fromLines (sent.rawHeaders).contains (line)) << line << "\n"
                                                                                         << sent.rawHeaders;
            // The first and last index of the name agree only when it occurs once, since the
            // contains check above already rules out zero occurrences.
            EXPECT_EQ (sent.rawHeaders.toLowerCase().indexOf (name + ":"),
                       sent.rawHeaders.toLowerCase().lastIndexOf (name + ":"))
                << "once only: " << line;
        }

        EXPECT_TRUE (sent.body.containsChar ('\n')) << "laid out over several lines";

        const auto body = juce::JSON::parse (sent.body);
        // Key order matters here: keysOf keeps the body's order and StringArray equality compares
        // position by position.
        juce::StringArray expectedKeys { "schema",       "reply_email", "message",  "product",
                                         "product_name", "version",     "platform", "format" };

        if (c.projectJson.isNotEmpty())
            expectedKeys.add ("project_json");

        EXPECT_EQ (expectedKeys, keysOf (body)) << keysOf (body).joinIntoString (",");
        // The schema must be a JSON integer, not the string "1" or a fractional number.
        EXPECT_TRUE (body["schema"].isInt());
        EXPECT_EQ (1, (int) body["schema"]);
        EXPECT_EQ (juce::String ("user@example.com"), body["reply_email"].toString());
        // Leading and trailing newlines and spaces are dropped, while the inner quotes, backslash
        // and non-ASCII characters survive unchanged.
        EXPECT_EQ (juce::String (juce::CharPointer_UTF8 ("Notes \"stick\" after the loop: \\ \xc3\xa9 \xe2\x9c\x93")),
                   body["message"].toString());
        EXPECT_EQ (juce::String ("tarnel"), body["product"].toString());
        EXPECT_EQ (juce::String ("Tarnel Pro"), body["product_name"].toString());
        EXPECT_EQ (juce::String ("1.3.4"), body["version"].toString());
        EXPECT_EQ (juce::String ("windows"), body["platform"].toString());
        EXPECT_EQ (juce::String ("vst3"), body["format"].toString());

        if (c.projectJson.isNotEmpty())
        {
            // A string holding the text as it was, spaces included, not a nested object.
            EXPECT_TRUE (body["project_json"].isString());
            EXPECT_EQ (c.projectJson, body["project_json"].toString());
        }
    }
}

TEST_F (SupportRequestClientTest, RepliesAreWordedByTheTable)
{
    const juce::String notSent = SupportRequestClient::notSentText;
    const juce::String sentText = SupportRequestClient::sentText;
    const juce::String rateLimited = SupportRequestClient::rateLimitedText;
    const juce::String unavailable = SupportRequestClient::unavailableText;

    // From the table: ok needs a 2xx status (199 and 300 fail) and a body that is an object whose
    // ok is truthy (1 counts); otherwise 429 gives rateLimitedText, 5xx gives unavailableText and
    // the rest notSentText. A non-blank server message, trimmed, replaces the stock text, and a
    // trimmed reference is kept even when the request failed, numbers turned into text.
    const struct
    {
        const char* name;
        int status;
        juce::String body;
        bool ok;
        // message is the text shown to the user; requestId is empty when the reply carries none or
        // cannot be read.
        juce::String message, requestId;
    } cases[] = {
        { "sent with a padded reference", 200, R"({"ok": true, "requestId": "  R-17 \t"})", true, sentText, "R-17" },
        { "sent without a reference", 200, R"({"ok": true})", true, sentText, {} },
        { "sent with a server message",
          200,
          R"({"ok": true, "message": "  Thanks, we got it. "})",
          true,
          "Thanks, we got it.",
          {} },
        { "201 counts", 201, R"({"ok": true, "requestId": "a"})", true, sentText, "a" },
        { "numeric reference", 200, R"({"ok": true, "requestId": 12345})", true, sentText, "12345" },
        { "non-zero number as ok", 200, R"({"ok": 1})", true, sentText, {} },
        { "ok false", 200, R"({"ok": false, "requestId": "b"})", false, notSent, "b" },
        { "ok missing", 200, R"({"requestId": null})", false, notSent, {} },
        { "not JSON", 200, "<html>thanks</html>", false, notSent, {} },
        { "an array", 200, R"([{"ok": true}])", false, notSent, {} },
        { "blank server message", 200, R"({"ok": false, "message": "   "})", false, notSent, {} },
        { "429 empty", 429, {}, false, rateLimited, {} },
        { "429 with a message", 429, R"({"ok": false, "message": " Slow down "})", false, "Slow down", {} },
        { "500", 500, {}, false, unavailable, {} },
        { "503 with ok true", 503, R"({"ok": true, "requestId": "c"})", false, unavailable, "c" },
        { "503 with a message",
          503,
          R"({"message": "Maintenance until 10:00"})",
          false,
          "Maintenance until 10:00",
          {} },
        { "499", 499, {}, false, notSent, {} },
        { "404 with ok true", 404, R"({"ok": true})", false, notSent, {} },
        // Just outside 2xx on either side.
        { "199 with ok true", 199, R"({"ok": true})", false, notSent, {} },
        { "300 with ok true", 300, R"({"ok": true})", false, notSent, {} },
        // The reply is read on the client's thread: nesting past any stack and a body larger
        // than any reply are damaged, never a crash or a success.
        { "nested past any stack",
          200,
          "{\"ok\": true, \"x\": " + test::nested ("[", "]", 100000) + "}",
          false,
          notSent,
          {} },
        { "larger than any reply",
          200,
          "{\"ok\": true, \"x\": \"" + juce::String::repeatedString ("y", 1100000) + "\"}",
          false,
          notSent,
          {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        server.setResponse (path, reply (c.status, c.body));
        const auto response = exchange();

        EXPECT_EQ (c.ok, response.ok);
        // The status is reported as received whether or not the request counts as sent.
        EXPECT_EQ (c.status, response.statusCode);
        EXPECT_EQ (c.message, response.message);
        EXPECT_EQ (c.requestId, response.requestId);
    }
}

namespace
{
/** One scripted answer of a redirect walk. In a location, "{home}" and "{other}" stand for the
    two stand-ins' base addresses and "{otherHost}" for the second one's host and port. */
struct Hop
{
    bool onOther;
    // The path the answer is registered on, and where the request for this hop is expected to
    // arrive.
    const char* path;
    int status;
    // nullptr marks a hop that answers without a Location header, normally the final one.
    const char* location;
};

/** The endpoint's stand-in and a second one on another port, as a moved service would be. */
struct TwoServices
{
    juce::String expand (const juce::String& location) const
    {
        return location.replace ("{home}", home.getBaseUrl())
            .replace ("{otherHost}", "127.0.0.1:" + juce::String (other.getPort()))
            .replace ("{other}", other.getBaseUrl());
    }

    void script (const std::vector<Hop>& hops)
    {
        for (auto& hop : hops)
        {
            // Every answer says ok, only the last one says "final".
            auto answer = reply (hop.status, R"({"ok": true, "requestId": "final"})");

            if (hop.location != nullptr)
            {
                // A redirecting answer also says ok but with another reference, so a client that
                // stopped at it would report "passed on" rather than "final".
                answer.body = R"({"ok": true, "requestId": "passed on"})";
                // The line ends with CRLF because extraHeaders is added as raw text to the
                // response's header block.
                answer.extraHeaders = "Location: " + expand (hop.location) + "\r\n";
            }

            (hop.onOther ? other : home).setResponse (hop.path, answer);
        }
    }

    std::vector<MakerServiceStandIn::Request> requestsAt (const Hop& hop) const
    {
        return (hop.onOther ? other : home).getRequests (hop.path);
    }

    MakerServiceStandIn home, other;
};

/** Every header line but Host, which names the server each hop went to. */
juce::StringArray headersBesidesHost (const MakerServiceStandIn::Request& request)
{
    // Dropping empty lines removes the blank that follows the header block's final line break.
    auto lines = juce::StringArray::fromLines (request.rawHeaders);
    lines.removeEmptyStrings();

    // Walking from the end lets lines be removed without skipping the one after each removal.
    for (int i = lines.size(); --i >= 0;)
        if (lines[i].startsWithIgnoreCase ("host:"))
            lines.remove (i);

    return lines;
}
} // namespace

// For 307 and 308 the client repeats the same POST, body and headers, to the Location target,
// resolving absolute URLs, absolute paths and relative paths against the current address, for up
// to five redirects in a row.
TEST_F (SupportRequestClientTest, Redirects307And308AreFollowedWithTheSameMessage)
{
    const struct
    {
        const char* name;
        std::vector<Hop> hops; // the endpoint's answer first, the final answer last
    } cases[] = {
        { "307 to another server",
          { { false, path, 307, "{other}/api/plugin-support" }, { true, path, 200, nullptr } } },
        { "308 to another server",
          { { false, path, 308, "{other}/api/plugin-support" }, { true, path, 200, nullptr } } },
        { "a path on the same server",
          { { false, path, 307, "/moved/support" }, { false, "/moved/support", 200, nullptr } } },
        { "five in a row, the limit",
          { { false, path, 307, "{other}/r1" },
            { true, "/r1", 308, "{home}/api/r2" },
            { false, "/api/r2", 307, "r3" }, // relative to /api/
            { false, "/api/r3", 308, "{other}/r4" },
            { true, "/r4", 307, "/r5" },
            { true, "/r5", 200, nullptr } } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TwoServices services;
        services.script (c.hops);

        const auto response = exchangeWith (services.home.getBaseUrl() + path);

        EXPECT_TRUE (response.ok);
        EXPECT_EQ (200, response.statusCode);
        EXPECT_EQ (juce::String ("final"), response.requestId) << "the last answer is the one read";

        // The total across both servers equals the hop count, so each hop was reached once and
        // nothing else was requested.
        EXPECT_EQ (c.hops.size(), services.home.getRequests().size() + services.other.getRequests().size());
        const auto first = services.requestsAt (c.hops.front());
        ASSERT_EQ (1u, first.size());
        // createRequestBody is the same body builder the client sends with, so the first post must
        // match it exactly.
        EXPECT_EQ (SupportRequestClient::createRequestBody (makeRequest()), first.front().body);

        for (auto& hop : c.hops)
        {
            SCOPED_TRACE (hop.path);
            const auto arrived = services.requestsAt (hop);
            ASSERT_EQ (1u, arrived.size());
            EXPECT_EQ (juce::String ("POST"), arrived.front().method);
            EXPECT_EQ (first.front().body, arrived.front().body) << "byte for byte";
            // All headers other than Host, which legitimately changes per server, must match the
            // first request's in content and order.
            EXPECT_EQ (headersBesidesHost (first.front()), headersBesidesHost (arrived.front()))
                << arrived.front().rawHeaders;
        }
    }
}

// Statuses 300 to 303, a scheme change, a missing or hostless Location, and a sixth redirect in a
// row are all refused; the reply keeps the redirect's own status and counts as not sent.
TEST_F (SupportRequestClientTest, OtherRedirectsEndAsNotSent)
{
    // Each answer says {"ok": true}: a redirect refused is never taken as delivered.
    const struct
    {
        const char* name;
        int status;
        const char* location;
        // The loop case redirects home to itself: the endpoint sees the first request plus five
        // followed redirects, six in all, before the sixth redirect is refused.
        size_t requestsAtEndpoint;
    } cases[] = {
        { "300", 300, "{other}/api/plugin-support", 1 },
        { "301", 301, "{other}/api/plugin-support", 1 },
        { "302", 302, "{other}/api/plugin-support", 1 },
        { "303", 303, "{other}/api/plugin-support", 1 },
        { "307 to https", 307, "https://{otherHost}/api/plugin-support", 1 },
        { "308 to ftp", 308, "ftp://{otherHost}/api/plugin-support", 1 },
        { "307 without a location", 307, nullptr, 1 },
        { "307 to an address without a host", 307, "http://", 1 },
        // The sixth redirect in a row is not followed.
        { "a loop", 307, "{home}/api/plugin-support", 6 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TwoServices services;
        services.script ({ { false, path, c.status, c.location }, { true, path, 200, nullptr } });

        const auto response = exchangeWith (services.home.getBaseUrl() + path);

        EXPECT_FALSE (response.ok);
        EXPECT_EQ (c.status, response.statusCode);
        EXPECT_EQ (juce::String (SupportRequestClient::notSentText), response.message);
        EXPECT_EQ (c.requestsAtEndpoint, services.home.getRequests (path).size());
        EXPECT_TRUE (services.other.getRequests().empty());
    }
}

// redirectTarget is checked without any server: it returns the target text unchanged when a
// redirect is to be followed and an empty string otherwise.
TEST (SupportRequestClient, RedirectTargetsKeepTheEndpointsScheme)
{
    // An https endpoint, so the cases show that only an https target, with the scheme compared
    // case-insensitively, keeps the scheme.
    const juce::String endpoint = "https://support.kelvor.example/api/plugin-support";
    const juce::String moved = "https://eu.support.kelvor.example/api/plugin-support?v=1";

    const struct
    {
        const char* name;
        int status;
        juce::String redirectUrl;
        bool followed;
    } cases[] = {
        { "307 to https", 307, moved, true },
        { "308 to https", 308, moved, true },
        { "scheme in capitals", 307, "HTTPS://eu.support.kelvor.example/x", true },
        { "with a port", 308, "https://eu.support.kelvor.example:8443/x", true },
        { "https to http", 307, "http://eu.support.kelvor.example/api/plugin-support", false },
        { "https to ftp", 308, "ftp://eu.support.kelvor.example/api/plugin-support", false },
        { "300", 300, moved, false },
        { "301", 301, moved, false },
        { "302", 302, moved, false },
        { "303", 303, moved, false },
        { "304", 304, moved, false },
        { "200 with a target", 200, moved, false },
        { "no target", 307, {}, false },
        { "no host", 307, "https:///api/plugin-support", false },
        { "only a port", 307, "https://:443/api/plugin-support", false },
        { "not absolute", 307, "/api/plugin-support", false },
        { "white space inside", 307, "https://eu.support.kelvor.example/a b", false },
        { "a line break inside", 307, "https://eu.support.kelvor.example/\r\nX-Injected: 1", false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Followed only for 307 or 308 to an absolute URL with a host, keeping the scheme, with no
        // spaces or line breaks; a port and a query are allowed.
        EXPECT_EQ (c.followed ? c.redirectUrl : juce::String(),
                   SupportRequestClient::redirectTarget (endpoint, c.status, c.redirectUrl));
    }
}

TEST_F (SupportRequestClientTest, AnUnreachableServiceIsReportedAsSuch)
{
    juce::String closedUrl;
    {
        MakerServiceStandIn gone;
        closedUrl = gone.getBaseUrl() + path;
    }

    auto dropped = reply (200, {});
    dropped.dropConnection = true;
    server.setResponse (path, dropped);

    const struct
    {
        const char* name;
        juce::String url;
    } cases[] = { { "nothing listening", closedUrl }, { "connection dropped", server.getBaseUrl() + path } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SupportRequestClient client ({ c.url, 3000 });
        Outcome outcome;
        ASSERT_TRUE (client.send (makeRequest(), outcome.callback()));
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return outcome.deliveries > 0; }, 10000));

        EXPECT_FALSE (outcome.response.ok);
        // Status 0 marks that no HTTP answer was received at all, unlike the table's statuses.
        EXPECT_EQ (0, outcome.response.statusCode);
        EXPECT_EQ (juce::String (SupportRequestClient::unreachableText), outcome.response.message);
        EXPECT_TRUE (outcome.response.requestId.isEmpty());
    }
}

TEST_F (SupportRequestClientTest, ASecondSendWhileBusyIsRefusedAndLeavesTheFirstAlone)
{
    auto slow = reply (200, R"({"ok": true, "requestId": "first"})");
    // The delay keeps the first request in flight while the second send is attempted.
    slow.delayMs = 400;
    server.setResponse (path, slow);

    SupportRequestClient client (config());
    Outcome first, second;

    // A send without a callback is refused and does not leave the client busy.
    EXPECT_FALSE (client.send (makeRequest(), nullptr)) << "no callback";
    EXPECT_FALSE (client.isBusy());

    ASSERT_TRUE (client.send (makeRequest(), first.callback()));
    auto other = makeRequest();
    other.message = "A different message entirely.";
    // Refused because the first request is still in flight; it must not disturb it.
    EXPECT_FALSE (client.send (other, second.callback()));

    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return first.deliveries > 0; }, 10000));
    test::pumpMessagesUntil ([&] { return ! client.isBusy(); }, 2000);
    // Pumps further so any delivery belonging to the refused send would have time to arrive and be
    // counted.
    test::pumpMessages (100);

    EXPECT_EQ (1, first.deliveries);
    EXPECT_EQ (juce::String ("first"), first.response.requestId);
    EXPECT_EQ (0, second.deliveries);

    // A single request carrying the first message shows the refused send never went out.
    const auto requests = server.getRequests (path);
    ASSERT_EQ (1u, requests.size());
    EXPECT_EQ (juce::String ("The plug-in drops my notes."),
               juce::JSON::parse (requests.front().body)["message"].toString());

    // The same client sends again once idle.
    server.setResponse (path, reply (200, R"({"ok": true, "requestId": "again"})"));
    ASSERT_TRUE (client.send (other, second.callback()));
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return second.deliveries > 0; }, 10000));
    EXPECT_EQ (juce::String ("again"), second.response.requestId);

    // ...and straight from the callback that delivered an outcome, while the worker may still be
    // returning (as a Send pressed right after a failure is shown).
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE (round);
        Outcome next;
        bool delivered = false, acceptedFromCallback = false;

        // The callback sends again from inside the delivery, while the worker may not yet have
        // returned; the second send must be accepted. Ten rounds vary the timing.
        ASSERT_TRUE (client.send (makeRequest(),
                                  [&] (const SupportResponse&)
                                  {
                                      delivered = true;
                                      acceptedFromCallback = client.send (makeRequest(), next.callback());
                                  }));
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return delivered; }, 10000));
        ASSERT_TRUE (acceptedFromCallback);
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return next.deliveries > 0; }, 10000));
    }
}

TEST_F (SupportRequestClientTest, CancellingAtEitherCheckDeliversNothing)
{
    // slowHead delays the whole answer; slowBody sends the head at once and the body 700 ms later,
    // so the two cases cancel at different points of the exchange.
    auto slowHead = reply (200, R"({"ok": true})");
    slowHead.delayMs = 700;
    auto slowBody = reply (200, R"({"ok": true})");
    slowBody.bodyDelayMs = 700;

    // A redirect to /moved, where the slow answer is registered, so the third case cancels while
    // the followed request waits.
    auto redirect = reply (307, {});
    redirect.extraHeaders = "Location: /moved\r\n";

    const struct
    {
        const char* name;
        MakerServiceStandIn::Response response;
        bool redirectedFirst;
    } cases[] = { { "while waiting for the answer", slowHead, false },
                  { "while reading the answer", slowBody, false },
                  { "while waiting for a redirected answer", slowHead, true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        server.clearRequests();
        server.setResponse (path, c.redirectedFirst ? redirect : c.response);
        server.setResponse ("/moved", c.response);
        // The path where the request will be held up, which the wait below watches.
        const auto stalled = c.redirectedFirst ? "/moved" : path;

        SupportRequestClient client (config());
        Outcome outcome;
        ASSERT_TRUE (client.send (makeRequest(), outcome.callback()));
        ASSERT_TRUE (server.waitForRequests (stalled, 1, 5000));
        juce::Thread::sleep (150); // the head of a slow body has arrived by now

        client.cancel();
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ! client.isBusy(); }, 5000));
        // Pumps for a while after the worker stops so any delivery already posted would run and be
        // counted.
        test::pumpMessages (1000);
        EXPECT_EQ (0, outcome.deliveries);

        // A stopped client takes the next request as usual.
        server.setResponse (path, reply (200, R"({"ok": true})"));
        // The same Outcome is reused; its count is still zero here, so a non-zero count below can
        // only come from this send.
        ASSERT_TRUE (client.send (makeRequest(), outcome.callback()));
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return outcome.deliveries > 0; }, 10000));
        EXPECT_TRUE (outcome.response.ok);
    }
}

TEST_F (SupportRequestClientTest, DestroyingTheClientMidRequestIsPromptAndDeliversNothing)
{
    // Skipped when test::runningUnderWine reports true, with the reason the support helper gives.
    if (test::runningUnderWine())
        GTEST_SKIP() << test::wineKeepsHungRequests;

    auto hang = reply (200, R"({"ok": true})");
    hang.hang = true;
    server.setResponse (path, hang);

    Outcome outcome;
    // A 10 s timeout, far above the 1.5 s limit checked below, so a prompt teardown cannot come
    // from the timeout expiring.
    auto client = std::make_unique<SupportRequestClient> (config (10000));
    ASSERT_TRUE (client->send (makeRequest(), outcome.callback()));
    ASSERT_TRUE (server.waitForRequests (path, 1, 5000));

    // Times the destruction on the calling thread; blockedMs is checked, and wallMs is only
    // printed in the failure message.
    const auto destroying = test::ThreadTimes::of ([&] { client.reset(); });

    // Pumps after destruction so a delivery posted by the worker before it stopped would run and
    // be counted.
    test::pumpMessages (300);
    EXPECT_LT (destroying.blockedMs(), 1500.0)
        << "the message thread must not wait out the connection timeout (" << destroying.wallMs << " ms in all)";
    EXPECT_EQ (0, outcome.deliveries);
}
