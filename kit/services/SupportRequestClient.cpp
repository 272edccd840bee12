#include "SupportRequestClient.h"

#include "BoundedJson.h"

namespace kelvor
{

SupportRequestClient::SupportRequestClient (Config config)
    : juce::Thread ("KelvorSupportRequest"),
      endpointUrl (std::move (config.endpointUrl)),
      timeoutMs (config.timeoutMs)
{
}

SupportRequestClient::~SupportRequestClient()
{
    // The worker only waits for the exchange, which a cancel hands back at once: the editor
    // closing never waits for the network.
    request.abortAndWaitFor (*this);
}

bool SupportRequestClient::isBusy() const
{
    return isThreadRunning() && ! handedOver.load();
}

bool SupportRequestClient::send (SupportRequest message, Callback onComplete)
{
    if (isBusy() || onComplete == nullptr)
        return false;

    // A worker that has handed over its outcome has nothing left to do but return.
    waitForThreadToExit (-1);
    handedOver = false;
    request.resume();

    {
        const juce::ScopedLock scope (lock);
        pending = std::move (message);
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
    // Also refuses an exchange the worker has not started yet: a stop that comes before the
    // connection is made sends nothing at all.
    signalThreadShouldExit();
    request.abort();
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
    SupportRequest message;

    {
        const juce::ScopedLock scope (lock);
        message = pending;
    }

    // The worker never waits inside the exchange itself, so a send taken from the callback
    // never waits for the network.
    if (const auto response = exchange (message))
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

std::optional<SupportResponse> SupportRequestClient::exchange (const SupportRequest& message)
{
    // Redirects are not followed: the user's address, text and project go to the configured
    // endpoint and nowhere else, and never over a weaker scheme.
    const auto reply = request.perform (juce::URL (endpointUrl).withPOSTData (createRequestBody (message)), true,
                                        requestHeaders, timeoutMs, 0);

    if (threadShouldExit())
        return {};

    // No status line at all (a connection dropped before any reply; WinINet reports that as
    // opened) means the service was not reached either.
    if (! reply.connected || reply.statusCode <= 0)
        return SupportResponse { false, 0, unreachableText, {} };

    return interpretReply (reply.statusCode, reply.body);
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
