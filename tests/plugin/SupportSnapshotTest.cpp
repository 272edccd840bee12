// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarnelEditor.h"
#include "TarnelProcessor.h"
#include "SupportSnapshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace
{
/** A processor whose saved state is whatever the test says. */
struct StateOnlyProcessor : juce::AudioProcessor
{
    // The block is taken by value and moved into the member that getStateInformation hands back
    // unchanged.
    explicit StateOnlyProcessor (juce::MemoryBlock s) : state (std::move (s)) {}

    const juce::String getName() const override { return "StateOnly"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    // Copies the test's block into destData, replacing whatever it held.
    void getStateInformation (juce::MemoryBlock& destData) override { destData = state; }
    // Loads are ignored; only saving matters to the snapshot.
    void setStateInformation (const void*, int) override {}

    juce::MemoryBlock state;
};

/** Puts the process into another time zone for the test's duration. */
struct ScopedTimeZone
{
    // Records the current TZ, if there is one, so the destructor can put it back.
    explicit ScopedTimeZone (const char* zone)
    {
        if (auto* current = std::getenv ("TZ"))
            previous = current;

        set (zone);
    }

    // An empty record means TZ was unset, so it is unset again.
    ~ScopedTimeZone() { set (previous.isEmpty() ? nullptr : previous.toRawUTF8()); }

    // Sets TZ, or removes it for nullptr, then calls tzset so the C library rereads it before the
    // next time conversion.
    static void set (const char* zone)
    {
#if JUCE_WINDOWS
        // On Windows an empty value stands in for nullptr.
        _putenv_s ("TZ", zone != nullptr ? zone : "");
        _tzset();
#else
        zone != nullptr ? setenv ("TZ", zone, 1) : unsetenv ("TZ");
        tzset();
#endif
    }

    juce::String previous;
};

/** The state encoding as it is documented: a little-endian bit stream cut into six-bit values. */
juce::String literalEncoding (const juce::MemoryBlock& data)
{
    // 64 symbols: index 0 is '.', 1 to 26 upper case, 27 to 52 lower case, 53 to 62 digits and 63
    // '+'.
    const char* const alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    const auto bytes = static_cast<const juce::uint8*> (data.getData());
    const auto n = (int) data.getSize();

    // Starts from the byte count in decimal, then the dot that separates it from the symbols.
    juce::String text (n);
    text << ".";

    // (8n + 5) / 6 symbols cover all 8n bits with no padding: 1 byte gives 2 symbols, 3 bytes give
    // 4.
    for (int i = 0; i < (8 * n + 5) / 6; ++i)
    {
        int value = 0;

        for (int bit = 0; bit < 6; ++bit)
        {
            // Symbol bit 'bit' of symbol i takes stream bit 6i + bit, read from the lowest bit of
            // each byte upward; bits past the end count as 0. For a single byte 255, bits 0 to 5
            // give 63 ('+'), and bits 6 and 7 give 3 ('C'), so the result is "1.+C".
            const int position = 6 * i + bit;

            if (position < 8 * n && ((bytes[position / 8] >> (position % 8)) & 1) != 0)
                value |= 1 << bit;
        }

        text << alphabet[value];
    }

    return text;
}

juce::MemoryBlock bytesOf (std::initializer_list<int> values)
{
    juce::MemoryBlock block;

    // Each value must lie between 0 and 255, since only one byte of it is kept.
    for (auto v : values)
        block.append (&v, 1); // little-endian: the low byte comes first

    return block;
}

// Built with local time false, so the instant is in UTC; the second argument is a month index
// counted from 0.
const juce::Time capturedAt (2026, 2, 1, 12, 34, 56, 789, false); // 1 March 2026, 12:34:56.789 UTC
} // namespace

TEST (SupportSnapshotTest, OneLineWithTheMembersInOrder)
{
    // UTC, so the savedAt text below ends in Z.
    const ScopedTimeZone utc ("UTC0");
    TarnelProcessor processor;
    // Switched off, so the state in the snapshot is not the default one.
    processor.getParameterState().getParameter ("enabled")->setValueNotifyingHost (0.0f);

    const auto text = SupportSnapshot::createSupportProjectJson (processor, capturedAt);

    // The whole snapshot must be a single line.
    EXPECT_FALSE (text.containsAnyOf ("\r\n")) << text;

    const auto snapshot = juce::JSON::parse (text);
    auto* object = snapshot.getDynamicObject();
    ASSERT_NE (nullptr, object) << text;

    // The object keeps its properties in insertion order, so this list is the order in which they
    // were written.
    juce::StringArray keys;
    for (auto& property : object->getProperties())
        keys.add (property.name.toString());

    EXPECT_EQ (juce::StringArray ({ "format", "version", "plugin", "name", "description", "savedAt", "stateBase64" }),
               keys);
    EXPECT_EQ (juce::String ("kelvor-plugin-project"), snapshot["format"].toString());
    EXPECT_TRUE (snapshot["version"].isInt());
    EXPECT_EQ (1, (int) snapshot["version"]);
    EXPECT_EQ (juce::String ("Tarnel"), snapshot["plugin"].toString());
    EXPECT_EQ (juce::String ("Tarnel Support Snapshot"), snapshot["name"].toString());
    EXPECT_EQ (juce::String ("Optional in-app support snapshot"), snapshot["description"].toString());
    EXPECT_EQ (juce::String ("2026-03-01T12:34:56.789Z"), snapshot["savedAt"].toString());

    // The state is exactly the processor's, and restores it.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    // The state is matched against the literal layout as well as JUCE's decoder, so the exact
    // symbols are pinned down.
    EXPECT_EQ (literalEncoding (state), snapshot["stateBase64"].toString());

    juce::MemoryBlock decoded;
    ASSERT_TRUE (decoded.fromBase64Encoding (snapshot["stateBase64"].toString()));
    EXPECT_EQ (state, decoded);

    TarnelProcessor restored;
    restored.setStateInformation (decoded.getData(), (int) decoded.getSize());
    // The decoded state restores Enabled at 0.
    EXPECT_EQ (0.0f, restored.getParameterState().getRawParameterValue ("enabled")->load());
}

TEST (SupportSnapshotTest, SavedAtCarriesTheLocalOffset)
{
    const struct
    {
        const char* zone;
        const char* expected;
    } cases[] = {
        { "UTC0", "2026-03-01T12:34:56.789Z" },
        { "NST3:30", "2026-03-01T09:04:56.789-03:30" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.zone);
        const ScopedTimeZone zone (c.zone);
        // A one-byte state; only savedAt is checked here.
        StateOnlyProcessor processor (bytesOf ({ 1 }));
        const auto snapshot = juce::JSON::parse (SupportSnapshot::createSupportProjectJson (processor, capturedAt));
        EXPECT_EQ (juce::String (c.expected), snapshot["savedAt"].toString());
    }
}

TEST (SupportSnapshotTest, StateEncodingFollowsTheDocumentedLayout)
{
    const struct
    {
        const char* name;
        juce::MemoryBlock state;
        const char* expected;
    } cases[] = {
        { "one zero byte", bytesOf ({ 0 }), "1..." },
        { "one byte 255", bytesOf ({ 255 }), "1.+C" },
        { "abc", bytesOf ({ 'a', 'b', 'c' }), "3.gI1X" },
        { "two bytes", bytesOf ({ 0x12, 0xfe }), nullptr },
        { "four bytes", bytesOf ({ 0xff, 0x00, 0x80, 0x01 }), nullptr },
    };

    // For one zero byte both symbols have value 0, each '.', so "1." becomes "1...". Cases with a
    // null expected text are checked only against literalEncoding.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StateOnlyProcessor processor (c.state);
        const auto encoded =
            juce::JSON::parse (SupportSnapshot::createSupportProjectJson (processor, capturedAt))["stateBase64"]
                .toString();
        const auto n = (int) c.state.getSize();

        if (c.expected != nullptr)
            EXPECT_EQ (juce::String (c.expected), encoded);

        EXPECT_EQ (literalEncoding (c.state), encoded);
        // The prefix is the byte count followed by a dot.
        EXPECT_EQ (juce::String (n) + ".", encoded.upToFirstOccurrenceOf (".", true, false));
        // The symbol count after the prefix is (8n + 5) / 6; for 4 bytes that is 37 / 6 = 6.
        EXPECT_EQ ((8 * n + 5) / 6, encoded.length() - juce::String (n).length() - 1) << "no filler characters";
    }

    // A larger random state against the literal layout.
    juce::Random random (1234);
    // A fixed seed gives the same 517 bytes on every run. That is 4136 bits, or 690 symbols, the
    // last of them only partly filled.
    juce::MemoryBlock state (517);

    for (size_t i = 0; i < state.getSize(); ++i)
        state[i] = (char) random.nextInt (256);

    StateOnlyProcessor processor (state);
    EXPECT_EQ (literalEncoding (state),
               juce::JSON::parse (SupportSnapshot::createSupportProjectJson (processor, capturedAt))["stateBase64"]
                   .toString());
}

TEST (SupportSnapshotTest, AnEmptyStateGivesNoSnapshot)
{
    StateOnlyProcessor processor ({});
    // An empty state yields an empty string, not a snapshot with an empty state field.
    EXPECT_TRUE (SupportSnapshot::createSupportProjectJson (processor).isEmpty());
}

TEST (SupportSnapshotTest, TheEditorCapturesItsProcessorNow)
{
    TarnelProcessor processor;
    processor.getParameterState().getParameter ("enabled")->setValueNotifyingHost (0.0f);
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    // The savedAt check allows a second either side of the window in which the editor built the
    // snapshot.
    const auto before = juce::Time::getCurrentTime().toMilliseconds();
    juce::String text;
    {
        // The editor is destroyed before the text is parsed, so the snapshot must stand on its
        // own.
        TarnelEditor editor (processor);
        text = editor.createSupportProjectJson();
    }

    const auto snapshot = juce::JSON::parse (text);
    EXPECT_EQ (literalEncoding (state), snapshot["stateBase64"].toString());

    const auto savedAt = juce::Time::fromISO8601 (snapshot["savedAt"].toString()).toMilliseconds();
    EXPECT_GE (savedAt, before - 1000);
    EXPECT_LE (savedAt, juce::Time::getCurrentTime().toMilliseconds() + 1000);
}
