#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace tarnel::test
{
/** Dispatches pending messages on the calling (message) thread for a while, or until the
    condition holds; true when it did. JUCE 7.0.5 offers no modal loop here, so this drives the
    Linux message queue directly. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs);

/** Dispatches messages for the given time. */
void pumpMessages (int milliseconds);
} // namespace tarnel::test
