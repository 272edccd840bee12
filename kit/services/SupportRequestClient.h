// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AbortableRequest.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <optional>

namespace kelvor
{
/** What the user asks the maker's support; every field is plain text. */
struct SupportRequest
{
    juce::String replyEmail;
    juce::String message;
    juce::String productId;
    juce::String productName;
    juce::String version;
    juce::String platform;
    juce::String format;
    juce::String projectJson;
};

/** The outcome of one support message, worded for the user. */
struct SupportResponse
{
    bool ok = false;
    int statusCode = 0;
    juce::String message;
    juce::String requestId;
};

/**
    Posts one support message at a time to the maker's support endpoint on its own thread and
    hands the outcome to a callback on the message thread.

    A reply of 307 or 308 (which keep the method and body) is followed, up to five in a row, to
    an address of the endpoint's own scheme, posting the same body and headers again; any other
    redirect is an answer like any non-2xx status.

    The callback runs at most once per accepted send. A stopped request delivers nothing unless
    the stop came after its reply was read, so the owner must guard its callback against a late
    delivery. Stopping also cuts the connection short, so neither a hung server nor the owner's
    destruction keeps the thread (or the message thread waiting for it) busy.
*/
class SupportRequestClient : private juce::Thread
{
public:
    struct Config
    {
        juce::String endpointUrl;
        int timeoutMs = 10000;
    };

    using Callback = std::function<void (const SupportResponse&)>;

    static constexpr const char* requestHeaders =
        "Accept: application/json\r\nContent-Type: application/json\r\nX-Kelvor-Client: plugin-support/1\r\n";

    static constexpr const char* unreachableText =
        "Could not reach KELVOR support. Check your connection and try again.";
    static constexpr const char* rateLimitedText = "Too many support requests. Please wait a minute and try again.";
    static constexpr const char* unavailableText = "KELVOR support is temporarily unavailable. Please try again.";
    static constexpr const char* sentText = "Message sent.";
    static constexpr const char* notSentText = "The support request could not be sent.";

    static constexpr int maxRedirects = 5;

    explicit SupportRequestClient (Config config);
    ~SupportRequestClient() override;

    /** Message thread. False, with nothing done, while a request is under way or without a callback. */
    bool send (SupportRequest message, Callback onComplete);

    /** Asks a request under way to stop; returns at once. */
    void cancel();

    /** True from an accepted send until its outcome is handed over or the request stopped. */
    bool isBusy() const;

    /** The request's body exactly as it is posted. */
    static juce::String createRequestBody (const SupportRequest& request);

    /** Reads the server's answer; exposed so the wording rules can be checked on their own. */
    static SupportResponse interpretReply (int statusCode, const juce::String& replyText);

    /** The address a reply sends the message on to, or empty when it is not followed: only 307
        and 308 to a well-formed absolute address of the endpoint's scheme. */
    static juce::String redirectTarget (const juce::String& endpointUrl, int statusCode,
                                        const juce::String& redirectUrl);

private:
    void run() override;
    std::optional<SupportResponse> exchange (const SupportRequest& request);
    void complete (SupportResponse response);

    const juce::String endpointUrl;
    const int timeoutMs;

    juce::CriticalSection lock;
    SupportRequest pending;
    Callback callback;
    AbortableRequest request;

    // Set by the worker before it posts its outcome, so a send made from the callback is taken
    // even while the worker is still returning.
    std::atomic<bool> handedOver { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SupportRequestClient)
};
} // namespace kelvor
