/*
 * Builds the repeating input blocks the real-time checks replay: one sparse 512-sample block, and
 * four dense ones that differ only in their last event.
 */
#include "RealtimeTraffic.h"

namespace test
{
RealtimeTraffic sparseTraffic()
{
    return { "sparse",
             512,
             { { noteOn (1, 60, 100, 10), noteOn (1, 64, 100, 12), noteOff (1, 60, 64, 480), noteOff (1, 64, 64, 490) } } };
}

RealtimeTraffic denseTraffic()
{
    RealtimeTraffic traffic { "dense", 512, {} };

    for (int variant = 0; variant < 4; ++variant)
    {
        Events block;

        for (int channel = 1; channel <= 8; ++channel)
            for (int i = 0; i < 8; ++i)
            {
                const auto note = 36 + i * 3;
                block.push_back (noteOn (channel, note, 100, 10 + i));
                block.push_back (noteOff (channel, note, 64, 470 + i));
            }

        // With the 128 note events and one raw message, these 127 controllers, one every fourth
        // sample, make 256 events a block.
        for (int i = 0; i < 127; ++i)
            block.push_back (controller (1 + i % 8, 1, i, i * 4));

        // Longer than a MidiMessage keeps inline.
        block.push_back (raw ({ 0xf0, 0x7d, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xf7 }, 300));

        // The fourth variant swaps the raw message for All Notes Off at sample 500.
        if (variant == 3)
            block.back() = controller (1, 123, 0, 500);

        traffic.blocks.push_back (block);
    }

    return traffic;
}
} // namespace test
