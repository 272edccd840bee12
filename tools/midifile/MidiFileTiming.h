// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/**
    The clock of a Standard MIDI File: converts its ticks to seconds through the file's tempo
    map, and back. Metrical files (ticks per quarter note) follow their tempo events, 120 BPM
    until the first; time-code files (frames per second × ticks per frame) have a fixed tick
    length and ignore tempo events, as the format says.
*/
class MidiFileTiming
{
public:
    /** timeFormat is the header's division word as juce::MidiFile::getTimeFormat() gives it;
        tempoEvents may hold any events, only tempo meta events count. */
    MidiFileTiming (short timeFormat, const juce::MidiMessageSequence& tempoEvents);

    /** False for a division of 0 ticks or an unknown frame rate; nothing else is then valid. */
    bool isValid() const noexcept { return valid; }

    double ticksToSeconds (double ticks) const noexcept;

    /** The inverse of ticksToSeconds; beyond the last tempo change the last tempo goes on. */
    double secondsToTicks (double seconds) const noexcept;

    bool isMetrical() const noexcept { return metrical; }

private:
    struct Segment
    {
        double startTick = 0.0;
        double startSeconds = 0.0;
        double secondsPerTick = 0.0;
    };

    const Segment& segmentForTick (double ticks) const noexcept;
    const Segment& segmentForSeconds (double seconds) const noexcept;

    bool valid = false;
    bool metrical = true;
    std::vector<Segment> segments;
};
