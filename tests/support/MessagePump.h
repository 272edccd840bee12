// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace test
{
/** Runs the message loop of the test's message thread for the given time, so timers, async
    updates and posted clicks are delivered as in a host. */
void pumpMessages (int milliseconds);

/** Runs the message loop until the condition holds or the time is up; returns the condition. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 10000);

/** Runs the message loop until every message posted so far has been delivered, and the messages
    those post in turn, a few generations deep: a click's posted command, the async callback a
    worker posts before it says it is idle. Waits for that state however slow the machine is, up
    to the timeout; returns whether it was reached. Timers and input still need a wait of their own. */
bool deliverPostedMessages (int timeoutMilliseconds = 10000);
} // namespace test

namespace test
{
/** Whether a display is attached. Popup menus need one to find their screen; the tests that open
    menus skip without it and run under Xvfb from their own CTest entry. */
bool hasDisplay();
} // namespace test
