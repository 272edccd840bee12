// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ThreadTimes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#if defined(__linux__)
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace test
{
namespace
{
// Wall time comes from the steady clock; running and queued CPU time are the first two fields of a
// Linux schedstat file, in nanoseconds, divided down to ms. If the file can't be read, those keep
// their initial values.
ThreadTimes readTimes (const std::string& schedstatPath)
{
    ThreadTimes times;
    times.wallMs =
        std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now().time_since_epoch()).count();

#if defined(__linux__)
    if (auto* file = std::fopen (schedstatPath.c_str(), "r"))
    {
        unsigned long long running = 0, waiting = 0;

        if (std::fscanf (file, "%llu %llu", &running, &waiting) == 2)
        {
            times.runningMs = (double) running / 1.0e6;
            times.waitingForCpuMs = (double) waiting / 1.0e6;
        }

        std::fclose (file);
    }
#else
    (void) schedstatPath;
#endif

    return times;
}
} // namespace

ThreadTimes ThreadTimes::now()
{
    return readTimes ("/proc/thread-self/schedstat");
}

long ThreadTimes::currentThreadId()
{
#if defined(__linux__)
    // The kernel thread id, which names the thread's folder under /proc/self/task; other platforms
    // get 0.
    return (long) ::syscall (SYS_gettid);
#else
    return 0;
#endif
}

ThreadTimes ThreadTimes::ofThread (long threadId)
{
    return readTimes ("/proc/self/task/" + std::to_string (threadId) + "/schedstat");
}

double ThreadTimes::blockedMs() const
{
    // Time neither running nor queued counts as blocked, floored at 0 since the clock and the file
    // are read separately.
    return std::max (0.0, wallMs - runningMs - waitingForCpuMs);
}

ThreadTimes ThreadTimes::operator- (const ThreadTimes& earlier) const
{
    // The difference of two samples covers only the interval between them, and blockedMs then
    // applies to that span.
    return { wallMs - earlier.wallMs, runningMs - earlier.runningMs, waitingForCpuMs - earlier.waitingForCpuMs };
}
} // namespace test
