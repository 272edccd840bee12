// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fixtures/RealtimeTraffic.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/**
    One of the real-time traffic patterns as ready-made MidiBuffers, handed out block after
    block the way a host refills the buffer it passes to a plug-in.
*/
class BenchTraffic
{
public:
    /** Room enough in every buffer for the densest block and what a plug-in adds to it. */
    static constexpr int reservedBytes = 1 << 16;

    explicit BenchTraffic (const test::RealtimeTraffic& traffic);

    /** An empty block of the same size. */
    static BenchTraffic silence (int blockSize);

    int getBlockSize() const noexcept { return blockSize; }

    /** Replaces midi's contents by the next block's bytes: one memcpy into storage that is
        already large enough, the same in every benchmark and measured on its own. */
    void refillNext (juce::MidiBuffer& midi) noexcept;

    /** Gives midi the reserved room, so that nothing grows while a benchmark runs. */
    static void reserve (juce::MidiBuffer& midi);

private:
    BenchTraffic (std::vector<juce::MidiBuffer> blocks, int blockSize);

    std::vector<juce::MidiBuffer> blocks;
    int blockSize = 0;
    size_t next = 0;
};
