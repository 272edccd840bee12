// SPDX-License-Identifier: GPL-3.0-or-later
// Standard MIDI Files made here, byte by byte, through the looping tool: the sample timing of
// what goes in against times worked out by hand, what comes out against the literal reference
// model run over the same input, and the written file read back through JUCE's own tick
// conversion. Damaged files must give an error, never a crash, and the tool itself must leave
// no output behind when it fails.

#include "MidiFileLoop.h"
#include "MidiFileTiming.h"
#include "fixtures/ReferenceNoteHold.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes operator+ (Bytes a, const Bytes& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

Bytes vlq (uint32_t v)
{
    Bytes out { (uint8_t) (v & 0x7f) };

    while ((v >>= 7) != 0)
        out.insert (out.begin(), (uint8_t) (0x80 | (v & 0x7f)));

    return out;
}

Bytes be (uint32_t v, int n)
{
    Bytes out;

    for (int i = n - 1; i >= 0; --i)
        out.push_back ((uint8_t) (v >> (8 * i)));

    return out;
}

Bytes header (int type, int tracks, int division)
{
    return Bytes { 'M', 'T', 'h', 'd' } + be (6, 4) + be ((uint32_t) type, 2) + be ((uint32_t) tracks, 2)
           + be ((uint32_t) division & 0xffff, 2);
}

// A track chunk from raw events (delta + bytes, running status as written); End of Track added
// `endDelta` ticks after the last event.
Bytes track (const Bytes& events, uint32_t endDelta = 0)
{
    const auto body = events + vlq (endDelta) + Bytes { 0xff, 0x2f, 0x00 };
    return Bytes { 'M', 'T', 'r', 'k' } + be ((uint32_t) body.size(), 4) + body;
}

Bytes ev (uint32_t delta, const Bytes& bytes)
{
    return vlq (delta) + bytes;
}
Bytes tempo (uint32_t delta, uint32_t microsPerQuarter)
{
    return vlq (delta) + Bytes { 0xff, 0x51, 0x03 } + be (microsPerQuarter, 3);
}

struct Timed
{
    juce::int64 sample;
    Bytes bytes;

    bool operator== (const Timed& o) const { return sample == o.sample && bytes == o.bytes; }
};

void PrintTo (const Timed& t, std::ostream* os)
{
    *os << "@" << t.sample << " " << juce::String::toHexString (t.bytes.data(), (int) t.bytes.size()).toStdString();
}

std::vector<Timed> timed (const std::vector<MidiFileLoop::TimedEvent>& events)
{
    std::vector<Timed> out;

    for (const auto& e : events)
        out.push_back (
            { e.sample, Bytes (e.message.getRawData(), e.message.getRawData() + e.message.getRawDataSize()) });

    return out;
}

// The engine's part done by hand: the literal model over the same sample-timed input, cut into
// the tool's blocks, run until the input's end plus the hold window.
std::vector<Timed> referenceRun (const std::vector<Timed>& input, juce::int64 end)
{
    test::ReferenceNoteHold reference;
    reference.prepare (MidiFileLoop::sampleRate);
    bool rearm = false;
    std::vector<Timed> out;
    size_t next = 0;

    for (juce::int64 start = 0; start < end; start += MidiFileLoop::blockSize)
    {
        juce::MidiBuffer midi;

        for (; next < input.size() && input[next].sample < start + MidiFileLoop::blockSize; ++next)
            midi.addEvent (input[next].bytes.data(), (int) input[next].bytes.size(),
                           (int) (input[next].sample - start));

        reference.processBlock (midi, MidiFileLoop::blockSize, true, rearm);

        for (const auto m : midi)
            out.push_back ({ start + m.samplePosition, Bytes (m.data, m.data + m.numBytes) });
    }

    return out;
}

struct Case
{
    const char* name;
    Bytes file;
    int loops;
    int type;
    std::vector<Timed> input;
};

constexpr juce::int64 hold = 1440; // 30 ms at 48 kHz

std::vector<Case> cases()
{
    return {
        { "Type0DefaultTempo",
          header (0, 1, 480) + track (ev (0, { 0x90, 60, 100 }) + ev (480, { 0x80, 60, 64 }), 480),
          1,
          0,
          { { 0, { 0x90, 60, 100 } }, { 24000, { 0x80, 60, 64 } } } },

        // Tempo map in the conductor track: 120 BPM, then 240 BPM from tick 480, then 60 BPM
        // from tick 960; the notes live in the second track.
        { "Type1TempoChanges",
          header (1, 2, 480) + track (tempo (0, 500000) + tempo (480, 250000) + tempo (480, 1000000))
              + track (ev (480, { 0x91, 62, 90 }) + ev (480, { 0x81, 62, 0 }) + ev (240, { 0x91, 64, 90 })
                       + ev (480, { 0x81, 64, 0 })),
          1,
          1,
          { { 24000, { 0x91, 62, 90 } },
            { 36000, { 0x81, 62, 0 } },
            { 60000, { 0x91, 64, 90 } },
            { 108000, { 0x81, 64, 0 } } } },

        // Running status throughout, and note-on with velocity 0 as the note-off.
        { "RunningStatusAndVelocityZero",
          header (0, 1, 96)
              + track (ev (0, { 0x90, 60, 100 }) + ev (0, { 64, 100 }) + ev (48, { 60, 0 }) + ev (48, { 64, 0 })),
          1,
          0,
          { { 0, { 0x90, 60, 100 } },
            { 0, { 0x90, 64, 100 } },
            { 12000, { 0x90, 60, 0 } },
            { 24000, { 0x90, 64, 0 } } } },

        // A note drawn to the end of the file, looped three times: the DAW ends and restarts it
        // at every loop point.
        { "NoteDrawnToTheEndLoops",
          header (0, 1, 480) + track (ev (0, { 0x90, 48, 110 }) + ev (1920, { 0x80, 48, 40 })),
          3,
          0,
          { { 0, { 0x90, 48, 110 } },
            { 96000, { 0x80, 48, 40 } },
            { 96000, { 0x90, 48, 110 } },
            { 192000, { 0x80, 48, 40 } },
            { 192000, { 0x90, 48, 110 } },
            { 288000, { 0x80, 48, 40 } } } },

        // Time-code division: 25 frames of 40 ticks, a millisecond a tick; tempo events do not
        // count there. Controllers and System Exclusive reach the engine, meta events do not.
        { "SmpteDivisionSysexAndControllers",
          header (0, 1, 0xe728)
              + track (tempo (0, 250000) + ev (0, { 0xf0, 0x04, 0x7d, 0x01, 0x02, 0xf7 }) + ev (500, { 0xb0, 64, 127 })
                       + ev (0, { 0x90, 72, 80 }) + ev (250, { 0x80, 72, 0 }) + ev (0, { 0xff, 0x01, 0x02, 'h', 'i' })),
          2,
          0,
          { { 0, { 0xf0, 0x7d, 0x01, 0x02, 0xf7 } },
            { 24000, { 0xb0, 64, 127 } },
            { 24000, { 0x90, 72, 80 } },
            { 36000, { 0x80, 72, 0 } },
            { 36000, { 0xf0, 0x7d, 0x01, 0x02, 0xf7 } },
            { 60000, { 0xb0, 64, 127 } },
            { 60000, { 0x90, 72, 80 } },
            { 72000, { 0x80, 72, 0 } } } },
    };
}

class MidiFileLoopCases : public ::testing::TestWithParam<Case>
{
};

TEST_P (MidiFileLoopCases, PlaysAtTheFilesTimingAndMatchesTheEngineRunByHand)
{
    const auto& c = GetParam();
    const auto result = MidiFileLoop::run (c.file.data(), c.file.size(), c.loops);
    ASSERT_EQ (result.error, "");
    EXPECT_EQ (result.fileType, c.type);
    EXPECT_EQ (timed (result.input), c.input);

    const auto expectedOut = referenceRun (c.input, c.input.back().sample + hold + 1);
    EXPECT_EQ (timed (result.output), expectedOut);

    // The written file, read back and timed by JUCE's own converter: same events, each within
    // a tick of its sample.
    juce::MidiFile written;
    juce::MemoryInputStream stream (result.file, false);
    int writtenType = -1;
    ASSERT_TRUE (written.readFrom (stream, false, &writtenType));
    EXPECT_EQ (writtenType, c.type);
    EXPECT_EQ (written.getNumTracks(), c.type == 0 ? 1 : 2);
    juce::MidiFile parsed (written);
    parsed.convertTimestampTicksToSeconds();

    juce::MidiMessageSequence all;

    for (int t = 0; t < parsed.getNumTracks(); ++t)
        all.addSequence (*parsed.getTrack (t), 0.0);

    std::vector<Timed> fromFile;
    std::vector<double> seconds;

    for (const auto* h : all)
        if (! h->message.isMetaEvent())
        {
            seconds.push_back (h->message.getTimeStamp());
            fromFile.push_back (
                { 0, Bytes (h->message.getRawData(), h->message.getRawData() + h->message.getRawDataSize()) });
        }

    ASSERT_EQ (fromFile.size(), expectedOut.size());
    const auto tickSeconds = MidiFileTiming (written.getTimeFormat(), {}).ticksToSeconds (1.0); // at the default tempo

    for (size_t i = 0; i < fromFile.size(); ++i)
    {
        EXPECT_EQ (fromFile[i].bytes, expectedOut[i].bytes) << "event " << i;
        EXPECT_NEAR (seconds[i], (double) expectedOut[i].sample / MidiFileLoop::sampleRate, tickSeconds)
            << "event " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Files, MidiFileLoopCases, ::testing::ValuesIn (cases()),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (MidiFileLoop, ANoteDrawnToTheEndComesOutAsOneNote)
{
    const auto file = header (1, 1, 480) + track (ev (0, { 0x90, 48, 110 }) + ev (1920, { 0x80, 48, 40 }));
    const auto result = MidiFileLoop::run (file.data(), file.size(), 4);
    ASSERT_EQ (result.error, "");

    const std::vector<Timed> expected { { 0, { 0x90, 48, 110 } }, { 4 * 96000 + hold, { 0x80, 48, 40 } } };
    EXPECT_EQ (timed (result.output), expected);
}

TEST (MidiFileTiming, TicksAndSecondsBothWaysAcrossTempoChanges)
{
    juce::MidiMessageSequence tempi;
    tempi.addEvent (juce::MidiMessage::tempoMetaEvent (250000), 480);
    tempi.addEvent (juce::MidiMessage::tempoMetaEvent (1000000), 960);
    tempi.addEvent (juce::MidiMessage::tempoMetaEvent (750000), 960); // the last at one tick holds
    const MidiFileTiming timing (480, tempi);

    const std::pair<double, double> points[] = { { 0, 0 },       { 240, 0.25 }, { 480, 0.5 },
                                                 { 720, 0.625 }, { 960, 0.75 }, { 1440, 1.5 } };

    for (const auto& [tick, seconds] : points)
    {
        EXPECT_DOUBLE_EQ (timing.ticksToSeconds (tick), seconds) << tick;
        EXPECT_NEAR (timing.secondsToTicks (seconds), tick, 1e-9) << seconds;
    }

    EXPECT_FALSE (MidiFileTiming (0, {}).isValid());
    EXPECT_FALSE (MidiFileTiming ((short) 0xe600, {}).isValid()); // 26 frames per second does not exist
    EXPECT_NEAR (MidiFileTiming ((short) 0xe350, {}).ticksToSeconds (80 * 30000.0 / 1001.0), 1.0,
                 1e-12); // drop-frame 29.97
}

// A sound file with tempo, running status and System Exclusive, the base for the damage below.
Bytes soundFile()
{
    return header (1, 2, 480) + track (tempo (0, 500000) + ev (0, { 0xff, 0x58, 0x04, 4, 2, 24, 8 }))
           + track (ev (0, { 0xf0, 0x03, 0x7d, 0x00, 0xf7 }) + ev (0, { 0x90, 60, 100 }) + ev (240, { 62, 100 })
                    + ev (240, { 60, 0 }) + ev (0, { 0x80, 62, 0 }));
}

TEST (MidiFileLoop, DamagedFilesGiveAnErrorLine)
{
    auto withByte = [] (Bytes b, size_t at, uint8_t v)
    {
        b[at] = v;
        return b;
    };
    const auto good = soundFile();

    struct Damage
    {
        const char* name;
        Bytes file;
        const char* expected; // a part of the error sentence
    };

    const size_t t1 = 14; // first track chunk
    const auto t1Len = (size_t) ((good[t1 + 4] << 24) | (good[t1 + 5] << 16) | (good[t1 + 6] << 8) | good[t1 + 7]);
    const auto t2 = t1 + 8 + t1Len;

    const Damage damages[] = {
        { "empty", {}, "empty" },
        { "not MIDI", Bytes { 'R', 'I', 'F', 'F', 0, 0, 0, 4, 'W', 'A', 'V', 'E' }, "no MThd" },
        { "header length 8", withByte (good, 7, 8), "length other than 6" },
        { "type 2", withByte (good, 9, 2), "type 2" },
        { "type 0 with two tracks", withByte (good, 9, 0), "exactly one track" },
        { "no tracks announced", withByte (good, 11, 0), "no tracks" },
        { "division 0", withByte (withByte (good, 12, 0), 13, 0), "division is 0" },
        { "track length one short", withByte (good, t1 + 7, (uint8_t) (t1Len - 1)), "track 1" },
        { "track length one long", withByte (good, t1 + 7, (uint8_t) (t1Len + 1)), "after End of Track" },
        { "track length huge", withByte (good, t2 + 4, 0x7f), "cut short" },
        { "chunk name wrong", withByte (good, t2, 'X'), "chunk 'XTrk'" },
        { "trailing bytes", good + Bytes { 0, 0, 0 }, "after the last track" },
        { "data byte without status", header (0, 1, 96) + track (ev (0, { 60, 100 })), "no status" },
        { "split System Exclusive", header (0, 1, 96) + track (ev (0, { 0xf0, 0x02, 0x7d, 0x01 })), "packets" },
        { "continuation packet", header (0, 1, 96) + track (ev (0, { 0xf7, 0x01, 0x7d })), "continuation" },
        { "System Exclusive holding a status", header (0, 1, 96) + track (ev (0, { 0xf0, 0x03, 0x7d, 0x90, 0xf7 })),
          "status byte" },
        { "tempo of two bytes", header (0, 1, 96) + track (ev (0, { 0xff, 0x51, 0x02, 0x07, 0xa1 })), "3 bytes" },
        { "real-time byte", header (0, 1, 96) + track (ev (0, { 0xf8 })), "no place" },
        { "time of five bytes", header (0, 1, 96) + track (Bytes { 0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 60, 1 }),
          "time of an event" },
        { "unknown frame rate", withByte (withByte (good, 12, 0xe6), 13, 0x28), "frame rate" },
    };

    for (const auto& d : damages)
    {
        const auto result = MidiFileLoop::run (d.file.data(), d.file.size(), 1);
        EXPECT_TRUE (result.error.contains (d.expected) && result.error.isNotEmpty()) << d.name << ": " << result.error;
        EXPECT_FALSE (result.error.containsChar ('\n')) << d.name;
        EXPECT_EQ (result.file.getSize(), 0u) << d.name;
    }

    // Every cut of the sound file is refused.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_NE (MidiFileLoop::run (good.data(), n, 1).error, "") << "cut to " << n << " bytes";

    EXPECT_EQ (MidiFileLoop::run (good.data(), good.size(), 1).error, "");
}

TEST (MidiFileLoop, RandomDamageNeverCrashes)
{
    const auto good = soundFile();
    std::mt19937 random (0x5eed);
    int refused = 0;

    for (int i = 0; i < 3000; ++i)
    {
        auto file = good;

        for (int flips = 1 + (int) (random() % 4); flips > 0; --flips)
            file[random() % file.size()] = (uint8_t) random();

        const auto result = MidiFileLoop::run (file.data(), file.size(), 2);
        refused += result.error.isNotEmpty() ? 1 : 0;
        EXPECT_EQ (result.error.isEmpty(), result.file.getSize() > 0) << "seed step " << i;
    }

    EXPECT_GT (refused, 0);
}

TEST (MidiFileLoop, LimitsAreRefused)
{
    const auto good = soundFile();
    EXPECT_NE (MidiFileLoop::run (good.data(), good.size(), 0).error, "");
    EXPECT_NE (MidiFileLoop::run (good.data(), good.size(), MidiFileLoop::maxLoops + 1).error, "");

    // A clip of 2^27 ticks at 1 tick per quarter and 120 BPM: about two years.
    const auto endless = header (0, 1, 1) + track (ev (0, { 0x90, 60, 1 }), 0x7ffffff);
    EXPECT_TRUE (MidiFileLoop::run (endless.data(), endless.size(), 1).error.contains ("hours"));
}

//==============================================================================
// The command-line tool itself: exit codes, one error line, no output left behind on failure.
struct ToolRun
{
    int exitCode = -1;
    juce::String output;
};

ToolRun runTool (const juce::StringArray& args)
{
    juce::ChildProcess process;
    juce::StringArray command;
#ifdef TARNEL_TEST_EMULATOR
    command.add (TARNEL_TEST_EMULATOR); // a cross build's tool runs under the emulator too
#endif
    command.add (TARNEL_MIDIFILE_PATH);
    command.addArray (args);
    ToolRun run;

    if (process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        run.output = process.readAllProcessOutput();
        process.waitForProcessToFinish (10000);
        run.exitCode = (int) process.getExitCode();
    }

    return run;
}

TEST (MidiFileTool, WritesTheResultOrOneErrorLineAndNoFile)
{
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tarnel-midifile", "");
    ASSERT_TRUE (folder.createDirectory());
    const auto in = folder.getChildFile ("in.mid");
    const auto out = folder.getChildFile ("out.mid");

    const auto good = header (0, 1, 480) + track (ev (0, { 0x90, 48, 110 }) + ev (1920, { 0x80, 48, 40 }));
    ASSERT_TRUE (in.replaceWithData (good.data(), good.size()));

    auto run = runTool ({ in.getFullPathName(), out.getFullPathName(), "--loops", "3" });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("3 note-ons in, 1 out")) << run.output;

    juce::MidiFile written;
    juce::FileInputStream stream (out);
    ASSERT_TRUE (written.readFrom (stream));
    int noteOns = 0;

    for (const auto* h : *written.getTrack (0))
        noteOns += h->message.isNoteOn() ? 1 : 0;

    EXPECT_EQ (noteOns, 1);
    ASSERT_TRUE (out.deleteFile());

    const std::pair<const char*, Bytes> bad[] = { { "empty", {} },
                                                  { "cut short", Bytes (good.begin(), good.end() - 5) } };

    for (const auto& [name, bytes] : bad)
    {
        ASSERT_TRUE (in.replaceWithData (bytes.data(), bytes.size())
                     && in.create()); // JUCE deletes a file replaced by nothing
        run = runTool ({ in.getFullPathName(), out.getFullPathName() });
        EXPECT_EQ (run.exitCode, 1) << name;
        EXPECT_TRUE (run.output.startsWith ("tarnel_midifile: ")) << name << ": " << run.output;
        EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << name << ": " << run.output;
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << name; // only in.mid
    }

    // A failed run leaves an existing output as it was.
    ASSERT_TRUE (out.replaceWithText ("before"));
    run = runTool ({ in.getFullPathName(), out.getFullPathName() });
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_EQ (out.loadFileAsString(), "before");

    const juce::StringArray usageErrors[] = { {},
                                              { in.getFullPathName() },
                                              { in.getFullPathName(), out.getFullPathName(), "--loops", "0" },
                                              { in.getFullPathName(), out.getFullPathName(), "--loops", "x" },
                                              { in.getFullPathName(), out.getFullPathName(), "--loops" } };

    for (const auto& args : usageErrors)
        EXPECT_EQ (runTool (args).exitCode, 2) << args.joinIntoString (" ");

    folder.deleteRecursively();
}
} // namespace
