#include "support/ThreadTimes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace test
{
ThreadTimes ThreadTimes::now()
{
    ThreadTimes times;
    times.wallMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now().time_since_epoch()).count();

   #if defined (__linux__)
    if (auto* file = std::fopen ("/proc/thread-self/schedstat", "r"))
    {
        unsigned long long running = 0, waiting = 0;

        if (std::fscanf (file, "%llu %llu", &running, &waiting) == 2)
        {
            times.runningMs = (double) running / 1.0e6;
            times.waitingForCpuMs = (double) waiting / 1.0e6;
        }

        std::fclose (file);
    }
   #endif

    return times;
}

double ThreadTimes::blockedMs() const
{
    return std::max (0.0, wallMs - runningMs - waitingForCpuMs);
}

ThreadTimes ThreadTimes::operator- (const ThreadTimes& earlier) const
{
    return { wallMs - earlier.wallMs, runningMs - earlier.runningMs, waitingForCpuMs - earlier.waitingForCpuMs };
}
} // namespace test
