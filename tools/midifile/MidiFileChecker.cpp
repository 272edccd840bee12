// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiFileChecker.h"

#include <cstdint>

namespace
{
// A cursor over a byte range: every read checks what is left and returns false instead of going
// past the end.
class Reader
{
public:
    Reader (const uint8_t* d, size_t n) : data (d), size (n) {}

    size_t position() const noexcept { return pos; }
    size_t remaining() const noexcept { return size - pos; }

    bool read (uint8_t& byte) noexcept
    {
        if (pos >= size)
            return false;

        byte = data[pos++];
        return true;
    }

    // Most significant byte first: 00 00 00 06 gives 6.
    bool readBigEndian (int numBytes, uint32_t& value) noexcept
    {
        if (remaining() < (size_t) numBytes)
            return false;

        value = 0;

        for (int i = 0; i < numBytes; ++i)
            value = (value << 8) | data[pos++];

        return true;
    }

    // At most four bytes, as the format allows (values up to 0x0fffffff).
    bool readVariableLength (uint32_t& value) noexcept
    {
        // Seven bits per byte, high bit set on every byte but the last: 81 00 gives 128. A fourth
        // byte that still has its high bit set, or bytes running out, fails.
        value = 0;

        for (int i = 0; i < 4; ++i)
        {
            uint8_t byte = 0;

            if (! read (byte))
                return false;

            value = (value << 7) | (byte & 0x7fu);

            if ((byte & 0x80) == 0)
                return true;
        }

        return false;
    }

    bool skip (size_t n) noexcept
    {
        if (remaining() < n)
            return false;

        pos += n;
        return true;
    }

    // Where the cursor stands; used to inspect bytes in place and to give a track its own Reader.
    const uint8_t* here() const noexcept { return data + pos; }

private:
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

// Spells a chunk id as its four bytes, first byte first, with ? for any byte outside printable
// ASCII.
juce::String chunkName (uint32_t id)
{
    juce::String name;

    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const auto c = (char) ((id >> shift) & 0xff);
        name << (c >= 0x20 && c < 0x7f ? juce::String::charToString (c) : juce::String ("?"));
    }

    return name;
}

// Program change and channel pressure carry one data byte, every other channel message two; only
// called with statuses 0x80 to 0xEF.
int dataBytesOf (uint8_t status) noexcept
{
    const auto kind = status & 0xf0;
    return kind == 0xc0 || kind == 0xd0 ? 1 : 2;
}

// Takes a Reader over this track's bytes only, so offsets in the messages count from the start of
// the track data and no event can run into the next chunk. Returns an empty string when End of
// Track falls exactly on the last byte, else the first problem found.
juce::String checkTrack (Reader track, int number)
{
    const auto where = [&] (size_t offset)
    { return "track " + juce::String (number) + " at byte " + juce::String ((juce::int64) offset) + ": "; };
    // Zero until the first channel message; only channel messages set it below.
    uint8_t runningStatus = 0;

    while (track.remaining() > 0)
    {
        const auto eventStart = track.position();
        uint32_t delta = 0;

        if (! track.readVariableLength (delta))
            return where (eventStart) + "the time of an event is cut short or too long";

        uint8_t first = 0;

        if (! track.read (first))
            return where (eventStart) + "the track ends inside an event";

        if (first < 0xf0)
        {
            auto status = first;
            auto dataBytes = 0;

            // Running status: a data byte where a status should be repeats the last channel
            // status, and this byte already counts as its first data byte. After 90 3C 40, the
            // event 3E 40 is read as 90 3E 40.
            if (first < 0x80)
            {
                if (runningStatus == 0)
                    return where (eventStart) + "a data byte with no status before it";

                status = runningStatus;
                dataBytes = 1; // the first data byte was already read
            }

            for (int i = dataBytes; i < dataBytesOf (status); ++i)
            {
                uint8_t byte = 0;

                if (! track.read (byte))
                    return where (eventStart) + "the track ends inside an event";

                if (byte >= 0x80)
                    return where (eventStart) + "a channel message is cut short";
            }

            runningStatus = status;
            continue;
        }

        if (first == 0xf0)
        {
            uint32_t length = 0;

            // The length must fit in what is left of the track before any byte is read, so the
            // indexing below stays inside the track.
            if (! track.readVariableLength (length) || track.remaining() < length)
                return where (eventStart) + "a system exclusive message runs past the end of its track";

            const auto* bytes = track.here();

            // A whole message ends in F7 with only data bytes before it: 7E 7F F7 with length 3
            // passes; length 0 is refused as it holds no F7.
            if (length == 0 || bytes[length - 1] != 0xf7)
                return where (eventStart) + "a system exclusive message split into packets (not supported)";

            for (uint32_t i = 0; i + 1 < length; ++i)
                if (bytes[i] >= 0x80)
                    return where (eventStart) + "a system exclusive message holds a status byte";

            track.skip (length);
            continue;
        }

        if (first == 0xff)
        {
            uint8_t type = 0;
            uint32_t length = 0;

            // Meta types are data bytes, so the type must lie below 0x80.
            if (! track.read (type) || type >= 0x80 || ! track.readVariableLength (length)
                || track.remaining() < length)
                return where (eventStart) + "a meta event runs past the end of its track";

            if (type == 0x51 && length != 3)
                return where (eventStart) + "a tempo event must hold 3 bytes";

            track.skip (length);

            // Type 0x2F is End of Track; it must be the last event of the chunk.
            if (type == 0x2f)
            {
                if (track.remaining() > 0)
                    return where (track.position()) + "events after End of Track";

                return {};
            }

            continue;
        }

        if (first == 0xf7)
            return where (eventStart) + "system exclusive continuation packets are not supported";

        return where (eventStart) + "status byte 0x" + juce::String::toHexString ((int) first)
               + " has no place in a MIDI file";
    }

    // Reached when the bytes run out without an End of Track.
    return "track " + juce::String (number) + " has no End of Track event (is its chunk length wrong?)";
}
} // namespace

juce::String MidiFileChecker::check (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return "the file is empty";

    Reader file (static_cast<const uint8_t*> (data), size);
    uint32_t id = 0, length = 0, type = 0, numTracks = 0, division = 0;

    if (! file.readBigEndian (4, id) || id != 0x4d546864) // "MThd"
        return "not a Standard MIDI File (no MThd header)";

    // With 6 header bytes known to be there, the three reads below cannot fail, so their results
    // go unchecked.
    if (! file.readBigEndian (4, length) || length != 6 || file.remaining() < 6)
        return "the MThd header is cut short or has a length other than 6";

    file.readBigEndian (2, type);
    file.readBigEndian (2, numTracks);
    file.readBigEndian (2, division);

    if (type > 1)
        return "MIDI file type " + juce::String ((int) type) + " is not supported (only types 0 and 1)";

    if (numTracks == 0)
        return "the file announces no tracks";

    if (type == 0 && numTracks != 1)
        return "a type 0 file must have exactly one track, this one announces " + juce::String ((int) numTracks);

    // Any non-zero division passes here, including the time-code form with its high bit set.
    if (division == 0)
        return "the header's division is 0 ticks";

    // Walks exactly numTracks chunks in order; a chunk of another type where a track should be is
    // refused rather than skipped.
    for (uint32_t track = 1; track <= numTracks; ++track)
    {
        const auto chunkStart = file.position();

        if (! file.readBigEndian (4, id) || ! file.readBigEndian (4, length))
            return "the file is cut short: track " + juce::String ((int) track) + " of "
                   + juce::String ((int) numTracks) + " is missing";

        if (id != 0x4d54726b) // "MTrk"
            return "chunk '" + chunkName (id) + "' at byte " + juce::String ((juce::int64) chunkStart) + " where track "
                   + juce::String ((int) track) + " should be";

        if (file.remaining() < length)
            return "the file is cut short: track " + juce::String ((int) track) + " announces "
                   + juce::String ((juce::int64) length) + " bytes, " + juce::String ((juce::int64) file.remaining())
                   + " are left";

        // Checked before the outer cursor moves; on success the skip below lands on the next chunk
        // header.
        auto error = checkTrack (Reader (file.here(), length), (int) track);

        if (error.isNotEmpty())
            return error;

        file.skip (length);
    }

    if (file.remaining() > 0)
        return juce::String ((juce::int64) file.remaining()) + " bytes after the last track (is a chunk length wrong?)";

    return {};
}
