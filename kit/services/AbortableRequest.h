#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace kelvor
{
/**
    One HTTP exchange made on a worker thread that another thread can cut short.

    The framework's connection timeout alone can keep a worker busy for many seconds while a
    server hangs, and even a cancelled exchange can take up to a second to notice (the Linux
    backend looks at cancellation only between waits on its socket). So the exchange itself
    runs on a short-lived helper thread that owns everything it touches; the worker waits for
    it or for an abort, whichever comes first. An owner being destroyed therefore never waits
    for the network, and its own thread never outlives what it uses. A cancelled helper ends
    on its own moments later; the framework's shutdown waits for any still ending.
*/
class AbortableRequest
{
public:
    struct Result
    {
        bool connected = false;
        int statusCode = 0;
        juce::String body;
    };

    AbortableRequest() = default;
    ~AbortableRequest();

    /** Blocks the calling thread; gives an unconnected result once aborted. */
    Result perform (const juce::URL& url, bool usePost, const juce::String& extraHeaders, int timeoutMs);

    /** Ends a request under way and refuses later ones. Safe from any thread. */
    void abort();

    bool isAborted() const;

    /** Stops the worker thread that makes this request: asks it to exit, cuts a request in
        flight short and waits until the thread has ended, so an owner being destroyed never
        waits for the network and its thread never outlives what it uses. */
    void abortAndWaitFor (juce::Thread& worker);

private:
    struct Exchange;

    juce::CriticalSection lock;
    std::shared_ptr<Exchange> active;
    bool aborted = false;

    JUCE_DECLARE_NON_COPYABLE (AbortableRequest)
};
} // namespace kelvor
