#include "AbortableRequest.h"

#include "BoundedJson.h"

namespace kelvor
{
namespace
{
struct AbortListener : juce::WebInputStream::Listener
{
    explicit AbortListener (const AbortableRequest& r) : request (r) {}

    bool postDataSendProgress (juce::WebInputStream&, int, int) override { return ! request.isAborted(); }

    const AbortableRequest& request;
};
} // namespace

AbortableRequest::Result AbortableRequest::perform (const juce::URL& url, bool usePost,
                                                    const juce::String& extraHeaders, int timeoutMs)
{
    juce::WebInputStream stream (url, usePost);
    stream.withExtraHeaders (extraHeaders).withConnectionTimeout (timeoutMs);

    {
        const juce::ScopedLock scope (lock);

        if (aborted)
            return {};

        active = &stream;
    }

    Result result;
    AbortListener listener (*this);

    if (stream.connect (&listener) && ! isAborted())
    {
        result.statusCode = stream.getStatusCode();
        result.body = BoundedJson::readText (stream);
        result.connected = result.statusCode > 0;
    }

    {
        const juce::ScopedLock scope (lock);
        active = nullptr;

        if (aborted)
            return {};
    }

    return result;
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
    abort();
    worker.waitForThreadToExit (-1);
}

bool AbortableRequest::isAborted() const
{
    const juce::ScopedLock scope (lock);
    return aborted;
}
} // namespace kelvor
