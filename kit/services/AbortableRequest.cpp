// SPDX-License-Identifier: GPL-3.0-or-later
#include "AbortableRequest.h"

#include "BoundedJson.h"
#include "DetachedThread.h"

#if JUCE_LINUX
#include "CurlTransfer.h"
#endif

#include <atomic>
#include <mutex>

namespace kelvor
{
/** What the worker and the exchange thread share; the exchange thread keeps it alive for as
    long as it runs. */
struct AbortableRequest::Exchange
{
    // The request's settings, copied in by perform before the exchange thread starts and only read
    // by that thread.
    juce::String url;
    bool usePost = false;
    juce::MemoryBlock postData;
    juce::String extraHeaders;
    int timeoutMs = 0;
    int maxRedirects = 0;

    // Manual reset: once signalled it stays signalled, which lets abort signal it as well as the
    // exchange thread.
    juce::WaitableEvent finished { true };
    // Set at most once; the exchange in cancel makes only its first caller end the connection.
    std::atomic<bool> cancelled { false };
    Result result; // written by the exchange thread before `finished` is signalled

#if JUCE_LINUX
    CurlTransfer transfer;

    static void cancelConnection (const std::shared_ptr<Exchange>& exchange)
    {
        exchange->transfer.cancel();
    }

    // The reply body is capped at BoundedJson's limit; a transfer that did not complete leaves
    // body empty, and any status above 0 counts as connected.
    void run()
    {
        CurlTransfer::Request request;
        request.url = url.toStdString();
        request.post = usePost;
        request.body.assign (static_cast<const char*> (postData.getData()), postData.getSize());
        request.headers = extraHeaders.toStdString();
        request.connectTimeoutMs = timeoutMs;
        request.maxRedirects = maxRedirects;
        request.maxBodyBytes = (size_t) BoundedJson::maxBytes;

        const auto outcome = transfer.perform (request);

        result.statusCode = (int) outcome.statusCode;
        result.connected = outcome.statusCode > 0;
        result.redirectUrl = juce::String::fromUTF8 (outcome.redirectUrl.data(), (int) outcome.redirectUrl.size());

        if (outcome.complete)
            result.body = juce::String::fromUTF8 (outcome.body.data(), (int) outcome.body.size());
    }
#else
    // The framework's stream: its cancel closes the connection on the calling thread, which may
    // wait on the network library, so it is called from a throw-away thread of its own.
    std::mutex streamLock;
    // Points at run's local stream only while that stream exists, and is read or written only
    // under streamLock.
    juce::WebInputStream* stream = nullptr;

    static void cancelConnection (const std::shared_ptr<Exchange>& exchange)
    {
        // The thread holds the shared_ptr, so the Exchange outlives it even after perform has
        // returned.
        DetachedThread::launch ("KelvorCancel",
                                [exchange]
                                {
                                    // Holding the lock keeps run from destroying the stream while
                                    // cancel is called on it.
                                    const std::lock_guard<std::mutex> scope (exchange->streamLock);

                                    if (exchange->stream != nullptr)
                                        exchange->stream->cancel();
                                });
    }

    void run()
    {
        struct StopListener : juce::WebInputStream::Listener
        {
            explicit StopListener (const std::atomic<bool>& c) : cancelledFlag (c) {}
            // Returning false once cancelled stops the POST body from being sent.
            bool postDataSendProgress (juce::WebInputStream&, int, int) override { return ! cancelledFlag.load(); }
            const std::atomic<bool>& cancelledFlag;
        };

        auto target = juce::URL (url);

        if (usePost)
            target = target.withPOSTData (postData);

        juce::WebInputStream webStream (target, usePost);
        webStream.withExtraHeaders (extraHeaders)
            .withConnectionTimeout (timeoutMs)
            .withNumRedirectsToFollow (maxRedirects);

        {
            const std::lock_guard<std::mutex> scope (streamLock);

            // cancelled is set before the cancel thread starts, so either that thread finds the
            // stream published below, or this check sees the flag and no connection is made.
            if (cancelled)
                return;

            stream = &webStream;
        }

        StopListener listener (cancelled);

        // A cancel that lands during connect leaves the result empty.
        if (webStream.connect (&listener) && ! cancelled)
        {
            result.statusCode = webStream.getStatusCode();
            result.connected = result.statusCode > 0;

            // With no redirect to follow the stream hands every 3xx back, Location and all.
            if (result.statusCode >= 300 && result.statusCode <= 399)
                result.redirectUrl = resolveLocation (url, webStream.getResponseHeaders()["Location"]);

            result.body = BoundedJson::readText (webStream);
        }

        const std::lock_guard<std::mutex> scope (streamLock);
        // Cleared under the lock before webStream goes out of scope at the end of run.
        stream = nullptr;
    }
#endif

    static void cancel (const std::shared_ptr<Exchange>& exchange)
    {
        if (! exchange->cancelled.exchange (true))
            cancelConnection (exchange);
    }
};

AbortableRequest::~AbortableRequest()
{
    // Only signals; the exchange thread, holding its own shared_ptr, finishes later by itself.
    abort();
}

AbortableRequest::Result AbortableRequest::perform (const juce::URL& url, bool usePost,
                                                    const juce::String& extraHeaders, int timeoutMs, int maxRedirects)
{
    auto exchange = std::make_shared<Exchange>();
    exchange->url = url.toString (true);
    exchange->usePost = usePost;
    exchange->postData = url.getPostDataAsMemoryBlock();
    exchange->extraHeaders = extraHeaders;
    exchange->timeoutMs = timeoutMs;
    exchange->maxRedirects = maxRedirects;

    {
        const juce::ScopedLock scope (lock);

        // An abort already in force gives the empty result without starting a thread.
        if (aborted)
            return {};

        active = exchange;
    }

    const auto launched = DetachedThread::launch ("KelvorExchange",
                                                  [exchange]
                                                  {
                                                      exchange->run();
                                                      // Signalled only after run has written the result.
                                                      exchange->finished.signal();
                                                  });

    // A server that trickles its reply just fast enough to pass the network library's
    // low-speed check would otherwise keep the worker, and whoever waits for its result, for
    // hours. Past the deadline the exchange is cancelled like an abort.
    if (launched && ! exchange->finished.wait (getTotalDeadlineMs (timeoutMs)))
        Exchange::cancel (exchange);

    const juce::ScopedLock scope (lock);
    active.reset();

    // abort also signals finished, possibly before run has written anything, but it sets cancelled
    // first, so this returns empty and result is read only after a normal finish.
    if (! launched || exchange->cancelled)
        return {};

    return exchange->result;
}

int AbortableRequest::getTotalDeadlineMs (int timeoutMs)
{
    // A connection timeout of 5000 ms allows 15000 ms in all; anything under 1000, 0 included,
    // allows 3000.
    return juce::jmax (1000, timeoutMs) * totalTimeoutFactor;
}

void AbortableRequest::abort()
{
    // active is copied under the lock and cancelled outside it, so the lock is never held while
    // cancelling.
    std::shared_ptr<Exchange> exchange;

    {
        const juce::ScopedLock scope (lock);
        aborted = true;
        exchange = active;
    }

    if (exchange != nullptr)
    {
        Exchange::cancel (exchange);
        // Wakes the wait in perform at once, so the owner's worker returns with the empty result.
        exchange->finished.signal();
    }
}

void AbortableRequest::resume()
{
    const juce::ScopedLock scope (lock);
    aborted = false;
}

void AbortableRequest::abortAndWaitFor (juce::Thread& worker)
{
    // Exit is requested and the worker is woken from any wait of its own before abort wakes
    // perform; -1 waits with no time limit.
    worker.signalThreadShouldExit();
    worker.notify();
    abort();
    worker.waitForThreadToExit (-1);
}

juce::String AbortableRequest::resolveLocation (const juce::String& requestUrl, const juce::String& location)
{
    const auto target = location.trim();

    if (target.isEmpty())
        return {};

    // Already absolute: it starts with a scheme.
    const auto targetScheme = target.upToFirstOccurrenceOf (":", false, false);

    // The text before the first colon must start with a letter and hold only scheme characters, so
    // a/b:c is treated as relative.
    if (target.containsChar (':') && juce::CharacterFunctions::isLetter (targetScheme[0])
        && targetScheme.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-."))
        return target;

    const auto schemeEnd = requestUrl.indexOf ("://");

    // A request address without :// gives nothing to resolve against, so the result is empty.
    if (schemeEnd < 0)
        return {};

    if (target.startsWith ("//"))
        return requestUrl.substring (0, schemeEnd + 1) + target;

    const auto pathStart = requestUrl.indexOfAnyOf ("/?#", schemeEnd + 3);
    const auto origin = pathStart < 0 ? requestUrl : requestUrl.substring (0, pathStart);

    if (target.startsWithChar ('/'))
        return origin + target;

    auto path = pathStart < 0 ? juce::String()
                              : requestUrl.substring (pathStart)
                                    .upToFirstOccurrenceOf ("?", false, false)
                                    .upToFirstOccurrenceOf ("#", false, false);
    if (! path.startsWithChar ('/'))
        path = "/" + path;

    if (target.startsWithChar ('?') || target.startsWithChar ('#'))
        return origin + path + target;

    return origin + path.upToLastOccurrenceOf ("/", true, false) + target;
}

bool AbortableRequest::isAborted() const
{
    const juce::ScopedLock scope (lock);
    return aborted;
}
} // namespace kelvor
