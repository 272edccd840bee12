// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

/**
    Holds every note-off back for 30 ms and drops it together with a note-on of the same
    channel and key that arrives inside that window, so that a note the DAW ends and restarts
    at a loop point reaches the instrument as one continuous note.

    Plain real-time code: no locks, no GUI, no files. After prepare() it allocates nothing
    while processing; it writes the output into a buffer it reserved and hands that buffer to
    the caller by swapping storage with the caller's MidiBuffer.

    Due note-offs are found through a bitmap of pending keys and a lower bound of the earliest
    due sample, instead of scanning all 2048 keys for every event; the bitmap is walked in
    channel-then-note order, so the output is the same as that of a full table scan.
*/
class NoteHoldEngine
{
public:
    static constexpr int numChannels = 16;
    static constexpr int numNotes = 128;
    static constexpr int numKeys = numChannels * numNotes;
    static constexpr double holdSeconds = 0.03;

    NoteHoldEngine();

    /** Stores the sample rate, forgets the held notes as release() does and reserves the output
        buffers for blocks of up to maximumBlockSize samples. Not for the audio thread. */
    void prepare (double newSampleRate, int maximumBlockSize);

    /** Forgets every held note. A key still sounding gets its note-off (velocity 0) at sample 0
        of the next block processed: a host re-activating the plug-in mid-note must not leave an
        instrument that was not reset sounding forever. */
    void release() noexcept;

    /** At most this many events leave in one block (0: no limit); the rest follow at sample 0 of
        the next block, ahead of its own. A VST3 host takes 2,048 events a block through JUCE's
        wrapper and drops the rest, which could be note-offs. */
    void setOutputLimit (int maxEventsPerBlock) noexcept { outputLimit = maxEventsPerBlock; }

    /** Runs the hold algorithm over one block of n samples and replaces midi's contents by the
        result. When rearm is true every sounding note is released at sample 0 first. */
    void process (juce::MidiBuffer& midi, int numSamples, bool rearm) noexcept;

    /** Releases every sounding note at sample 0, then lets midi through unchanged (the path for
        the switched-off parameter and for host bypass). */
    void passThroughReleasingAll (juce::MidiBuffer& midi) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }

    /** The hold window in samples at the current sample rate (0 before prepare()). */
    int getHoldSamples() const noexcept;

    bool isSounding (int channel, int note) const noexcept;
    bool isPending (int channel, int note) const noexcept;
    int getNumSounding() const noexcept { return numSounding; }

    /** Keys whose note-offs the next block owes after release() or prepare(). */
    int getNumOwed() const noexcept { return numOwed; }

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

    using KeyBits = std::array<uint64_t, numKeys / 64>;

    void clearTables() noexcept;
    void releaseAll (int position) noexcept;
    void emitOwedNoteOffs() noexcept;
    void emitDueNoteOffs (int limit) noexcept;
    void shiftDueTimes (int numSamples) noexcept;
    void handleNoteOn (int key, const juce::MidiMessageMetadata& event, int position) noexcept;
    void handleNoteOff (int key, uint8_t velocity, int position) noexcept;
    void setPending (int key, int dueSample, uint8_t velocity) noexcept;
    void clearPending (int key) noexcept;
    void setSounding (int key) noexcept;
    void silence (int key) noexcept;
    void handOver (juce::MidiBuffer& midi) noexcept;
    bool isReservedStorage (const juce::MidiBuffer& buffer) const noexcept;

    void beginOutput() noexcept;
    void addToOutput (const juce::uint8* bytes, int numBytes, int position) noexcept;
    void addNoteOff (int key, uint8_t velocity, int position) noexcept;

    template <typename Fn>
    static void forEachKey (const KeyBits& bits, Fn&& fn) noexcept;

    double sampleRate = 0.0;
    std::array<NoteSlot, numKeys> notes {};
    std::array<PendingNoteOff, numKeys> pendingOffs {};

    KeyBits soundingBits {};
    KeyBits pendingBits {};
    int numSounding = 0;
    int numPending = 0;

    // Keys that were sounding when the tables were last forgotten, released by the next block.
    KeyBits owedBits {};
    int numOwed = 0;

    // No pending note-off is due before this sample; it may be lower than the true minimum
    // after a cancellation, which only costs a walk of the pending keys.
    int earliestDue = 0;

    // Output is built in `out` and swapped into the caller's buffer; the caller's old storage
    // comes back. The two buffers reserved in prepare() then circulate between us and a host
    // that reuses one MidiBuffer (as JUCE's wrappers do), so nothing grows on the audio thread.
    juce::MidiBuffer out;
    juce::MidiBuffer spare;
    std::array<const juce::uint8*, 2> reservedStorage {};
    int lastOutputPosition = 0;
    int numOutputEvents = 0;

    // Output past the limit, sent first by the next block; its room is reserved in prepare().
    juce::MidiBuffer carried;
    int outputLimit = 0;

    JUCE_DECLARE_NON_COPYABLE (NoteHoldEngine)
};
