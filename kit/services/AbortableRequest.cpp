#include "AbortableRequest.h"

#include "BoundedJson.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <system_error>
#include <thread>

namespace kelvor
{
namespace
{
// How long the framework's shutdown waits for cancelled exchanges still ending; the network
// backends notice a cancellation within about a second.
constexpr int shutdownWaitMs = 5000;

/** Counts the helper threads under way. Deleted when the framework shuts down (a host
    unloading the module), which waits for them first: none may run once the code is gone. */
class ExchangeThreads : public juce::DeletedAtShutdown
{
public:
    ExchangeThreads() = default;

    ~ExchangeThreads() override
    {
        for (auto waited = 0; running.load() > 0 && waited < shutdownWaitMs; waited += 5)
            juce::Thread::sleep (5);

        clearSingletonInstance();
    }

    std::atomic<int> running { 0 };

    JUCE_DECLARE_SINGLETON (ExchangeThreads, false)
};

JUCE_IMPLEMENT_SINGLETON (ExchangeThreads)
} // namespace

/** What the worker and the helper share; the helper keeps it alive for as long as it runs. */
struct AbortableRequest::Exchange
{
    juce::URL url;
    bool usePost = false;
    juce::String extraHeaders;
    int timeoutMs = 0;

    juce::WaitableEvent finished { true };
    juce::CriticalSection lock;
    juce::WebInputStream* stream = nullptr;
    bool cancelled = false;
    Result result;

    bool isCancelled()
    {
        const juce::ScopedLock scope (lock);
        return cancelled;
    }

    void cancel()
    {
        {
            const juce::ScopedLock scope (lock);
            cancelled = true;

            if (stream != nullptr)
                stream->cancel();
        }

        finished.signal();
    }

    void run()
    {
        struct AbortListener : juce::WebInputStream::Listener
        {
            explicit AbortListener (Exchange& e) : exchange (e) {}
            bool postDataSendProgress (juce::WebInputStream&, int, int) override { return ! exchange.isCancelled(); }
            Exchange& exchange;
        };

        juce::WebInputStream webStream (url, usePost);
        webStream.withExtraHeaders (extraHeaders).withConnectionTimeout (timeoutMs);

        {
            const juce::ScopedLock scope (lock);

            if (cancelled)
                return;

            stream = &webStream;
        }

        Result fetched;
        AbortListener listener (*this);

        if (webStream.connect (&listener) && ! isCancelled())
        {
            fetched.statusCode = webStream.getStatusCode();
            fetched.body = BoundedJson::readText (webStream);
            fetched.connected = fetched.statusCode > 0;
        }

        const juce::ScopedLock scope (lock);
        stream = nullptr;
        result = fetched;
    }
};

AbortableRequest::~AbortableRequest()
{
    abort();
}

AbortableRequest::Result AbortableRequest::perform (const juce::URL& url, bool usePost,
                                                    const juce::String& extraHeaders, int timeoutMs)
{
    auto exchange = std::make_shared<Exchange>();
    exchange->url = url;
    exchange->usePost = usePost;
    exchange->extraHeaders = extraHeaders;
    exchange->timeoutMs = timeoutMs;

    {
        const juce::ScopedLock scope (lock);

        if (aborted)
            return {};

        active = exchange;
    }

    auto* threads = ExchangeThreads::getInstance();
    ++threads->running;

    // A plain detached thread: the framework's self-deleting threads can end and delete
    // themselves while the starting thread still holds their start lock.
    auto launched = true;

    try
    {
        std::thread ([exchange, threads]() mutable
        {
            exchange->run();
            exchange->finished.signal();
            exchange.reset();
            --threads->running;
        }).detach();
    }
    catch (const std::system_error&)
    {
        launched = false;
    }

    if (! launched)
    {
        --threads->running;
        exchange->run();
        exchange->finished.signal();
    }

    exchange->finished.wait (-1);

    const juce::ScopedLock scope (lock);
    active.reset();

    if (aborted)
        return {};

    const juce::ScopedLock exchangeScope (exchange->lock);
    return exchange->result;
}

void AbortableRequest::abort()
{
    const juce::ScopedLock scope (lock);
    aborted = true;

    if (active != nullptr)
        active->cancel();
}

void AbortableRequest::abortAndWaitFor (juce::Thread& worker)
{
    worker.signalThreadShouldExit();
    worker.notify();
    abort();
    worker.waitForThreadToExit (-1);
}

bool AbortableRequest::isAborted() const
{
    const juce::ScopedLock scope (lock);
    return aborted;
}
} // namespace kelvor
