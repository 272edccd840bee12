// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace juce
{
// JUCE's own per-message dispatch on Linux, the one its plug-in message thread uses; the public
// runDispatchLoopUntil exists only when modal loops are permitted.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace test
{
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

void pumpMessages (int milliseconds)
{
    pumpMessagesUntil ([] { return false; }, milliseconds);
}

bool deliverPostedMessages (int timeoutMilliseconds)
{
    // Messages come out in the order they were posted, so a marker posted now is delivered after
    // everything before it; posted again from its own delivery, it also waits out what those
    // messages posted. Windows hands the queue over in batches, so one marker is not enough.
    struct Marker
    {
        static void post (std::shared_ptr<std::atomic<int>> generationsLeft)
        {
            juce::MessageManager::callAsync (
                [generationsLeft]
                {
                    if (--*generationsLeft > 0)
                        post (generationsLeft);
                });
        }
    };

    auto generationsLeft = std::make_shared<std::atomic<int>> (3);
    Marker::post (generationsLeft);
    return pumpMessagesUntil ([generationsLeft] { return generationsLeft->load() == 0; }, timeoutMilliseconds);
}
} // namespace test

namespace test
{
bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}
} // namespace test
