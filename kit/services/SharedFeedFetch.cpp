// SPDX-License-Identifier: GPL-3.0-or-later
#include "SharedFeedFetch.h"

#include "DetachedThread.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace kelvor
{
namespace
{
// One exchange for one URL, shared by every thread that asks for it; all its fields are read and
// written only under the registry's lock.
struct Fetch
{
    bool finished = false;
    double finishedAtMs = 0;
    AbortableRequest::Result result;
    // Threads to notify when the exchange ends; each asker adds itself before it waits and removes
    // itself when it leaves, so a thread that has gone is never notified.
    std::vector<juce::Thread*> waiting;

    bool stillValid (double nowMs) const
    {
        if (! finished)
            return true;

        // An unfinished fetch counts as valid, so later askers join it. A reply from 23 hours ago
        // is 1380 minutes old, below 1440, so it is reused; a failure from 6 minutes ago is past
        // 5, so a new fetch starts.
        const auto ageMinutes = (nowMs - finishedAtMs) / 60000.0;
        return result.connected ? ageMinutes < SharedFeedFetch::reuseReplyHours * 60.0
                                : ageMinutes < SharedFeedFetch::retryAfterFailureMinutes;
    }
};

struct Registry
{
    std::mutex lock; // never held across a wait
    std::map<juce::String, std::shared_ptr<Fetch>> fetches;
};

Registry& registry()
{
    // Never destroyed: a fetch still under way when the process exits may yet report to it.
    static auto* instance = new Registry();
    return *instance;
}

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}
} // namespace

std::optional<AbortableRequest::Result> SharedFeedFetch::fetch (const juce::String& url, const juce::String& headers,
                                                                int timeoutMs, juce::Thread& asker)
{
    auto& shared = registry();
    std::shared_ptr<Fetch> fetch;
    bool start = false;

    {
        const std::lock_guard<std::mutex> scope (shared.lock);
        // An unknown URL is inserted as a null pointer here, which the next test turns into a new
        // fetch.
        auto& known = shared.fetches[url];

        if (known == nullptr || ! known->stillValid (nowMs()))
        {
            // Replacing the entry leaves the old Fetch alive for any thread that still holds it.
            known = std::make_shared<Fetch>();
            start = true;
        }

        fetch = known;

        // A finished, still-valid result is handed back at once, without waiting.
        if (fetch->finished)
            return fetch->result;

        fetch->waiting.push_back (&asker);
    }

    if (start)
    {
        // Nobody owns this thread: it ends when the exchange does, and no instance waits for it.
        const auto launched = DetachedThread::launch ("KelvorFeed",
                                                      [fetch, url, headers, timeoutMs]
                                                      {
                                                          AbortableRequest request;
                                                          const auto result = request.perform (juce::URL (url), false,
                                                                                               headers, timeoutMs);

                                                          // The result is published under the lock, so a
                                                          // waiter that sees `finished` also sees the whole
                                                          // result.
                                                          const std::lock_guard<std::mutex> scope (registry().lock);
                                                          fetch->result = result;
                                                          fetch->finishedAtMs = nowMs();
                                                          fetch->finished = true;

                                                          for (auto* thread : fetch->waiting)
                                                              thread->notify();
                                                      });

        // Without a thread, the fetch is marked finished with its result as constructed. Waiters
        // return that result, and the failure's age counts from now.
        if (! launched)
        {
            const std::lock_guard<std::mutex> scope (shared.lock);
            fetch->finishedAtMs = nowMs();
            fetch->finished = true;
        }
    }

    for (;;)
    {
        {
            const std::lock_guard<std::mutex> scope (shared.lock);

            // Tested under the lock, so the fetch thread cannot finish between this test and the
            // removal below.
            if (fetch->finished || asker.threadShouldExit())
            {
                fetch->waiting.erase (std::remove (fetch->waiting.begin(), fetch->waiting.end(), &asker),
                                      fetch->waiting.end());

                if (fetch->finished)
                    return fetch->result;

                return std::nullopt;
            }
        }

        // Woken either by the fetch thread's notify or by the owner notifying this thread when it
        // asks it to exit.
        asker.wait (-1);
    }
}
} // namespace kelvor
