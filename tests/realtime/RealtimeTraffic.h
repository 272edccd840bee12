#pragma once

#include "support/MidiBlock.h"

#include <vector>

namespace test
{
/** Repeating block patterns for the real-time checks: each block is a list of input events. */
struct RealtimeTraffic
{
    const char* name;
    int blockSize;
    std::vector<Events> blocks;
};

/** 4 events a block, 2 keys held across loop restarts. */
RealtimeTraffic sparseTraffic();

/** 256 events a block: 64 keys restarted inside the hold window every block, controller streams,
    a System Exclusive message, and now and then All Notes Off. */
RealtimeTraffic denseTraffic();
} // namespace test
