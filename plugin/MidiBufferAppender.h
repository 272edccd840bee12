// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

/**
    Appends events to the end of a MidiBuffer by writing its records directly, and names the
    storage a buffer holds: the only code that knows MidiBuffer's record layout.

    MidiBuffer::addEvent walks from the front to find its insertion point, which makes a dense
    block quadratic; an event no earlier than the buffer's last goes at the end anyway. The
    record (position, size, bytes) is the one addEvent writes, which a test compares byte for
    byte with addEvent's. Real-time safe: no allocation while the buffer has room. Any thread
    that owns the buffer.

    `append` stays out of line: inlined into the engine's loops it made them larger and the
    sparse benchmark about a tenth slower.
*/
class MidiBufferAppender
{
public:
    /** Appends one event. The caller keeps positions in order and gives the message's exact
        size (as a MidiBuffer's own records or a short message have), which addEvent would
        otherwise measure. */
    static void append (juce::MidiBuffer& buffer, const juce::uint8* bytes, int numBytes, int position) noexcept;

    /** The storage a buffer holds now, to recognise it after swaps. */
    static const juce::uint8* getStorage (const juce::MidiBuffer& buffer) noexcept { return buffer.data.begin(); }

    static constexpr int recordHeaderSize = (int) (sizeof (int32_t) + sizeof (uint16_t));
};
