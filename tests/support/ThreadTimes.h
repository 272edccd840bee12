// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace test
{
/** The calling thread's times in milliseconds: wall-clock time, and from the scheduler's own
    count (Linux's /proc/thread-self/schedstat; zero where the system does not say) how long it
    has run on a CPU and how long it was ready but waited for one. The difference of two such
    readings splits a stretch of time into those two and the rest, when the thread was blocked:
    it slept or waited for a lock, a file, another thread or the network. A busy machine, or a
    virtual machine's busy host, stretches the first two but not that rest. */
struct ThreadTimes
{
    double wallMs = 0, runningMs = 0, waitingForCpuMs = 0;

    static ThreadTimes now();

    /** The calling thread's id, for `ofThread`. */
    static long currentThreadId();

    /** Another thread's times now, by the id it gave; its wall time is the caller's clock. */
    static ThreadTimes ofThread (long threadId);

    /** The times of one call on the calling thread. */
    template <typename Call>
    static ThreadTimes of (Call&& call)
    {
        const auto before = now();
        call();
        return now() - before;
    }

    double blockedMs() const;

    ThreadTimes operator- (const ThreadTimes& earlier) const;
};
} // namespace test
