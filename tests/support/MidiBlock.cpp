/*
 * Builds the tests' Event values from channel-message parameters, converts them to and from
 * juce::MidiBuffer, and renders them as text for assertions and gtest output. Channels are 1-based
 * on input, and values are cast to bytes without range checks.
 */
#include "MidiBlock.h"

#include <sstream>

namespace test
{
namespace
{
// Channels 1 to 16 map to the low nibble 0 to 15; others wrap, so channel 17 gives the same byte
// as channel 1.
uint8_t statusByte (int kind, int channel)
{
    return (uint8_t) (kind | ((channel - 1) & 0x0f));
}
} // namespace

Event noteOn (int channel, int note, int velocity, int position)
{
    return { position, { statusByte (0x90, channel), (uint8_t) note, (uint8_t) velocity } };
}

Event noteOff (int channel, int note, int velocity, int position)
{
    return { position, { statusByte (0x80, channel), (uint8_t) note, (uint8_t) velocity } };
}

Event controller (int channel, int number, int value, int position)
{
    return { position, { statusByte (0xb0, channel), (uint8_t) number, (uint8_t) value } };
}

Event programChange (int channel, int program, int position)
{
    return { position, { statusByte (0xc0, channel), (uint8_t) program } };
}

Event pitchBend (int channel, int value, int position)
{
    // The 14-bit value goes out as its low seven bits, then its high seven: 8192 becomes 0x00,
    // 0x40.
    return { position, { statusByte (0xe0, channel), (uint8_t) (value & 0x7f), (uint8_t) ((value >> 7) & 0x7f) } };
}

Event raw (std::initializer_list<uint8_t> bytes, int position)
{
    return { position, bytes };
}

juce::MidiBuffer toBuffer (const Events& events)
{
    juce::MidiBuffer buffer;

    for (const auto& e : events)
        buffer.addEvent (e.bytes.data(), (int) e.bytes.size(), e.position);

    return buffer;
}

Events toEvents (const juce::MidiBuffer& buffer)
{
    Events events;

    // Events come out in the buffer's order, which MidiBuffer keeps sorted by position.
    for (const auto m : buffer)
        events.push_back ({ m.samplePosition, std::vector<uint8_t> (m.data, m.data + m.numBytes) });

    return events;
}

std::string describe (const Event& event)
{
    std::ostringstream s;
    s << "@" << event.position << " ";

    const auto& b = event.bytes;

    if (b.empty())
        return s.str() + "(empty)";

    const auto kind = b[0] & 0xf0;
    const auto channel = (b[0] & 0x0f) + 1;
    // Missing data bytes print as -1 instead of reading past the end.
    auto arg = [&b] (size_t i) { return i < b.size() ? (int) b[i] : -1; };

    if (kind == 0x80 || kind == 0x90)
        s << (kind == 0x80 ? "note-off" : "note-on") << " ch" << channel << " " << arg (1) << " vel " << arg (2);
    else if (kind == 0xb0)
        s << "cc ch" << channel << " " << arg (1) << " = " << arg (2);
    else
    {
        s << "bytes";
        for (auto byte : b)
            s << " " << std::hex << (int) byte << std::dec;
    }

    // Note messages of the wrong length get their byte count added, since the short form above
    // would hide it.
    if ((kind == 0x80 || kind == 0x90) && b.size() != 3)
        s << " (" << b.size() << " bytes)";

    return s.str();
}

std::string describe (const Events& events)
{
    std::string text;

    for (const auto& e : events)
        text += "  " + describe (e) + "\n";

    return text.empty() ? "  (none)\n" : text;
}

// gtest finds this by argument lookup and uses it when printing Event values in failed assertions.
void PrintTo (const Event& event, std::ostream* os)
{
    *os << describe (event);
}
} // namespace test
