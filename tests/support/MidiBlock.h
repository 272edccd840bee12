/*
 * Event pairs a sample position with raw bytes; the factories build common channel messages, and
 * the conversions and describe turn buffers into lists that compare and print.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace test
{
/** One MIDI event as the tests write and compare it: position and raw bytes. */
struct Event
{
    int position = 0;
    std::vector<uint8_t> bytes;

    // Both position and every byte must match, so the same message at another position is a
    // different event.
    bool operator== (const Event& other) const { return position == other.position && bytes == other.bytes; }
    bool operator!= (const Event& other) const { return ! operator== (other); }
};

using Events = std::vector<Event>;

Event noteOn (int channel, int note, int velocity, int position);
Event noteOff (int channel, int note, int velocity, int position);
Event controller (int channel, int number, int value, int position);
Event programChange (int channel, int program, int position);
Event pitchBend (int channel, int value, int position);
Event raw (std::initializer_list<uint8_t> bytes, int position);

juce::MidiBuffer toBuffer (const Events& events);
Events toEvents (const juce::MidiBuffer& buffer);

/** Readable text, e.g. "@287 note-off ch1 60 vel 64". */
std::string describe (const Event& event);
// One indented line per event, or "(none)" when the list is empty.
std::string describe (const Events& events);

void PrintTo (const Event& event, std::ostream* os);
} // namespace test
