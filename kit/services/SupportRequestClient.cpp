// SPDX-License-Identifier: GPL-3.0-or-later
#include "SupportRequestClient.h"

#include "BoundedJson.h"
#include "WorkerExitGate.h"

namespace kelvor
{

SupportRequestClient::SupportRequestClient (Config config)
    : juce::Thread ("KelvorSupportRequest"), endpointUrl (std::move (config.endpointUrl)), timeoutMs (config.timeoutMs)
{
    WorkerExitGate::prepare();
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
    const auto response = exchange (message);
    const WorkerExitGate::Scope notExiting;

    if (response.has_value())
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

juce::String SupportRequestClient::redirectTarget (const juce::String& endpointUrl, int statusCode,
                                                   const juce::String& redirectUrl)
{
    // 301, 302 and 303 may turn the POST into a GET without its body: not the same message.
    if (statusCode != 307 && statusCode != 308)
        return {};

    const auto scheme = redirectUrl.upToFirstOccurrenceOf ("://", false, false);
    const auto endpointScheme = endpointUrl.upToFirstOccurrenceOf ("://", false, false);

    // Never onto a weaker scheme than the one the user's text was meant to travel over.
    if (! redirectUrl.contains ("://") || endpointScheme.isEmpty() || ! scheme.equalsIgnoreCase (endpointScheme))
        return {};

    const auto host = redirectUrl.fromFirstOccurrenceOf ("://", false, false)
                          .upToFirstOccurrenceOf ("/", false, false)
                          .upToFirstOccurrenceOf ("?", false, false)
                          .upToFirstOccurrenceOf ("#", false, false)
                          .fromLastOccurrenceOf ("@", false, false)
                          .upToLastOccurrenceOf (":", false, false);

    if (host.isEmpty())
        return {};

    for (auto c = redirectUrl.getCharPointer(); ! c.isEmpty(); ++c)
        if (*c <= ' ' || *c == 0x7f)
            return {};

    return redirectUrl;
}

std::optional<SupportResponse> SupportRequestClient::exchange (const SupportRequest& message)
{
    const auto body = createRequestBody (message);
    auto target = juce::URL (endpointUrl);
    AbortableRequest::Result reply;

    // Redirects are followed here, not by the network library, so every platform follows the
    // same ones and each hop carries the same body and headers.
    for (int redirects = 0;; ++redirects)
    {
        if (threadShouldExit())
            return {};

        reply = request.perform (target.withPOSTData (body), true, requestHeaders, timeoutMs, 0);

        if (threadShouldExit())
            return {};

        const auto next = redirectTarget (endpointUrl, reply.statusCode, reply.redirectUrl);

        if (next.isEmpty() || redirects == maxRedirects)
            break;

        // The server's address exactly as given: parsing could re-encode its query.
        target = juce::URL::createWithoutParsing (next);
    }

    // The framework's statics are used from here on: not while the process exits.
    const WorkerExitGate::Scope notExiting;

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
