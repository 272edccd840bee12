// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchTraffic.h"

namespace
{
std::vector<juce::MidiBuffer> toBuffers (const test::RealtimeTraffic& traffic)
{
    std::vector<juce::MidiBuffer> blocks;

    for (const auto& block : traffic.blocks)
        blocks.push_back (test::toBuffer (block));

    return blocks;
}
} // namespace

BenchTraffic::BenchTraffic (const test::RealtimeTraffic& traffic)
    : BenchTraffic (toBuffers (traffic), traffic.blockSize)
{
}

BenchTraffic::BenchTraffic (std::vector<juce::MidiBuffer> newBlocks, int newBlockSize)
    : blocks (std::move (newBlocks)), blockSize (newBlockSize)
{
}

BenchTraffic BenchTraffic::silence (int blockSize)
{
    return { std::vector<juce::MidiBuffer> (1), blockSize };
}

void BenchTraffic::refillNext (juce::MidiBuffer& midi) noexcept
{
    const auto& source = blocks[next].data;
    next = (next + 1) % blocks.size();

    // The pointer overload copies with memcpy; Array's overload for another array copies byte by
    // byte, which on a dense block costs more than the engine itself.
    midi.data.clearQuick();
    midi.data.addArray (source.begin(), source.size());
}

void BenchTraffic::reserve (juce::MidiBuffer& midi)
{
    midi.ensureSize (reservedBytes);
}
