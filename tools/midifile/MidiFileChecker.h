// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/**
    Walks the chunks and events of a Standard MIDI File and says what is wrong with it, before
    juce::MidiFile reads it. JUCE's reader stops quietly at a damaged event and keeps what came
    before, so a file whose chunk lengths are wrong would be taken as a shorter, different song;
    this check refuses it instead.

    Accepted: type 0 or 1, a 6-byte header, exactly the announced number of track chunks and
    nothing after them, every track a complete sequence of events ending in End of Track.
    System exclusive must come whole (F0 … F7); continuation packets (F7) are refused, as are
    status bytes that have no place in a file.
*/
class MidiFileChecker
{
public:
    /** An empty string when the file is sound, else one sentence saying what is wrong. */
    static juce::String check (const void* data, size_t size);
};
