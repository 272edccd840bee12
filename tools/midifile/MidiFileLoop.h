// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/**
    Plays a Standard MIDI File through the note hold engine the way a DAW plays it as a clip
    looping N times, and makes the MIDI file of what the instrument receives.

    The clip is the whole file: from tick 0 to its last event (End of Track included), all
    tracks merged. Ticks become seconds through the file's tempo map and then samples at 48 kHz,
    fed to the engine in 512-sample blocks; every pass of the loop starts one clip length after
    the previous one, so a note drawn to the end of the file ends at the very sample where the
    next pass starts it again. Meta events go to no plug-in: the engine gets channel messages
    and system exclusive only. The output file keeps the input's division and, repeated for
    every pass, its tempo, time and key signature events; type 0 gives type 0, type 1 gives
    type 1 (a conductor track and the engine's output).
*/
class MidiFileLoop
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;
    static constexpr int maxLoops = 1000;
    static constexpr size_t maxFileBytes = 16 * 1024 * 1024;
    static constexpr size_t maxPlayedEvents = 1'000'000; // the file's events × loops
    static constexpr double maxPlaySeconds = 24.0 * 3600.0;

    struct TimedEvent
    {
        juce::int64 sample = 0;
        juce::MidiMessage message;
    };

    struct Result
    {
        /** Empty on success, else one sentence; nothing else is then filled in. */
        juce::String error;
        int fileType = 0;
        std::vector<TimedEvent> input;  // what the DAW plays into the plug-in
        std::vector<TimedEvent> output; // what the instrument receives
        juce::MemoryBlock file;         // the output as a Standard MIDI File
    };

    static Result run (const void* smf, size_t size, int loops);
};
