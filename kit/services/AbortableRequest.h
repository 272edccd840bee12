#pragma once

#include <juce_core/juce_core.h>

namespace kelvor
{
/**
    One HTTP exchange made on a worker thread that another thread can cut short.

    The framework's connection timeout alone can keep a worker busy for many seconds while a
    server hangs; an owner that is being destroyed calls abort so that its thread ends promptly
    and never outlives what it uses.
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
    juce::CriticalSection lock;
    juce::WebInputStream* active = nullptr;
    bool aborted = false;
};
} // namespace kelvor
