// SPDX-License-Identifier: GPL-3.0-or-later
// Random MIDI streams through the processor and through the literal reference model must give
// byte-identical output, block for block. Every stream has its own seed, printed on failure.

#include "TarnelProcessor.h"
#include "EnabledSwitch.h"
#include "fixtures/MidiBlock.h"
#include "fixtures/ReferenceNoteHold.h"

#include <gtest/gtest.h>

#include <random>

using namespace test;

namespace
{
// One traffic profile: `streams` seeded streams run in turn, each gets `blocksPerStream` blocks,
// and each block holds between 0 and `maxEventsPerBlock` events drawn from the listed channels and
// notes.
struct Traffic
{
    const char* name;
    int streams;
    int blocksPerStream;
    int maxEventsPerBlock;
    // Channels are 1-based, from 1 to 16. event() subtracts one to form the status byte's low
    // nibble, so a note-on on channel 1 becomes status 0x90.
    std::vector<int> channels;
    std::vector<int> notes;
};

class StreamGenerator
{
public:
    StreamGenerator (const Traffic& t, uint32_t seed) : traffic (t), random (seed) {}

    // The list includes 0 so that empty blocks are exercised. Its largest size, 2048, equals the
    // maximum block size the test passes to prepareToPlay.
    int blockSize()
    {
        static const int sizes[] = { 0, 1, 2, 7, 64, 128, 256, 441, 512, 1024, 2048 };
        return sizes[pick (std::size (sizes))];
    }

    Events events (int numSamples)
    {
        Events events;
        // pick (max + 1) yields 0 to max inclusive. The + 1 also keeps pick's argument at least 1
        // when max is 0.
        const auto count = (int) pick ((size_t) traffic.maxEventsPerBlock + 1);

        for (int i = 0; i < count; ++i)
            events.push_back (event (position (numSamples)));

        return events;
    }

    // pick (100) gives 0 to 99, so chance (5) is true for 5 of the 100 values, chance (0) is never
    // true and chance (100) always is.
    bool chance (int percent) { return (int) pick (100) < percent; }

    double sampleRate()
    {
        static const double rates[] = { 8000, 22050, 44100, 48000, 88200, 96000, 192000 };
        return rates[pick (std::size (rates))];
    }

private:
    // Uniform over 0 to n - 1. n must be at least 1, because n = 0 would wrap n - 1 to the largest
    // size_t. Every draw in this class comes from the one engine, so reordering or adding calls
    // changes the stream that a given seed produces.
    size_t pick (size_t n) { return std::uniform_int_distribution<size_t> (0, n - 1) (random); }
    int anyOf (const std::vector<int>& v) { return v[pick (v.size())]; }
    uint8_t dataByte() { return (uint8_t) pick (128); }

    int position (int numSamples)
    {
        // About 5% of events land 1 to 8 samples before the block, and about 5% of the rest land
        // at its end or up to 7 samples past it. std::max keeps pick's argument at 1 for an empty
        // block, which puts in-range events at 0.
        if (chance (5))
            return -1 - (int) pick (8);

        if (chance (5))
            return numSamples + (int) pick (8);

        return (int) pick ((size_t) std::max (1, numSamples));
    }

    Event event (int at)
    {
        const auto channel = anyOf (traffic.channels);
        const auto note = anyOf (traffic.notes);
        // Each threshold below is a cumulative percentage. For example, rolls 70 to 75 (6%) give a
        // note-on with velocity 0, which MIDI treats as a note-off, and rolls 86 to 88 give a
        // pitch bend over the full 14-bit range 0 to 16383.
        const auto roll = pick (100);

        if (roll < 38)
            return noteOn (channel, note, 1 + (int) pick (127), at);
        if (roll < 70)
            return noteOff (channel, note, (int) pick (128), at);
        if (roll < 76)
            return noteOn (channel, note, 0, at);
        // Controllers 120 and 123 are the standard All Sound Off and All Notes Off. The next case
        // sends the sustain pedal, controller 64, half the time and any controller number
        // otherwise.
        if (roll < 79)
            return controller (channel, chance (50) ? 120 : 123, 0, at);
        if (roll < 86)
            return controller (channel, chance (50) ? 64 : dataByte(), dataByte(), at);
        if (roll < 89)
            return pitchBend (channel, (int) pick (16384), at);
        if (roll < 91)
            return programChange (channel, dataByte(), at);
        // A ten-byte system-exclusive message, framed by 0xf0 and 0xf7, with eight random data
        // bytes.
        if (roll < 93)
            return raw ({ 0xf0, 0x7d, dataByte(), dataByte(), dataByte(), dataByte(), dataByte(), dataByte(),
                          dataByte(), 0xf7 },
                        at);
        // 0xf8 is the one-byte timing clock, a system real-time message.
        if (roll < 95)
            return raw ({ 0xf8 }, at);
        // Polyphonic key pressure on the chosen channel and note.
        if (roll < 97)
            return raw ({ (uint8_t) (0xa0 | (channel - 1)), (uint8_t) note, dataByte() }, at);
        // This case and the next carry a data byte with its top bit set: 0x80 | note here, and
        // velocity 0xc8 below. Such a byte is not valid as a MIDI data byte.
        if (roll < 98)
            return raw ({ (uint8_t) (0x90 | (channel - 1)), (uint8_t) (0x80 | note), 100 }, at);
        if (roll < 99)
            return raw ({ (uint8_t) (0x80 | (channel - 1)), (uint8_t) note, 0xc8 }, at);

        // Channel pressure takes the remaining 1%, roll 99.
        return raw ({ (uint8_t) (0xd0 | (channel - 1)), dataByte() }, at);
    }

    const Traffic& traffic;
    std::mt19937 random;
};

std::vector<uint8_t> bytesOf (const juce::MidiBuffer& b)
{
    // Copies the buffer's raw storage, so the comparison covers each event's sample position, its
    // message bytes and the order of events.
    return { b.data.begin(), b.data.end() };
}

class Differential : public ::testing::TestWithParam<Traffic>
{
};

TEST_P (Differential, EngineMatchesTheReferenceByteForByte)
{
    const auto& traffic = GetParam();

    // One processor for all streams (building one starts its services); each stream starts it
    // afresh: enabled, no Re-arm pending, tables cleared, and sometimes never prepared (rate 0).
    TarnelProcessor processor;

    for (int stream = 0; stream < traffic.streams; ++stream)
    {
        // Each stream's seed is a fixed base plus the stream's index, so a failing stream reported
        // by its seed can be regenerated on its own.
        const auto seed = (uint32_t) (0x5eed0000u + (uint32_t) stream);
        StreamGenerator gen (traffic, seed);

        ReferenceNoteHold reference;
        // Mirrors requestRearm on the processor, so the reference sees the same pending re-arm.
        // `enabled` likewise mirrors the switch set through setEnabled.
        bool referenceRearm = false;
        bool enabled = true;
        test::setEnabled (processor, true);

        // About 10% of streams use rate 0. Both sides always get the same rate.
        const auto rate = gen.chance (90) ? gen.sampleRate() : 0.0;
        processor.prepareToPlay (rate, 2048);
        reference.prepare (rate);

        // Preparing owes the previous stream's sounding keys their note-offs; an empty block pays
        // them, so that the stream starts from nothing, as the reference does.
        {
            juce::AudioBuffer<float> noAudio (2, 0);
            juce::MidiBuffer owed;
            processor.processBlock (noAudio, owed);
        }

        for (int block = 0; block < traffic.blocksPerStream; ++block)
        {
            // The reconfigurations are drawn before the block's size and events and are applied to
            // both sides in the same order, so processor and reference see one call sequence.
            if (gen.chance (2))
            {
                const auto rate = gen.sampleRate();
                processor.prepareToPlay (rate, 2048);
                reference.prepare (rate);
            }

            if (gen.chance (1))
            {
                processor.releaseResources();
                reference.release();
            }

            if (gen.chance (4))
            {
                processor.requestRearm();
                referenceRearm = true;
            }

            if (gen.chance (4))
            {
                enabled = ! enabled;
                test::setEnabled (processor, enabled);
            }

            const auto bypassed = gen.chance (4);
            const auto numSamples = gen.blockSize();
            const auto input = gen.events (numSamples);

            auto actual = toBuffer (input);
            // Each side rewrites its buffer in place, so each gets its own copy of the same input.
            auto expected = toBuffer (input);
            juce::AudioBuffer<float> audio (2, numSamples);

            // A bypassed block tests the processor's bypass path against the reference's
            // pass-through that releases everything.
            if (bypassed)
            {
                processor.processBlockBypassed (audio, actual);
                reference.passThroughReleasingAll (expected);
            }
            else
            {
                processor.processBlock (audio, actual);
                reference.processBlock (expected, numSamples, enabled, referenceRearm);
            }

            // FAIL is fatal, so the test stops at the first differing block and reports the seed,
            // the block index, the block's settings and all three event lists.
            if (bytesOf (actual) != bytesOf (expected))
            {
                FAIL() << traffic.name << ": stream seed 0x" << std::hex << seed << std::dec << ", block " << block
                       << " (" << numSamples << " samples" << (bypassed ? ", bypassed" : "")
                       << (enabled ? "" : ", disabled") << ")\ninput:\n"
                       << describe (input) << "engine:\n"
                       << describe (toEvents (actual)) << "reference:\n"
                       << describe (toEvents (expected));
            }
        }
    }
}

// The profiles trade breadth for density. "few keys" makes events collide often on the same
// channel and note, while "dense" allows up to 300 events per block and so runs fewer streams.
INSTANTIATE_TEST_SUITE_P (
    RandomStreams, Differential,
    ::testing::Values (Traffic { "few keys", 4000, 40, 12, { 1, 2 }, { 60, 61 } },
                       Traffic { "many keys", 1500, 40, 24, { 1, 2, 10, 16 }, { 0, 36, 60, 61, 62, 64, 100, 127 } },
                       Traffic {
                           "dense", 150, 30, 300, { 1, 2, 3, 4, 5, 6, 7, 8 }, { 36, 38, 40, 42, 60, 62, 64, 65 } }),
    [] (const auto& info)
    {
        std::string name = info.param.name;
        // Google Test parameter names may hold only letters, digits and underscores, so "few keys"
        // becomes few_keys.
        std::replace (name.begin(), name.end(), ' ', '_');
        return name;
    });
} // namespace
