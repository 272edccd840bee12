// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiBufferAppender.h"

#include <cstring>

void MidiBufferAppender::append (juce::MidiBuffer& buffer, const juce::uint8* bytes, int numBytes,
                                 int position) noexcept
{
    auto& storage = buffer.data;
    const auto start = storage.size();
    // Grows the storage by one zero-filled record at the end: the 6-byte header plus the message,
    // so a 3-byte note-off takes 9 bytes.
    storage.insertMultiple (start, 0, recordHeaderSize + numBytes);

    auto* record = storage.getRawDataPointer() + start;
    // Records sit at arbitrary byte offsets, so the position and the size that follows it are
    // written unaligned.
    juce::writeUnaligned<int32_t> (record, position);
    juce::writeUnaligned<uint16_t> (record + sizeof (int32_t), (uint16_t) numBytes);
    std::memcpy (record + recordHeaderSize, bytes, (size_t) numBytes);
}
