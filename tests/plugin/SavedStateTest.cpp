// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarnelProcessor.h"
#include "EnabledSwitch.h"
#include "support/SmallStack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// The block a fresh instance saves, with Enabled at 1.0. The single space after the declaration is
// part of the expected text.
const std::string freshXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> "
                             "<DozuveRedavState><PARAM id=\"enabled\" value=\"1.0\"/></DozuveRedavState>";

// Builds a state block by hand: a magic int, the stored text length (which callers may set to
// disagree with the text), the text, then a zero byte. For freshXml's 109 characters this gives 4
// + 4 + 109 + 1 = 118 bytes.
juce::MemoryBlock blockFor (const std::string& text, int storedLength)
{
    juce::MemoryBlock block;
    // False: the stream writes over the block from its start rather than appending to it.
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt (storedLength);
    out.write (text.data(), text.size());
    out.writeByte (0);
    // Flushing trims the block to what was written before it is returned.
    out.flush();
    return block;
}

juce::MemoryBlock blockFor (const std::string& text)
{
    // The usual case, where the stored length matches the text exactly.
    return blockFor (text, (int) text.size());
}

// Blocks are compared as raw bytes, zeros included, so a failing test prints readable text instead
// of two opaque blocks.
std::string text (const juce::MemoryBlock& block)
{
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

juce::MemoryBlock saved (TarnelProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

TEST (SavedState, FreshInstanceSavesThe118ByteBlock)
{
    TarnelProcessor processor;
    const auto block = saved (processor);

    ASSERT_EQ (block.getSize(), 118u);
    EXPECT_EQ (text (block), text (blockFor (freshXml)));

    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    EXPECT_EQ (std::string (bytes, bytes + 4), "VC2!");
    // The low byte of the little-endian stored length, 109.
    EXPECT_EQ (bytes[4], 109);
    EXPECT_EQ (bytes[117], 0);
}

TEST (SavedState, SaveReplacesWhateverTheBlockHeld)
{
    TarnelProcessor processor;
    // A 27-byte block that saving must replace, not append to.
    juce::MemoryBlock block ("leftover bytes that must go", 27);
    processor.getStateInformation (block);
    EXPECT_EQ (text (block), text (blockFor (freshXml)));
}

TEST (SavedState, OffSurvivesARoundTripIntoAFreshInstance)
{
    TarnelProcessor source;
    test::setEnabled (source, false);
    const auto block = saved (source);

    std::string expectedXml = freshXml;
    // rfind, because the XML declaration also holds "1.0". Only the last occurrence, the parameter
    // value, becomes "0.0".
    expectedXml.replace (expectedXml.rfind ("1.0"), 3, "0.0");
    EXPECT_EQ (text (block), text (blockFor (expectedXml)));

    TarnelProcessor target;
    target.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FALSE (test::isEnabled (target));

    // Switching source back on and loading again checks that a load can turn target on as well as
    // off.
    test::setEnabled (source, true);
    const auto onAgain = saved (source);
    target.setStateInformation (onAgain.getData(), (int) onAgain.getSize());
    EXPECT_TRUE (test::isEnabled (target));
}

TEST (SavedState, RejectedBlocksChangeNothing)
{
    // Every case carries Enabled off, so a block that was wrongly accepted would switch the
    // instance off and fail the check.
    const auto off = std::string ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> "
                                  "<DozuveRedavState><PARAM id=\"enabled\" value=\"0.0\"/></DozuveRedavState>");

    auto wrongMagic = blockFor (off);
    // Only the first magic byte changes; the length and the text stay valid.
    static_cast<char*> (wrongMagic.getData())[0] = 'X';

    // Eighty characters end partway through the markup, so the text is not complete XML.
    auto cutShort = blockFor (off.substr (0, 80));

    const struct
    {
        const char* name;
        juce::MemoryBlock block;
    } cases[] = {
        { "empty", {} },
        { "header only", juce::MemoryBlock (blockFor (off).getData(), 8) },
        { "nine bytes with stored length 0", blockFor ("", 0) },
        { "negative stored length", blockFor (off, -5) },
        { "wrong magic number", wrongMagic },
        { "XML cut short", cutShort },
        { "not XML at all", blockFor ("this is not xml") },
        // A lead byte promising more bytes than follow once carried the XML parser past the end.
        // The framework's parser never returns from an instruction followed by text in an element.
        { "instruction inside an element",
          blockFor ("<DozuveRedavState><?x?>y<PARAM id=\"enabled\" value=\"0.0\"/></DozuveRedavState>") },
        { "a second instruction", blockFor ("<?xml version=\"1.0\"?><?x?><DozuveRedavState><PARAM id=\"enabled\" "
                                            "value=\"0.0\"/></DozuveRedavState>") },
        { "over 64 KiB", blockFor ("<DozuveRedavState><PARAM id=\"enabled\" value=\"0.0\"/>" + std::string (70000, ' ')
                                   + "</DozuveRedavState>") },
        { "malformed UTF-8",
          blockFor ("<DozuveRedavState><PARAM id=\"enabled\" value=\"0.0\"/>\xf8\xf8\xf8</DozuveRedavState>") },
        // The parser decodes these, and a tree holding them saves a different text.
        { "an overlong form in a name", blockFor ("<DozuveR\xc1\xb6"
                                                  "e><PARAM id=\"enabled\" value=\"0.0\"/></DozuveR\xc1\xb6"
                                                  "e>") },
        { "an encoded surrogate",
          blockFor ("<DozuveRedavState><PARAM id=\"enabled\" value=\"0.0\" n=\"\xed\xa0\x80\"/></DozuveRedavState>") },
        { "past U+10FFFF",
          blockFor (
              "<DozuveRedavState><PARAM id=\"enabled\" value=\"0.0\" n=\"\xf4\x90\x80\x80\"/></DozuveRedavState>") },
    };

    // Each case gets a fresh instance. A rejected block must leave it enabled and make it save
    // exactly what it saved before.
    for (const auto& c : cases)
    {
        TarnelProcessor processor;
        const auto before = saved (processor);
        processor.setStateInformation (c.block.getData(), (int) c.block.getSize());
        EXPECT_TRUE (test::isEnabled (processor)) << c.name;
        EXPECT_EQ (text (saved (processor)), text (before)) << c.name;
    }
}

// A damaged or hostile project's block must not take the host down: the XML parser recurses
// once per element, and a Windows host's thread has a 1 MB stack.
TEST (SavedState, DeepOrSelfExpandingXmlIsIgnoredOnASmallStack)
{
    const juce::String header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
    const juce::String off = "<PARAM id=\"enabled\" value=\"0.0\"/>";

    const struct
    {
        const char* name;
        juce::String xml;
    } cases[] = {
        { "100,000 nested elements",
          header + "<DozuveRedavState>" + off + test::nested ("<a>", "</a>", 100000) + "</DozuveRedavState>" },
        { "an entity that expands into itself", header
                                                    + "<!DOCTYPE r [<!ENTITY e \"<x>&e;</x>\">]>"
                                                      "<r>"
                                                    + off + "&e;</r>" },
        { "markup hidden in an unknown entity's name",
          header + "<r>" + off + "&" + test::nested ("<a>", "", 50000) + ";</r>" },
    };

    for (const auto& c : cases)
    {
        TarnelProcessor processor;
        const auto block = blockFor (c.xml.toStdString());
        // The load runs through runOnSmallStack; each case must return there and leave the
        // instance enabled, its off value never applied.
        test::runOnSmallStack ([&] { processor.setStateInformation (block.getData(), (int) block.getSize()); });
        // The switch staying on shows the block was rejected rather than applied.
        EXPECT_TRUE (test::isEnabled (processor)) << c.name;
    }

    // The bound leaves room for far larger states than the plug-in writes.
    TarnelProcessor processor;
    // 200 sibling elements make the state wide, not deep. Unlike the cases above, this one is
    // loaded on the normal stack and must be accepted, switching the instance off.
    const auto wide = blockFor ((header + "<DozuveRedavState>" + off
                                 + juce::String::repeatedString ("<b x=\"1\"/>", 200) + "</DozuveRedavState>")
                                    .toStdString());
    processor.setStateInformation (wide.getData(), (int) wide.getSize());
    EXPECT_FALSE (test::isEnabled (processor));
}

TEST (SavedState, TextOutsideAsciiUpToTheLastCharacterIsKept)
{
    // Two-, three- and four-byte characters, U+10FFFF the last.
    const std::string xml =
        "<DozuveRedavState note=\"\xc3\xa9\xe2\x82\xac\xef\xbf\xbf\xf0\x9f\x8e\xb9\xf4\x8f\xbf\xbf\">"
        "<PARAM id=\"enabled\" value=\"0.0\"/></DozuveRedavState>";

    TarnelProcessor processor;
    const auto block = blockFor (xml);
    processor.setStateInformation (block.getData(), (int) block.getSize());
    // The load succeeds, so the off value takes effect despite the characters in the attribute.
    EXPECT_FALSE (test::isEnabled (processor));

    const auto first = saved (processor);
    // On saving, each character outside ASCII is written as a decimal character reference, as the
    // expected attribute text shows.
    EXPECT_NE (std::string::npos, text (first).find ("note=\"&#233;&#8364;&#65535;&#127929;&#1114111;\""))
        << text (first);

    processor.setStateInformation (first.getData(), (int) first.getSize());
    // Loading the saved block and saving again gives the same bytes, so the written form is stable
    // across round trips.
    EXPECT_EQ (text (saved (processor)), text (first));
}

TEST (SavedState, StoredLengthBeyondTheDataParsesWhatIsThere)
{
    TarnelProcessor processor;
    // The stored length of 100000 is far beyond the bytes present; the load must parse what is
    // actually there.
    auto block = blockFor ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> "
                           "<DozuveRedavState><PARAM id=\"enabled\" value=\"0.0\"/></DozuveRedavState>",
                           100000);
    // Dropping the trailing zero also leaves the text unterminated.
    block.setSize (block.getSize() - 1); // no terminating zero either
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FALSE (test::isEnabled (processor));
}

TEST (SavedState, AForeignRootNameIsAcceptedAndKept)
{
    TarnelProcessor processor;
    const auto block = blockFor ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> "
                                 "<OtherState><PARAM id=\"enabled\" value=\"0.0\"/></OtherState>");
    processor.setStateInformation (block.getData(), (int) block.getSize());
    // A root other than DozuveRedavState is still read, and the next save writes it back under its
    // own name.
    EXPECT_FALSE (test::isEnabled (processor));

    const auto again = saved (processor);
    EXPECT_EQ (text (again), text (blockFor ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> "
                                             "<OtherState><PARAM id=\"enabled\" value=\"0.0\"/></OtherState>")));
}

TEST (SavedState, RestoringLeavesHeldNotesToTheNextBlock)
{
    TarnelProcessor processor;
    processor.prepareToPlay (44100, 512);

    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // Note 60 is started directly through processBlock, with no check on the audio.
    processor.processBlock (audio, midi);

    TarnelProcessor offSource;
    test::setEnabled (offSource, false);
    const auto block = saved (offSource);
    processor.setStateInformation (block.getData(), (int) block.getSize());
    // Loading a state switched off does not release at once: the note is still sounding after
    // setStateInformation.
    EXPECT_TRUE (processor.getEngine().isSounding (1, 60));

    midi.clear();
    processor.processBlock (audio, midi);
    // The release arrives with the next block, as a single note-off.
    ASSERT_EQ (midi.getNumEvents(), 1);
    EXPECT_TRUE ((*midi.begin()).getMessage().isNoteOff());
}
} // namespace

TEST (SavedState, OutOfRangeValuesAreSavedAsTheValueThatPlays)
{
    // The text loaded as the value, the switch state it must give, and the text a save must then
    // write.
    struct Case
    {
        std::string given;
        bool enabled;
        std::string saved;
    };

    // Each from an instance switched the other way first, so that loading changes the switch.
    const Case cases[] = {
        { "5.0", true, "1.0" },
        { "-3", false, "0.0" },
        { "0.7", true, "1.0" },
        { "0.2", false, "0.0" },
        { "bled", false, "0.0" },
        { "1e400", true, "1.0" },
        { "bled\" value=\"5.0", false, "0.0" }, // given twice: the first counts, as the framework reads it
    };

    // As the cases show, 5.0 and 0.7 load as on and 0.2 and -3 load as off. Text that is not a
    // number loads as off, and 1e400 loads as on.
    for (const auto& c : cases)
    {
        // Each value is loaded into an instance set both ways, so in one of the two runs the load
        // really flips the switch.
        for (const auto startEnabled : { true, false })
        {
            SCOPED_TRACE (c.given + (startEnabled ? " loaded while on" : " loaded while off"));

            TarnelProcessor processor;
            test::setEnabled (processor, startEnabled);

            const auto block = blockFor ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <DozuveRedavState>"
                                         "<PARAM id=\"enabled\" value=\""
                                         + c.given + "\"/></DozuveRedavState>");
            processor.setStateInformation (block.getData(), (int) block.getSize());
            EXPECT_EQ (test::isEnabled (processor), c.enabled);

            // Whatever text was given, the saved value is exactly 1.0 or 0.0.
            const auto first = saved (processor);
            EXPECT_EQ (text (first), text (blockFor ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <DozuveRedavState>"
                                                     "<PARAM id=\"enabled\" value=\""
                                                     + c.saved + "\"/></DozuveRedavState>")));

            processor.setStateInformation (first.getData(), (int) first.getSize());
            // Loading the saved block and saving again gives the same bytes, so the normalised
            // value is stable.
            EXPECT_EQ (text (saved (processor)), text (first));
        }
    }
}
