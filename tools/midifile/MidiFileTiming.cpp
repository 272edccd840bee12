// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiFileTiming.h"

#include <algorithm>

namespace
{
constexpr double defaultSecondsPerQuarter = 0.5; // 120 BPM until the first tempo event
} // namespace

// Builds segments, each the tick and second where one tick length starts: one segment for time
// code, one per distinct tempo tick for metrical files. For a division of 0 or an unknown frame
// code, valid stays false and segments empty, and both converters then return 0.
MidiFileTiming::MidiFileTiming (short timeFormat, const juce::MidiMessageSequence& tempoEvents)
{
    if (timeFormat < 0)
    {
        metrical = false;
        const auto framesCode = -(int) (signed char) ((timeFormat >> 8) & 0xff);
        const auto ticksPerFrame = timeFormat & 0xff;

        // 29 stands for drop-frame 30000/1001 frames per second.
        const auto framesPerSecond = framesCode == 29 ? 30000.0 / 1001.0 : (double) framesCode;

        if ((framesCode == 24 || framesCode == 25 || framesCode == 29 || framesCode == 30) && ticksPerFrame > 0)
        {
            // Fixed tick length: 25 fps at 40 ticks per frame gives 1 / 1000 s per tick.
            segments.push_back ({ 0.0, 0.0, 1.0 / (framesPerSecond * ticksPerFrame) });
            valid = true;
        }

        return;
    }

    const auto ticksPerQuarter = (int) timeFormat;

    if (ticksPerQuarter == 0)
        return;

    segments.push_back ({ 0.0, 0.0, defaultSecondsPerQuarter / ticksPerQuarter });

    for (const auto* holder : tempoEvents)
    {
        const auto& m = holder->message;

        if (! m.isTempoMetaEvent())
            continue;

        const auto tick = juce::jmax (0.0, m.getTimeStamp());
        const auto secondsPerTick = m.getTempoSecondsPerQuarterNote() / ticksPerQuarter;
        auto& last = segments.back();

        // Several tempo events at one tick: the last one holds.
        if (tick <= last.startTick)
        {
            // This also lets a tempo event at tick 0 replace the 120 BPM default.
            last.secondsPerTick = secondsPerTick;
            continue;
        }

        // Each start time builds on the segment before: at 480 ticks per quarter and 120 BPM, a
        // tempo event at tick 960 starts at 960 × 0.5 / 480 = 1.0 s.
        const auto seconds = last.startSeconds + (tick - last.startTick) * last.secondsPerTick;
        segments.push_back ({ tick, seconds, secondsPerTick });
    }

    valid = true;
}

const MidiFileTiming::Segment& MidiFileTiming::segmentForTick (double ticks) const noexcept
{
    // upper_bound finds the first segment starting after ticks, and the one before it holds; ticks
    // before the first segment extend the first one backwards.
    auto it = std::upper_bound (segments.begin(), segments.end(), ticks,
                                [] (double t, const Segment& s) { return t < s.startTick; });
    return it == segments.begin() ? segments.front() : *(it - 1);
}

const MidiFileTiming::Segment& MidiFileTiming::segmentForSeconds (double seconds) const noexcept
{
    auto it = std::upper_bound (segments.begin(), segments.end(), seconds,
                                [] (double s, const Segment& seg) { return s < seg.startSeconds; });
    return it == segments.begin() ? segments.front() : *(it - 1);
}

double MidiFileTiming::ticksToSeconds (double ticks) const noexcept
{
    if (! valid)
        return 0.0;

    const auto& s = segmentForTick (ticks);
    return s.startSeconds + (ticks - s.startTick) * s.secondsPerTick;
}

double MidiFileTiming::secondsToTicks (double seconds) const noexcept
{
    if (! valid)
        return 0.0;

    const auto& s = segmentForSeconds (seconds);
    // The check covers a tick length of 0, which a tempo of 0 would give.
    return s.secondsPerTick > 0.0 ? s.startTick + (seconds - s.startSeconds) / s.secondsPerTick : s.startTick;
}
