#include "SupportRequestClient.h"

#include "BoundedJson.h"

namespace kelvor
{
namespace
{
// Uploading the body goes on only while nobody has asked the worker to stop.
struct StopListener : juce::WebInputStream::Listener
{
    explicit StopListener (const juce::Thread& t) : thread (t) {}

    bool postDataSendProgress (juce::WebInputStream&, int, int) override { return ! thread.threadShouldExit(); }

    const juce::Thread& thread;
};
} // namespace

SupportRequestClient::SupportRequestClient (Config config)
    : juce::Thread ("KelvorSupportRequest"),
      endpointUrl (std::move (config.endpointUrl)),
      timeoutMs (config.timeoutMs)
{
}

SupportRequestClient::~SupportRequestClient()
{
    // The connection is cut rather than waited out, and the thread is never killed: it may be
    // inside the network library, and it uses this object until it returns.
    cancel();
    waitForThreadToExit (-1);
}

bool SupportRequestClient::isBusy() const
{
    return isThreadRunning() && ! handedOver.load();
}

bool SupportRequestClient::send (SupportRequest request, Callback onComplete)
{
    if (isBusy() || onComplete == nullptr)
        return false;

    // A worker that has handed over its outcome has nothing left to do but return.
    waitForThreadToExit (-1);
    handedOver = false;

    {
        const juce::ScopedLock scope (lock);
        pending = std::move (request);
        callback = std::move (onComplete);
    }

    if (startThread())
        return true;

    handedOver = true;
    const juce::ScopedLock scope (lock);
    pending = {};
    callback = nullptr;
    return false;
}

void SupportRequestClient::cancel()
{
    const juce::ScopedLock scope (lock);
    signalThreadShouldExit();

    if (activeStream != nullptr)
        activeStream->cancel();
}

juce::String SupportRequestClient::createRequestBody (const SupportRequest& request)
{
    auto* object = new juce::DynamicObject();
    const juce::var body (object);

    object->setProperty ("schema", 1);
    object->setProperty ("reply_email", request.replyEmail.trim());
    object->setProperty ("message", request.message.trim());
    object->setProperty ("product", request.productId.trim().toLowerCase());
    object->setProperty ("product_name", request.productName.trim());
    object->setProperty ("version", request.version.trim());
    object->setProperty ("platform", request.platform.trim().toLowerCase());
    object->setProperty ("format", request.format.trim().toLowerCase());

    if (request.projectJson.isNotEmpty())
        object->setProperty ("project_json", request.projectJson);

    return juce::JSON::toString (body, false, 15);
}

SupportResponse SupportRequestClient::interpretReply (int statusCode, const juce::String& replyText)
{
    const auto reply = BoundedJson::parse (replyText);
    const bool isObject = reply.getDynamicObject() != nullptr;
    const bool success = statusCode >= 200 && statusCode <= 299;

    SupportResponse response;
    response.statusCode = statusCode;
    response.ok = success && isObject && (bool) reply["ok"];
    response.requestId = isObject ? reply["requestId"].toString().trim() : juce::String();

    const auto serverMessage = isObject ? reply["message"].toString().trim() : juce::String();

    if (serverMessage.isNotEmpty())
        response.message = serverMessage;
    else if (statusCode == 429)
        response.message = rateLimitedText;
    else if (statusCode >= 500)
        response.message = unavailableText;
    else if (response.ok)
        response.message = sentText;
    else
        response.message = notSentText;

    return response;
}

void SupportRequestClient::run()
{
    SupportRequest request;

    {
        const juce::ScopedLock scope (lock);
        request = pending;
    }

    // The connection is closed by the time the outcome is handed over, so a send taken from the
    // callback never waits for the network.
    if (const auto response = exchange (request))
    {
        complete (*response);
        return;
    }

    {
        const juce::ScopedLock scope (lock);
        callback = nullptr;
    }

    handedOver = true;
}

std::optional<SupportResponse> SupportRequestClient::exchange (const SupportRequest& request)
{
    // Redirects are not followed: the user's address, text and project go to the configured
    // endpoint and nowhere else, and never over a weaker scheme.
    juce::WebInputStream stream (juce::URL (endpointUrl).withPOSTData (createRequestBody (request)), true);
    stream.withExtraHeaders (requestHeaders).withConnectionTimeout (timeoutMs).withNumRedirectsToFollow (0);

    {
        // A stop that came before the connection was made sends nothing at all.
        const juce::ScopedLock scope (lock);

        if (threadShouldExit())
            return {};

        activeStream = &stream;
    }

    StopListener listener (*this);
    const bool opened = stream.connect (&listener) && ! stream.isError();
    const int statusCode = juce::jmax (0, stream.getStatusCode());
    const auto replyText = opened && ! threadShouldExit() ? BoundedJson::readText (stream) : juce::String();

    {
        const juce::ScopedLock scope (lock);
        activeStream = nullptr;

        // Either stop check (after opening, after reading) drops the outcome.
        if (threadShouldExit())
            return {};
    }

    // No status line at all (a connection dropped before any reply; WinINet reports that as
    // opened) means the service was not reached either.
    if (! opened || statusCode <= 0)
        return SupportResponse { false, 0, unreachableText, {} };

    return interpretReply (statusCode, replyText);
}

void SupportRequestClient::complete (SupportResponse response)
{
    Callback deliver;

    {
        const juce::ScopedLock scope (lock);
        std::swap (deliver, callback);
    }

    handedOver = true;

    if (deliver != nullptr)
        juce::MessageManager::callAsync ([deliver = std::move (deliver), response = std::move (response)]
                                         { deliver (response); });
}
} // namespace kelvor
