/*
 * Runs the Linux message queue by hand on the calling thread: each pass drains every pending
 * message, tests the condition, then sleeps 2 ms until the deadline passes.
 */
#include "MessageLoop.h"

namespace juce
{
// The Linux message loop's own dispatcher (juce_linux_Messaging.cpp).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace tarnel::test
{
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }

        // An empty function never counts as met, so pumpMessages always runs for the whole time.
        if (condition && condition())
            return true;

        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        juce::Thread::sleep (2);
    }
}

void pumpMessages (int milliseconds)
{
    pumpMessagesUntil (nullptr, milliseconds);
}
} // namespace tarnel::test
