// SPDX-License-Identifier: GPL-3.0-or-later
#include "NoteHoldEngine.h"
#include "fixtures/MidiBlock.h"

#include <gtest/gtest.h>

using namespace test;

namespace
{
// One call to process: its length in samples, the events fed in, the events it must leave in the
// buffer, and whether a re-arm is requested.
struct Block
{
    int numSamples;
    Events in;
    Events expected;
    bool rearm = false;
};

// A sample rate of 0 or below leaves the engine unprepared, because the test then skips prepare.
struct Scenario
{
    const char* name;
    double sampleRate;
    std::vector<Block> blocks;
};

// Googletest prints a scenario by its name in test output instead of as raw bytes.
void PrintTo (const Scenario& s, std::ostream* os)
{
    *os << s.name;
}

// Shared empty event list for blocks with no input or no expected output.
const Events none;

// Each scenario runs its blocks in order through one engine; every block's output must match.
const Scenario scenarios[] = {
    { "loop restart in the same block and at the same sample holds the first note",
      44100,
      { { 512,
          { noteOn (1, 60, 100, 0), noteOff (1, 60, 64, 100), noteOn (1, 60, 90, 100) },
          { noteOn (1, 60, 100, 0) } },
        { 512, none, none },
        { 512, none, none },
        { 512, none, none },
        { 512, none, none } } },

    { "note-off at 500 is sent 1323 samples later, in the fourth block at 287",
      44100,
      { { 512, { noteOn (1, 60, 100, 0), noteOff (1, 60, 64, 500) }, { noteOn (1, 60, 100, 0) } },
        { 512, none, none },
        { 512, none, none },
        { 512, none, { noteOff (1, 60, 64, 287) } },
        { 512, none, none } } },

    { "a note-on exactly at the due sample still holds the note",
      44100,
      { { 512, { noteOn (1, 60, 100, 0), noteOff (1, 60, 64, 500) }, { noteOn (1, 60, 100, 0) } },
        { 512, none, none },
        { 512, none, none },
        { 512, { noteOn (1, 60, 80, 287) }, none },
        { 512, { noteOff (1, 60, 10, 0) }, none } } },

    { "a note-on one sample after the due sample is a new note",
      44100,
      { { 512, { noteOn (1, 60, 100, 0), noteOff (1, 60, 64, 500) }, { noteOn (1, 60, 100, 0) } },
        { 512, none, none },
        { 512, none, none },
        { 512, { noteOn (1, 60, 80, 288) }, { noteOff (1, 60, 64, 287), noteOn (1, 60, 80, 288) } } } },

    { "overlapping note-ons give one note-on and one note-off 30 ms after the last note-off",
      44100,
      { { 2048,
          { noteOn (1, 60, 100, 0), noteOn (1, 60, 90, 10), noteOff (1, 60, 1, 20), noteOff (1, 60, 2, 30) },
          { noteOn (1, 60, 100, 0), noteOff (1, 60, 2, 1353) } } } },

    { "a note-off for a key never started passes nothing",
      44100,
      { { 512, { noteOff (3, 10, 64, 5) }, none }, { 4096, none, none } } },

    { "note-on with velocity 0 is a note-off with release velocity 0",
      48000,
      { { 4096,
          { noteOn (2, 70, 100, 0), noteOn (2, 70, 0, 100) },
          { noteOn (2, 70, 100, 0), noteOff (2, 70, 0, 1540) } } } },

    { "a second note-off while one is pending moves the due time and replaces the velocity",
      48000,
      { { 4096,
          { noteOn (1, 60, 100, 0), noteOff (1, 60, 10, 100), noteOff (1, 60, 20, 1000) },
          { noteOn (1, 60, 100, 0), noteOff (1, 60, 20, 2440) } } } },

    { "All Notes Off on channel 5 releases every channel before the controller",
      44100,
      { { 512,
          { noteOn (1, 60, 100, 0), noteOn (5, 40, 100, 1), noteOn (1, 62, 100, 2), noteOff (1, 62, 64, 3),
            controller (5, 123, 0, 50) },
          { noteOn (1, 60, 100, 0), noteOn (5, 40, 100, 1), noteOn (1, 62, 100, 2), noteOff (1, 60, 0, 50),
            noteOff (1, 62, 0, 50), noteOff (5, 40, 0, 50), controller (5, 123, 0, 50) } },
        { 4096, none, none } } },

    { "All Sound Off releases held notes too",
      44100,
      { { 512,
          { noteOn (16, 127, 1, 0), controller (1, 120, 0, 7) },
          { noteOn (16, 127, 1, 0), noteOff (16, 127, 0, 7), controller (1, 120, 0, 7) } } } },

    { "other messages pass unchanged and undelayed while a note-off is held",
      44100,
      { { 512,
          { noteOn (1, 60, 100, 0), noteOff (1, 60, 64, 10), controller (1, 64, 127, 20), pitchBend (1, 9000, 30),
            programChange (1, 5, 40), raw ({ 0xf0, 0x7e, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xf7 }, 50),
            raw ({ 0xf8 }, 60), raw ({ 0xa0, 60, 30 }, 70), raw ({ 0xd3, 40 }, 80) },
          { noteOn (1, 60, 100, 0), controller (1, 64, 127, 20), pitchBend (1, 9000, 30), programChange (1, 5, 40),
            raw ({ 0xf0, 0x7e, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xf7 }, 50), raw ({ 0xf8 }, 60),
            raw ({ 0xa0, 60, 30 }, 70), raw ({ 0xd3, 40 }, 80) } },
        { 1024, none, { noteOff (1, 60, 64, 821) } } } },

    { "before the first prepare the hold window is 0 samples",
      0,
      { { 512,
          { noteOn (1, 60, 100, 0), noteOff (1, 60, 64, 100), noteOn (1, 60, 90, 100), noteOn (1, 61, 100, 200),
            noteOff (1, 61, 33, 300) },
          { noteOn (1, 60, 100, 0), noteOn (1, 61, 100, 200), noteOff (1, 61, 33, 300) } } } },

    { "positions outside the block are moved to its first and last sample",
      44100,
      { { 512,
          { noteOn (1, 60, 100, -5), controller (1, 1, 5, -1), controller (1, 2, 6, 512), noteOn (1, 61, 100, 700) },
          { noteOn (1, 60, 100, 0), controller (1, 1, 5, 0), controller (1, 2, 6, 511),
            noteOn (1, 61, 100, 511) } } } },

    { "a block of 0 samples writes at 0 and moves no due time",
      44100,
      { { 512, { noteOn (1, 60, 100, 0), noteOff (1, 60, 64, 500) }, { noteOn (1, 60, 100, 0) } },
        { 0,
          { noteOn (1, 62, 100, 3), controller (1, 7, 100, 30) },
          { noteOn (1, 62, 100, 0), controller (1, 7, 100, 0) } },
        { 512, none, none },
        { 512, none, none },
        { 512, none, { noteOff (1, 60, 64, 287) } } } },

    { "Re-arm releases every sounding note at sample 0 ahead of the block's events",
      44100,
      { { 512,
          { noteOn (1, 60, 100, 0), noteOn (9, 36, 100, 5), noteOff (9, 36, 64, 6) },
          { noteOn (1, 60, 100, 0), noteOn (9, 36, 100, 5) } },
        { 512,
          { controller (1, 1, 1, 0), noteOn (1, 60, 100, 10) },
          { noteOff (1, 60, 0, 0), noteOff (9, 36, 0, 0), controller (1, 1, 1, 0), noteOn (1, 60, 100, 10) },
          true },
        { 4096, none, none } } },

    { "due note-offs of several keys come out in time order before a later event",
      44100,
      { { 512,
          { noteOn (1, 64, 1, 0), noteOn (1, 60, 1, 0), noteOff (1, 64, 7, 10), noteOff (1, 60, 8, 20) },
          { noteOn (1, 64, 1, 0), noteOn (1, 60, 1, 0) } },
        { 2048,
          { controller (1, 1, 1, 2000) },
          { noteOff (1, 64, 7, 821), noteOff (1, 60, 8, 831), controller (1, 1, 1, 2000) } } } },

    { "malformed note messages pass unchanged, and release velocities above 127 are sent as 127",
      44100,
      { { 2048,
          { raw ({ 0x90, 0xc5, 100 }, 0), raw ({ 0x80, 0xc5, 0 }, 1), noteOn (1, 60, 100, 2), noteOff (1, 60, 200, 3) },
          { raw ({ 0x90, 0xc5, 100 }, 0), raw ({ 0x80, 0xc5, 0 }, 1), noteOn (1, 60, 100, 2),
            noteOff (1, 60, 127, 1326) } } } },
};

// Runs each entry of scenarios as a test case of its own.
class NoteHoldScenario : public ::testing::TestWithParam<Scenario>
{
};

// A fresh engine per scenario keeps scenarios apart, while the blocks of one scenario share that
// engine, so sounding keys and due samples carry from block to block.
TEST_P (NoteHoldScenario, ProducesTheExpectedBlocks)
{
    const auto& scenario = GetParam();
    NoteHoldEngine engine;

    // A positive rate sets the hold window to 30 ms in samples (1323 at 44100, 1440 at 48000); a
    // note-off at 500 is then due at 1823, which after three 512-sample blocks is sample 287 of
    // the fourth.
    if (scenario.sampleRate > 0)
        engine.prepare (scenario.sampleRate, 4096);

    for (size_t i = 0; i < scenario.blocks.size(); ++i)
    {
        // Due samples are counted across blocks: a note-off at 10 with a 1323-sample window is due
        // at 1333, which is sample 821 of a second block that follows a 512-sample first.
        const auto& block = scenario.blocks[i];
        // process reads the block's events from this buffer and leaves its output in the same
        // buffer; a 0-sample block writes its events at sample 0 and moves no due sample, so a
        // note-off due at 1823 still lands at 287, only one block later.
        auto midi = toBuffer (block.in);
        // With rearm set, every sounding and pending key is released at sample 0 with velocity 0
        // before the block's events; in the Re-arm scenario key 36 on channel 9 is released at
        // velocity 0 even though its note-off asked for 64.
        engine.process (midi, block.numSamples, block.rearm);

        // A failure prints both lists in full, with blocks counted from 1.
        const auto actual = toEvents (midi);
        EXPECT_EQ (actual, block.expected) << "block " << i + 1 << " gave:\n"
                                           << describe (actual) << "expected:\n"
                                           << describe (block.expected);
    }
}

INSTANTIATE_TEST_SUITE_P (Engine, NoteHoldScenario, ::testing::ValuesIn (scenarios));

TEST (NoteHoldEngine, HoldWindowFollowsTheSampleRate)
{
    // The window is 30 ms rounded to whole samples: 22050 × 0.03 = 661.5 becomes 662, 8000 gives
    // 240, and rates of 0 or below give 0.
    const std::pair<double, int> cases[] = { { 0.0, 0 },        { -1.0, 0 },       { 22050.0, 662 }, { 44100.0, 1323 },
                                             { 48000.0, 1440 }, { 96000.0, 2880 }, { 8000.0, 240 } };

    for (auto [rate, samples] : cases)
    {
        NoteHoldEngine engine;
        engine.prepare (rate, 512);
        EXPECT_EQ (engine.getHoldSamples(), samples) << rate;
    }
}

TEST (NoteHoldEngine, PassThroughReleasesEverythingOnceThenCopiesInputUnchanged)
{
    NoteHoldEngine engine;
    engine.prepare (44100, 512);

    // After this block, 60 on channel 1 is sounding and 61 on channel 2 has its note-off held
    // until 2 + 1323 = 1325.
    auto midi = toBuffer ({ noteOn (1, 60, 100, 0), noteOn (2, 61, 100, 1), noteOff (2, 61, 9, 2) });
    engine.process (midi, 512, false);

    // Positions are not moved on this path, and events sort around the note-offs at 0.
    midi = toBuffer ({ controller (1, 1, 1, -3), noteOn (1, 62, 100, 0), controller (1, 2, 2, 600) });
    // Both keys get note-offs of velocity 0 at sample 0, the held one included, and the engine
    // stops counting them as sounding.
    engine.passThroughReleasingAll (midi);
    EXPECT_EQ (toEvents (midi), (Events { controller (1, 1, 1, -3), noteOff (1, 60, 0, 0), noteOff (2, 61, 0, 0),
                                          noteOn (1, 62, 100, 0), controller (1, 2, 2, 600) }));
    EXPECT_EQ (engine.getNumSounding(), 0);

    midi = toBuffer ({ noteOff (1, 62, 0, 5) });
    // With nothing tracked, a second call adds nothing and passes the note-off through as it came.
    engine.passThroughReleasingAll (midi);
    EXPECT_EQ (toEvents (midi), (Events { noteOff (1, 62, 0, 5) }));

    // Notes started while passing through are not tracked: their note-offs find idle keys.
    midi = toBuffer ({ noteOff (1, 62, 0, 5) });
    engine.process (midi, 512, false);
    // The engine drops a note-off for an idle key, so the block comes back empty.
    EXPECT_TRUE (toEvents (midi).empty());
}

TEST (NoteHoldEngine, ReleaseAndPrepareOweTheSoundingKeysTheirNoteOffs)
{
    // A host that deactivates and re-activates mid-note (a buffer-size or rate change) must not
    // leave the instrument holding a note whose note-off the engine was still holding back.
    NoteHoldEngine engine;
    engine.prepare (44100, 512);

    // Leaves 60 on channel 1 sounding and 61 on channel 2 with a pending note-off due at 500 +
    // 1323 = 1823.
    auto midi = toBuffer ({ noteOn (1, 60, 100, 0), noteOn (2, 61, 100, 0), noteOff (2, 61, 1, 500) });
    engine.process (midi, 512, false);
    ASSERT_TRUE (engine.isSounding (1, 60));
    ASSERT_TRUE (engine.isPending (2, 61));

    // After release and prepare, both keys, the sounding one and the pending one alike, are
    // counted as owed and none as sounding, and the window follows the new rate: 48000 × 0.03 =
    // 1440.
    engine.release();
    engine.prepare (48000, 512);
    EXPECT_EQ (engine.getNumSounding(), 0);
    EXPECT_EQ (engine.getNumOwed(), 2);
    EXPECT_EQ (engine.getHoldSamples(), 1440);

    midi = toBuffer ({ noteOn (1, 60, 90, 0), controller (1, 7, 100, 3) });
    // Owed note-offs go first, at sample 0 with velocity 0, ahead of the block's own events, even
    // ahead of a new note-on for the same key.
    engine.process (midi, 512, false);
    EXPECT_EQ (toEvents (midi), (Events { noteOff (1, 60, 0, 0), noteOff (2, 61, 0, 0), noteOn (1, 60, 90, 0),
                                          controller (1, 7, 100, 3) }));
    EXPECT_EQ (engine.getNumOwed(), 0);

    // Owed once: the next block adds nothing.
    midi = toBuffer ({});
    engine.process (midi, 4096, false);
    EXPECT_TRUE (toEvents (midi).empty());

    // The pass-through path pays them as well, ahead of the keys it releases itself.
    engine.release();
    midi = toBuffer ({ noteOn (3, 40, 100, 2) });
    engine.passThroughReleasingAll (midi);
    EXPECT_EQ (toEvents (midi), (Events { noteOff (1, 60, 0, 0), noteOn (3, 40, 100, 2) }));

    // Nothing sounding, nothing owed.
    engine.release();
    midi = toBuffer ({});
    engine.process (midi, 512, false);
    EXPECT_TRUE (toEvents (midi).empty());
}

TEST (NoteHoldEngine, OutputPastTheLimitFollowsInTheNextBlock)
{
    // Every note-off of a full release must reach a host that takes a limited number of events
    // a block: what does not fit goes first in the next block, in order.
    NoteHoldEngine engine;
    engine.prepare (48000, 512);
    // From here on the host takes at most four events a block.
    engine.setOutputLimit (4);

    auto midi =
        toBuffer ({ noteOn (1, 60, 100, 0), noteOn (1, 61, 100, 1), noteOn (2, 62, 100, 2), controller (1, 1, 9, 3) });
    engine.process (midi, 512, false);
    // Four events fit the limit exactly, so nothing is carried over.
    EXPECT_EQ (toEvents (midi).size(), 4u);

    midi = toBuffer ({ controller (1, 7, 1, 0), controller (1, 7, 2, 1), controller (1, 123, 0, 5) });
    // All Notes Off at 5 adds three note-offs ahead of the controller, six events in all; the
    // first four go out, and the note-off for 62 on channel 2 and the controller wait.
    engine.process (midi, 512, false);
    EXPECT_EQ (toEvents (midi), (Events { controller (1, 7, 1, 0), controller (1, 7, 2, 1), noteOff (1, 60, 0, 5),
                                          noteOff (1, 61, 0, 5) }));

    midi = toBuffer ({ noteOn (3, 30, 100, 0) });
    // The carried events come first, at sample 0 and in their order, ahead of this call's input;
    // the pass-through path pays them as well.
    engine.passThroughReleasingAll (midi);
    EXPECT_EQ (toEvents (midi), (Events { noteOff (2, 62, 0, 0), controller (1, 123, 0, 0), noteOn (3, 30, 100, 0) }));

    midi = toBuffer ({});
    // Nothing is left over once the carried events have gone out.
    engine.process (midi, 512, false);
    EXPECT_TRUE (toEvents (midi).empty());
}
} // namespace
