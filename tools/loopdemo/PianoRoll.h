// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

/**
    A piano roll of a MIDI stream before and after Tarnel, one above the other, drawn into an
    image with JUCE's graphics (no display needed). Every note is a bar from its note-on to its
    note-off with a bright attack edge, so a note that is ended and struck again shows as two
    bars, and one held through shows as one.
*/
class PianoRoll
{
public:
    struct TimedMessage
    {
        juce::int64 sample = 0;
        juce::MidiMessage message;
    };

    /** length: samples shown; loopPoints: samples marked with a vertical line. */
    static juce::Image draw (const std::vector<TimedMessage>& input, const std::vector<TimedMessage>& output,
                             juce::int64 length, double sampleRate, const std::vector<juce::int64>& loopPoints);

private:
    struct Note
    {
        juce::int64 start = 0;
        juce::int64 end = 0;
        int key = 0;
    };

    static std::vector<Note> notesOf (const std::vector<TimedMessage>& events, juce::int64 length);
};
