// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiFileLoop.h"

#include "MidiFileChecker.h"
#include "MidiFileTiming.h"
#include "NoteHoldEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// A played event's time in file ticks and the message it came from; the pointer is into the
// juce::MidiFile read in run, so events are only usable while that file lives.
struct FileEvent
{
    double tick = 0.0;
    const juce::MidiMessage* message = nullptr;
};

// True for channel messages (status 0x80 to 0xEF) and system exclusive (0xF0); meta events (0xFF)
// and empty messages are left out.
bool reachesPlugin (const juce::MidiMessage& m)
{
    const auto status = m.getRawDataSize() > 0 ? m.getRawData()[0] : 0;
    return status >= 0x80 && (status < 0xf0 || status == 0xf0);
}

bool belongsToConductor (const juce::MidiMessage& m)
{
    return m.isTempoMetaEvent() || m.isTimeSignatureMetaEvent() || m.isKeySignatureMetaEvent();
}

// All tracks merged by time; at one tick note-offs come before everything else (as JUCE's
// reader already orders each track), so a key ended and struck again at one tick is restarted.
std::vector<FileEvent> playedEvents (const juce::MidiFile& file)
{
    std::vector<FileEvent> events;

    for (int t = 0; t < file.getNumTracks(); ++t)
        for (const auto* holder : *file.getTrack (t))
            if (reachesPlugin (holder->message))
                events.push_back ({ holder->message.getTimeStamp(), &holder->message });

    // stable_sort keeps events of equal tick and rank in track order, and in their order within
    // each track.
    std::stable_sort (events.begin(), events.end(),
                      [] (const FileEvent& a, const FileEvent& b)
                      {
                          const auto rank = [] (const FileEvent& e) { return e.message->isNoteOff() ? 0 : 1; };
                          return a.tick != b.tick ? a.tick < b.tick : rank (a) < rank (b);
                      });
    return events;
}

juce::MidiMessage at (const juce::MidiMessage& m, double tick)
{
    juce::MidiMessage copy (m);
    copy.setTimeStamp (tick);
    return copy;
}
} // namespace

MidiFileLoop::Result MidiFileLoop::run (const void* smf, size_t size, int loops)
{
    Result result;

    if (loops < 1 || loops > maxLoops)
        return { "the number of loops must lie between 1 and " + juce::String (maxLoops) };

    if (size > maxFileBytes)
        return { "the file is larger than " + juce::String ((int) (maxFileBytes / (1024 * 1024))) + " MB" };

    if (auto problem = MidiFileChecker::check (smf, size); problem.isNotEmpty())
        return { problem };

    juce::MidiFile file;
    juce::MemoryInputStream stream (smf, size, false);

    // false asks JUCE not to add note-offs for unmatched note-ons, so the engine sees the notes as
    // written.
    if (! file.readFrom (stream, false, &result.fileType))
        return { "the file could not be read as a MIDI file" };

    juce::MidiMessageSequence conductor;

    for (int t = 0; t < file.getNumTracks(); ++t)
        for (const auto* holder : *file.getTrack (t))
            if (belongsToConductor (holder->message))
                conductor.addEvent (holder->message);

    conductor.sort();
    const MidiFileTiming timing (file.getTimeFormat(), conductor);

    if (! timing.isValid())
        return { "the header's division names no known frame rate" };

    const auto events = playedEvents (file);
    const auto loopTicks = file.getLastTimestamp();
    const auto loopSeconds = timing.ticksToSeconds (loopTicks);

    // Compared in double so events × loops cannot overflow.
    if ((double) events.size() * loops > (double) maxPlayedEvents)
        return { "too many events: " + juce::String ((juce::int64) events.size()) + " × " + juce::String (loops)
                 + " loops is more than " + juce::String ((juce::int64) maxPlayedEvents) };

    // The tick bound allows loops + 1 clip lengths within half of int's maximum.
    if (loopSeconds * loops > maxPlaySeconds
        || loopTicks * (loops + 1) > (double) (std::numeric_limits<int>::max() / 2))
        return { "the loops would last longer than " + juce::String ((int) (maxPlaySeconds / 3600)) + " hours" };

    const auto toSample = [] (double seconds) { return (juce::int64) std::llround (seconds * sampleRate); };

    // Pass p is shifted by p clip lengths: with a 2 s clip, an event 0.5 s in on pass 1 lands at
    // 2.5 s, sample 120000. Passes in order with sorted events inside each keep result.input in
    // sample order, which the block loop relies on.
    for (int pass = 0; pass < loops; ++pass)
        for (const auto& e : events)
            result.input.push_back ({ toSample (pass * loopSeconds + timing.ticksToSeconds (e.tick)), *e.message });

    // Run on past the last pass until the last held note-off is out.
    NoteHoldEngine engine;
    engine.prepare (sampleRate, blockSize);
    const auto lastInput = result.input.empty() ? (juce::int64) 0 : result.input.back().sample;
    // The later of the last pass's end and one past the last input, plus the engine's hold time: a
    // 2 s clip looped twice runs to sample 192000 + hold + 1.
    const auto end = std::max (toSample (loops * loopSeconds), lastInput + 1) + engine.getHoldSamples() + 1;

    juce::MidiBuffer midi;
    size_t next = 0;

    for (juce::int64 blockStart = 0; blockStart < end; blockStart += blockSize)
    {
        midi.clear();

        // next only moves forward: each block takes the input events before its end, at their
        // offset within the block.
        for (; next < result.input.size() && result.input[next].sample < blockStart + blockSize; ++next)
        {
            const auto& m = result.input[next].message;
            midi.addEvent (m.getRawData(), m.getRawDataSize(), (int) (result.input[next].sample - blockStart));
        }

        engine.process (midi, blockSize, false);

        // The engine works on the buffer in place; what it holds afterwards is the output, at
        // block start plus position.
        for (const auto e : midi)
            result.output.push_back ({ blockStart + e.samplePosition, e.getMessage() });
    }

    // Back to ticks: the pass a sample falls in, then that pass's tempo map.
    const auto toTick = [&] (juce::int64 sample)
    {
        const auto seconds = (double) sample / sampleRate;
        // Samples in the run-on after the last pass clamp to the last pass, so their ticks follow
        // its tempo map past the clip; a 0-second clip puts everything in pass 0. Example: 2 s
        // clip, sample 120000 is 2.5 s, pass 1, tick loopTicks + secondsToTicks (0.5).
        auto pass = loopSeconds > 0.0 ? (int) std::floor (seconds / loopSeconds) : 0;
        pass = juce::jlimit (0, loops - 1, pass);
        return std::round (pass * loopTicks + timing.secondsToTicks (seconds - pass * loopSeconds));
    };

    juce::MidiMessageSequence tempoMap, played;

    for (int pass = 0; pass < loops; ++pass)
        for (const auto* holder : conductor)
            tempoMap.addEvent (at (holder->message, pass * loopTicks + holder->message.getTimeStamp()));

    for (const auto& e : result.output)
        played.addEvent (at (e.message, toTick (e.sample)));

    // End of Track goes after everything written, never before the last pass's end.
    const auto endTick = std::max ({ loopTicks * loops, tempoMap.getEndTime(), played.getEndTime() });
    juce::MidiFile out;

    // A positive division is ticks per quarter note; otherwise the high byte is a negative frame
    // code and the low byte ticks per frame, so a high byte of -25 and a low byte of 40 mean 25
    // fps and 40 ticks.
    if (file.getTimeFormat() > 0)
        out.setTicksPerQuarterNote (file.getTimeFormat());
    else
        out.setSmpteTimeFormat (-(int) (signed char) ((file.getTimeFormat() >> 8) & 0xff), file.getTimeFormat() & 0xff);

    // Type 0 merges conductor and played events into one track; type 1 writes them as two tracks
    // ending at the same tick.
    if (result.fileType == 0)
    {
        tempoMap.addSequence (played, 0.0);
        tempoMap.addEvent (at (juce::MidiMessage::endOfTrack(), endTick));
        out.addTrack (tempoMap);
    }
    else
    {
        tempoMap.addEvent (at (juce::MidiMessage::endOfTrack(), endTick));
        played.addEvent (at (juce::MidiMessage::endOfTrack(), endTick));
        out.addTrack (tempoMap);
        out.addTrack (played);
    }

    juce::MemoryOutputStream bytes (result.file, false);

    if (! out.writeTo (bytes, result.fileType))
        return { "the output could not be written" };

    bytes.flush();
    return result;
}
