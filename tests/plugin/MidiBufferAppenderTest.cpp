// SPDX-License-Identifier: GPL-3.0-or-later
#include "BitScan.h"
#include "MidiBufferAppender.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// One message's raw bytes and the sample position it is written at.
struct Event
{
    std::vector<juce::uint8> bytes;
    int position;
};

// Copies the buffer's whole data block, so two buffers compare on every byte addEvent stores and
// not only on the messages they yield.
std::vector<juce::uint8> storageOf (const juce::MidiBuffer& buffer)
{
    return { buffer.data.begin(), buffer.data.end() };
}

// Gives numBytes bytes of 0x55 between a leading 0xf0 and a trailing 0xf7; sysEx (2) is just f0
// f7, and numBytes must be at least 1.
std::vector<juce::uint8> sysEx (int numBytes)
{
    std::vector<juce::uint8> bytes ((size_t) numBytes, 0x55);
    bytes.front() = 0xf0;
    bytes.back() = 0xf7;
    return bytes;
}

// Shifts right until bit 0 is set, counting the shifts: 0b1000 gives 3. It never returns for 0, so
// only non-zero words may reach it.
int naiveLowestSetBit (uint64_t word)
{
    auto index = 0;

    while ((word & 1) == 0)
    {
        word >>= 1;
        ++index;
    }

    return index;
}
} // namespace

// Every size the engine hands on (one to three bytes, System Exclusive past 255 bytes), equal
// positions and the extremes, appended after events addEvent wrote itself.
TEST (MidiBufferAppender, WritesTheBytesAddEventWrites)
{
    const std::vector<Event> events {
        { { 0x90, 60, 100 }, 0 },      { { 0x80, 60, 0 }, 0 },    { { 0xf8 }, 3 },
        { { 0xc5, 12 }, 3 },           { sysEx (300), 17 },       { { 0xb0, 123, 0 }, 511 },
        { { 0x8f, 127, 127 }, 70000 }, { sysEx (2), 0x7fffffff },
    };

    // Moves the split between addEvent and append through every event, from all appended (0) to
    // none appended (events.size()).
    for (size_t firstAppended = 0; firstAppended <= events.size(); ++firstAppended)
    {
        juce::MidiBuffer added, appended;

        for (size_t i = 0; i < events.size(); ++i)
        {
            const auto& e = events[i];
            added.addEvent (e.bytes.data(), (int) e.bytes.size(), e.position);

            if (i < firstAppended)
                appended.addEvent (e.bytes.data(), (int) e.bytes.size(), e.position);
            else
                MidiBufferAppender::append (appended, e.bytes.data(), (int) e.bytes.size(), e.position);
        }

        EXPECT_EQ (storageOf (added), storageOf (appended)) << "appending from event " << firstAppended;
        EXPECT_EQ ((int) events.size(), appended.getNumEvents());
    }
}

TEST (MidiBufferAppender, NamesTheStorageThroughSwaps)
{
    juce::MidiBuffer a, b;
    // Each buffer gets its own allocation, so the two storage pointers differ before the swap.
    a.ensureSize (64);
    b.ensureSize (64);
    const auto* storageOfA = MidiBufferAppender::getStorage (a);

    a.swapWith (b);

    // getStorage must find the block that swapWith moved to b, not one remembered for a.
    EXPECT_EQ (storageOfA, MidiBufferAppender::getStorage (b));
    EXPECT_NE (storageOfA, MidiBufferAppender::getStorage (a));
}

TEST (BitScan, FindsTheLowestSetBitOfEveryWord)
{
    std::vector<uint64_t> words;

    for (int bit = 0; bit < 64; ++bit)
    {
        // For each bit: that bit alone, every bit from it upward, and it together with bit 63; in
        // each case the lowest set bit is bit itself.
        words.push_back (uint64_t { 1 } << bit);
        words.push_back (~uint64_t { 0 } << bit);
        words.push_back ((uint64_t { 1 } << bit) | (uint64_t { 1 } << 63));
    }

    // A fixed seed gives the same words on every run; zeros are dropped because the naive scan
    // would not end on them.
    juce::Random random (33);

    for (int i = 0; i < 1000; ++i)
        if (const auto word = (uint64_t) random.nextInt64(); word != 0)
            words.push_back (word);

    for (const auto word : words)
    {
        const auto expected = naiveLowestSetBit (word);
        EXPECT_EQ (expected, BitScan::lowestSetBit (word)) << std::hex << word;
        EXPECT_EQ (expected, BitScan::lowestSetBitPortable (word)) << std::hex << word;
    }
}
