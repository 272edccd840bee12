#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace test
{
/**
    The note hold algorithm written as literally as possible, for differential testing: full
    table scans, MidiMessage for classification, and a fresh output buffer for every block.
    It is deliberately slow and obvious; the product's engine must give byte-identical output.
*/
class ReferenceNoteHold
{
public:
    void prepare (double newSampleRate);
    void clearTables();

    /** One processed block, as the processor runs it: enabled decides between the hold path
        and the pass-through path; rearmRequested is consumed only on the hold path. */
    void processBlock (juce::MidiBuffer& midi, int numSamples, bool enabled, bool& rearmRequested);

    void passThroughReleasingAll (juce::MidiBuffer& midi);

private:
    struct NoteSlot
    {
        int32_t heldCount = 0;
        bool sounding = false;
    };

    struct PendingNoteOff
    {
        bool pending = false;
        int32_t dueSample = 0;
        uint8_t velocity = 0;
    };

    int holdSamples() const;
    void releaseAll (juce::MidiBuffer& out, int position);
    void emitDueNoteOffs (juce::MidiBuffer& out, int limit);

    double sampleRate = 0.0;
    NoteSlot notes[16][128] {};
    PendingNoteOff pendingOffs[16][128] {};
};
} // namespace test
