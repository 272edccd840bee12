// SPDX-License-Identifier: GPL-3.0-or-later
#include "NoteHoldEngine.h"

#include "BitScan.h"
#include "MidiBufferAppender.h"

#include <climits>

namespace
{
constexpr uint8_t noteOffStatus = 0x80;
constexpr uint8_t noteOnStatus = 0x90;
constexpr uint8_t controllerStatus = 0xb0;
constexpr uint8_t allSoundOff = 120;
constexpr uint8_t allNotesOff = 123;

// Bytes per event in a MidiBuffer: position, size and a short message, with room to spare.
constexpr size_t reservedBytesPerEvent = 12;

// Events a block may carry before the output buffers must grow: every key released at once,
// plus input events at a generous density.
constexpr int minimumReservedEvents = NoteHoldEngine::numKeys + 4096;
} // namespace

NoteHoldEngine::NoteHoldEngine()
{
    prepare (0.0, 0);
}

void NoteHoldEngine::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    release();

    const auto events = (size_t) juce::jmax (minimumReservedEvents, NoteHoldEngine::numKeys + 4 * maximumBlockSize);
    out.ensureSize (events * reservedBytesPerEvent);
    spare.ensureSize (events * reservedBytesPerEvent);
    carried.ensureSize (events * reservedBytesPerEvent);
    out.clear();
    spare.clear();
    reservedStorage = { MidiBufferAppender::getStorage (out), MidiBufferAppender::getStorage (spare) };
}

int NoteHoldEngine::getHoldSamples() const noexcept
{
    return sampleRate > 0.0 ? juce::roundToInt (sampleRate * holdSeconds) : 0;
}

bool NoteHoldEngine::isSounding (int channel, int note) const noexcept
{
    return notes[(size_t) ((channel - 1) * numNotes + note)].sounding;
}

bool NoteHoldEngine::isPending (int channel, int note) const noexcept
{
    return pendingOffs[(size_t) ((channel - 1) * numNotes + note)].pending;
}

//==============================================================================
void NoteHoldEngine::process (juce::MidiBuffer& midi, int numSamples, bool rearm) noexcept
{
    beginOutput();
    emitOwedNoteOffs();

    if (rearm)
        releaseAll (0);

    const auto lastPosition = juce::jmax (0, numSamples - 1);

    for (const auto event : midi)
    {
        const auto position = juce::jlimit (0, lastPosition, event.samplePosition);
        emitDueNoteOffs (position);

        const auto* bytes = event.data;
        const auto kind = (uint8_t) (bytes[0] & 0xf0);
        const auto channelIndex = bytes[0] & 0x0f;

        // A note message too short to hold a velocity, or with a note number outside 0-127, is
        // not a note this engine can track: it passes like any other message.
        const auto isNote =
            (kind == noteOnStatus || kind == noteOffStatus) && event.numBytes >= 3 && bytes[1] < numNotes;

        if (isNote)
        {
            const auto key = channelIndex * numNotes + bytes[1];

            if (kind == noteOnStatus && bytes[2] != 0)
                handleNoteOn (key, event, position);
            else
                handleNoteOff (key, bytes[2], position);

            continue;
        }

        if (kind == controllerStatus && event.numBytes >= 2 && (bytes[1] == allSoundOff || bytes[1] == allNotesOff))
            releaseAll (position);

        addToOutput (bytes, event.numBytes, position);
    }

    emitDueNoteOffs (numSamples);
    shiftDueTimes (numSamples);
    handOver (midi);
}

void NoteHoldEngine::passThroughReleasingAll (juce::MidiBuffer& midi) noexcept
{
    // With nothing sounding the output is the input, event for event.
    if (numSounding == 0 && numOwed == 0 && carried.isEmpty())
        return;

    beginOutput();
    emitOwedNoteOffs();
    releaseAll (0);

    for (const auto event : midi)
        addToOutput (event.data, event.numBytes, event.samplePosition);

    handOver (midi);
}

void NoteHoldEngine::release() noexcept
{
    for (size_t word = 0; word < owedBits.size(); ++word)
        owedBits[word] |= soundingBits[word];

    numOwed = 0;
    forEachKey (owedBits, [this] (int) { ++numOwed; });
    clearTables();
}

void NoteHoldEngine::clearTables() noexcept
{
    // Keys that are not sounding hold nothing, so only the sounding ones need clearing.
    forEachKey (soundingBits,
                [this] (int key)
                {
                    notes[(size_t) key] = {};
                    pendingOffs[(size_t) key] = {};
                });

    soundingBits = {};
    pendingBits = {};
    numSounding = 0;
    numPending = 0;
    earliestDue = 0;
}

//==============================================================================
void NoteHoldEngine::handleNoteOn (int key, const juce::MidiMessageMetadata& event, int position) noexcept
{
    auto& slot = notes[(size_t) key];
    ++slot.heldCount;

    if (pendingOffs[(size_t) key].pending)
    {
        // The loop restart: the instrument keeps the note it is already playing.
        clearPending (key);
        return;
    }

    if (slot.sounding)
        return;

    setSounding (key);
    addToOutput (event.data, event.numBytes, position);
}

void NoteHoldEngine::handleNoteOff (int key, uint8_t velocity, int position) noexcept
{
    auto& slot = notes[(size_t) key];

    if (slot.heldCount > 0 && --slot.heldCount > 0)
        return;

    if (slot.sounding)
        setPending (key, position + getHoldSamples(), velocity);
}

void NoteHoldEngine::releaseAll (int position) noexcept
{
    forEachKey (soundingBits, [this, position] (int key) { addNoteOff (key, 0, position); });
    clearTables();
}

void NoteHoldEngine::emitOwedNoteOffs() noexcept
{
    if (numOwed == 0)
        return;

    forEachKey (owedBits, [this] (int key) { addNoteOff (key, 0, 0); });
    owedBits = {};
    numOwed = 0;
}

void NoteHoldEngine::emitDueNoteOffs (int limit) noexcept
{
    if (numPending == 0 || earliestDue >= limit)
        return;

    auto nextDue = INT_MAX;

    forEachKey (pendingBits,
                [&] (int key)
                {
                    const auto& pendingOff = pendingOffs[(size_t) key];

                    if (pendingOff.dueSample < limit)
                    {
                        addNoteOff (key, pendingOff.velocity, juce::jmax (pendingOff.dueSample, 0));
                        silence (key);
                    }
                    else
                    {
                        nextDue = juce::jmin (nextDue, pendingOff.dueSample);
                    }
                });

    earliestDue = nextDue;
}

void NoteHoldEngine::shiftDueTimes (int numSamples) noexcept
{
    if (numPending == 0 || numSamples == 0)
        return;

    forEachKey (pendingBits, [this, numSamples] (int key) { pendingOffs[(size_t) key].dueSample -= numSamples; });
    earliestDue -= numSamples;
}

//==============================================================================
void NoteHoldEngine::setSounding (int key) noexcept
{
    notes[(size_t) key].sounding = true;
    soundingBits[(size_t) key / 64] |= uint64_t { 1 } << (key % 64);
    ++numSounding;
}

void NoteHoldEngine::setPending (int key, int dueSample, uint8_t velocity) noexcept
{
    auto& pendingOff = pendingOffs[(size_t) key];

    if (! pendingOff.pending)
    {
        pendingOff.pending = true;
        pendingBits[(size_t) key / 64] |= uint64_t { 1 } << (key % 64);
        earliestDue = ++numPending == 1 ? dueSample : juce::jmin (earliestDue, dueSample);
    }
    else
    {
        earliestDue = juce::jmin (earliestDue, dueSample);
    }

    pendingOff.dueSample = dueSample;
    pendingOff.velocity = velocity;
}

void NoteHoldEngine::clearPending (int key) noexcept
{
    pendingOffs[(size_t) key] = {};
    pendingBits[(size_t) key / 64] &= ~(uint64_t { 1 } << (key % 64));
    --numPending;
}

void NoteHoldEngine::silence (int key) noexcept
{
    if (pendingOffs[(size_t) key].pending)
        clearPending (key);

    notes[(size_t) key] = {};
    soundingBits[(size_t) key / 64] &= ~(uint64_t { 1 } << (key % 64));
    --numSounding;
}

void NoteHoldEngine::handOver (juce::MidiBuffer& midi) noexcept
{
    midi.swapWith (out);

    // `out` now holds the caller's previous storage. A host that reuses one buffer hands back
    // the storage we gave it a block earlier; its own first buffer, which may be too small, is
    // parked in `spare` in exchange for the reserved one.
    if (! isReservedStorage (out))
        out.swapWith (spare);
}

bool NoteHoldEngine::isReservedStorage (const juce::MidiBuffer& buffer) const noexcept
{
    const auto* storage = MidiBufferAppender::getStorage (buffer);
    return storage == reservedStorage[0] || storage == reservedStorage[1];
}

void NoteHoldEngine::addNoteOff (int key, uint8_t velocity, int position) noexcept
{
    const uint8_t bytes[] = { (uint8_t) (noteOffStatus | (key / numNotes)), (uint8_t) (key % numNotes),
                              juce::jmin (velocity, (uint8_t) 127) };
    addToOutput (bytes, 3, position);
}

void NoteHoldEngine::beginOutput() noexcept
{
    out.clear();
    numOutputEvents = 0;

    // What the last block could not hand on goes first, limit or not: it is already late.
    for (const auto event : carried)
    {
        MidiBufferAppender::append (out, event.data, event.numBytes, 0);
        ++numOutputEvents;
    }

    carried.clear();
    lastOutputPosition = out.isEmpty() ? INT_MIN : 0;
}

void NoteHoldEngine::addToOutput (const juce::uint8* bytes, int numBytes, int position) noexcept
{
    // Past the limit the rest of the block waits for the next one, in the order it was made.
    if (outputLimit > 0 && numOutputEvents >= outputLimit)
    {
        MidiBufferAppender::append (carried, bytes, numBytes, 0);
        return;
    }

    ++numOutputEvents;

    // Nearly all output goes at the end, where appending skips addEvent's walk from the front.
    if (position < lastOutputPosition)
    {
        out.addEvent (bytes, numBytes, position);
        return;
    }

    MidiBufferAppender::append (out, bytes, numBytes, position);
    lastOutputPosition = position;
}

template <typename Fn>
void NoteHoldEngine::forEachKey (const KeyBits& bits, Fn&& fn) noexcept
{
    for (size_t word = 0; word < bits.size(); ++word)
    {
        // A copy of the word, so that fn may clear bits of the set being walked.
        for (auto remaining = bits[word]; remaining != 0; remaining &= remaining - 1)
            fn ((int) (word * 64) + BitScan::lowestSetBit (remaining));
    }
}
