// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace kelvor
{
/**
    One HTTP exchange that its owner can walk away from at any moment.

    The exchange runs on a detached thread of its own that owns everything it touches
    (`DetachedThread`); `perform` waits for it on the owner's worker thread. Cancelling only
    signals: the worker is back at once with nothing, and the exchange thread ends the
    connection itself, however long the resolver or the socket keeps it. No thread of the
    host's, and no owner being destroyed, ever waits for DNS, a connection, TLS or the network
    library's cleanup, and a module unloaded meanwhile stays mapped until that thread is gone.
*/
class AbortableRequest
{
public:
    struct Result
    {
        bool connected = false; // a status line arrived
        int statusCode = 0;
        juce::String body;        // the whole reply, or nothing when it was longer than BoundedJson allows
        juce::String redirectUrl; // where a 3xx reply points, resolved against the request's address
    };

    AbortableRequest() = default;
    ~AbortableRequest();

    /** Blocks the calling thread; gives an unconnected result once cancelled, or when the
        whole exchange has taken longer than `getTotalDeadlineMs`. POSTs the URL's POST data
        when `usePost` is set. With `maxRedirects` 0 every 3xx reply comes back as it is, its
        target in `redirectUrl`, for the caller to follow or not. */
    Result perform (const juce::URL& url, bool usePost, const juce::String& extraHeaders, int timeoutMs,
                    int maxRedirects = 5);

    /** Ends a request under way and refuses later ones until `resume`. Never blocks; safe from
        any thread. */
    void abort();

    /** Takes requests again after an abort. */
    void resume();

    bool isAborted() const;

    /** How long one exchange may take in all, given its connection timeout. */
    static int getTotalDeadlineMs (int timeoutMs);
    static constexpr int totalTimeoutFactor = 3;

    /** A Location header's address made absolute against the address that was requested (the
        network library does this itself where it can). Empty for an empty location. */
    static juce::String resolveLocation (const juce::String& requestUrl, const juce::String& location);

    /** Stops the worker thread that makes this request: asks it to exit, cuts a request in
        flight short and waits until the thread has ended, which is at once: the worker only
        ever waits for the exchange, never inside it. */
    void abortAndWaitFor (juce::Thread& worker);

private:
    struct Exchange;

    juce::CriticalSection lock; // held only briefly, never across a wait
    std::shared_ptr<Exchange> active;
    bool aborted = false;

    JUCE_DECLARE_NON_COPYABLE (AbortableRequest)
};
} // namespace kelvor
