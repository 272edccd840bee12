/*
 * Reference model of note hold: a note-off is delayed by 30 ms and dropped if the same key is
 * struck again meanwhile, so repeated presses keep one note sounding. Per channel and key, notes
 * counts held note-ons and whether one sounds, and pendingOffs keeps a delayed note-off with its
 * due sample relative to the current block.
 */
#include "ReferenceNoteHold.h"

#include <utility>

namespace test
{
void ReferenceNoteHold::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    clearTables();
}

void ReferenceNoteHold::clearTables()
{
    for (int c = 0; c < 16; ++c)
        for (int n = 0; n < 128; ++n)
        {
            notes[c][n] = {};
            pendingOffs[c][n] = {};
        }
}

int ReferenceNoteHold::holdSamples() const
{
    if (sampleRate <= 0)
        return 0;

    // At 48000 Hz this is 1440 samples; before prepare there is no hold at all.
    return juce::roundToInt (sampleRate * 0.03);
}

void ReferenceNoteHold::releaseAll (juce::MidiBuffer& out, int position)
{
    for (int c = 0; c < 16; ++c)
        for (int n = 0; n < 128; ++n)
            if (notes[c][n].sounding)
                out.addEvent (juce::MidiMessage::noteOff (c + 1, n, (juce::uint8) 0), position);

    clearTables();
}

void ReferenceNoteHold::emitDueNoteOffs (juce::MidiBuffer& out, int limit)
{
    for (int c = 0; c < 16; ++c)
        for (int n = 0; n < 128; ++n)
        {
            auto& p = pendingOffs[c][n];

            // Only offs due strictly before the limit go out, and their note-on count is reset
            // with them.
            if (p.pending && p.dueSample < limit)
            {
                const auto velocity = (juce::uint8) (p.velocity > 127 ? 127 : p.velocity);
                out.addEvent (juce::MidiMessage::noteOff (c + 1, n, velocity), std::max (p.dueSample, 0));
                notes[c][n].sounding = false;
                notes[c][n].heldCount = 0;
                p = {};
            }
        }
}

void ReferenceNoteHold::passThroughReleasingAll (juce::MidiBuffer& midi)
{
    juce::MidiBuffer fresh;
    releaseAll (fresh, 0);

    for (const auto m : midi)
        fresh.addEvent (m.getMessage(), m.samplePosition);

    midi.swapWith (fresh);
}

void ReferenceNoteHold::processBlock (juce::MidiBuffer& midi, int n, bool enabled, bool& rearmRequested)
{
    if (! enabled)
    {
        passThroughReleasingAll (midi);
        return;
    }

    juce::MidiBuffer out;

    // A rearm request releases every sounding note at the block start and is cleared, so it acts
    // once.
    if (std::exchange (rearmRequested, false))
        releaseAll (out, 0);

    for (const auto m : midi)
    {
        // Positions are clamped into the block, so 600 in a 512-sample block becomes 511.
        const int t = juce::jlimit (0, std::max (0, n - 1), m.samplePosition);
        emitDueNoteOffs (out, t);

        const auto message = m.getMessage();
        const auto* raw = message.getRawData();
        const int index = raw[0] & 0x0f;

        // Malformed note messages (short, or a note number above 127) are passed as they are.
        const bool wellFormedNote = message.getRawDataSize() >= 3 && raw[1] < 128;

        if (wellFormedNote && message.isNoteOn (false))
        {
            auto& slot = notes[index][raw[1]];
            auto& pending = pendingOffs[index][raw[1]];
            slot.heldCount++;

            // A note-on during the hold cancels the pending off, so the sounding note carries on
            // with no new note-on.
            if (pending.pending)
                pending = {};
            else if (slot.sounding)
                ; // an overlapping note-on on a sounding key is dropped
            else
            {
                slot.sounding = true;
                out.addEvent (message, t);
            }
        }
        else if (wellFormedNote && message.isNoteOff (true))
        {
            auto& slot = notes[index][raw[1]];

            // With overlapping note-ons only the last matching note-off schedules a release; a
            // note-off with a zero count still schedules one if the key sounds.
            if (slot.heldCount > 0)
            {
                slot.heldCount--;

                if (slot.heldCount > 0)
                    continue;
            }

            if (slot.sounding)
            {
                auto& pending = pendingOffs[index][raw[1]];
                pending.pending = true;
                pending.dueSample = t + holdSamples();
                pending.velocity = raw[2];
            }
        }
        else if (message.getRawDataSize() >= 2 && (raw[0] & 0xf0) == 0xb0 && (raw[1] == 120 || raw[1] == 123))
        {
            // All-sound-off and all-notes-off (controllers 120 and 123) release every note at
            // once, ahead of the controller itself.
            releaseAll (out, t);
            out.addEvent (message, t);
        }
        else
        {
            out.addEvent (message, t);
        }
    }

    emitDueNoteOffs (out, n);

    // Pending offs are rebased onto the next block: one due at 600 in a 512-sample block becomes
    // 88.
    for (int c = 0; c < 16; ++c)
        for (int k = 0; k < 128; ++k)
            if (pendingOffs[c][k].pending)
                pendingOffs[c][k].dueSample -= n;

    midi.swapWith (out);
}
} // namespace test
