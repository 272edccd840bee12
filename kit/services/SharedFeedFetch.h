// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AbortableRequest.h"

#include <optional>

namespace kelvor
{
/**
    One fetch of a feed for the whole process, whatever the number of instances asking.

    A project with dozens of instances would otherwise ask the maker's server for the same feed
    dozens of times at every load, and an offline machine would try as often. The first to ask
    starts the fetch on a thread of its own; whoever asks while it is under way waits for its
    outcome. A fetch that got a reply is reused for a day; one that failed is not tried again
    for a few minutes.
*/
class SharedFeedFetch
{
public:
    static constexpr double reuseReplyHours = 24.0;
    static constexpr double retryAfterFailureMinutes = 5.0;

    /** Called on the asking thread; waits for the outcome, or gives nothing as soon as that
        thread is asked to exit (its owner notifies it). */
    static std::optional<AbortableRequest::Result> fetch (const juce::String& url, const juce::String& headers,
                                                          int timeoutMs, juce::Thread& asker);

    SharedFeedFetch() = delete;
};
} // namespace kelvor
