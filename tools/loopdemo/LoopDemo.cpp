// SPDX-License-Identifier: GPL-3.0-or-later
// Loads Tarnel.vst3 the way a DAW does and plays a one-bar clip, with a note drawn to the
// clip's end, looping four times. Prints what goes into the plug-in and what comes out, and
// with --picture draws both as a piano roll (PNG).
//
//   tarnel_loopdemo [path/to/Tarnel.vst3] [--picture FILE.png]

#include "PianoRoll.h"
#include "fixtures/Vst3BundleLoader.h"

#include <iostream>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int loops = 4;
constexpr double tempo = 120.0;
// Four beats at 120 bpm last 2 s, so a bar is 48000 * 4 * 60 / 120 = 96000 samples.
constexpr int clipLength = (int) (sampleRate * 4 * 60.0 / tempo); // one 4/4 bar
// 4800 samples after the last loop end, long enough to see a note-off that comes late.
constexpr int tail = (int) (sampleRate * 0.1);                    // to hear the last release
constexpr int channel = 1;
constexpr int note = 60;

// Tallies for one side of the plug-in; messages that are neither note-on nor note-off are left
// out.
struct Counts
{
    int noteOns = 0;
    int noteOffs = 0;
};

juce::String describe (const juce::MidiMessage& m, juce::int64 absoluteSample)
{
    // Each kind is padded to eight characters so the columns of the printed log line up.
    juce::String kind = m.isNoteOn() ? "note-on " : m.isNoteOff() ? "note-off" : "other   ";
    auto text = "sample " + juce::String (absoluteSample).paddedLeft (' ', 7) + "  " + kind;

    if (m.isNoteOnOrOff())
        text << "  ch " << m.getChannel() << "  key " << m.getNoteNumber() << " ("
             << juce::MidiMessage::getMidiNoteName (m.getNoteNumber(), true, true, 3) << ")  vel "
             << (int) m.getVelocity();
    else
        text << "  " << m.getDescription();

    return text;
}

void count (const juce::MidiMessage& m, Counts& c)
{
    if (m.isNoteOn())
        ++c.noteOns;
    else if (m.isNoteOff())
        ++c.noteOffs;
}

// The DAW's MIDI for the whole playback: at every loop point the note-off that ends the clip,
// then the note-on that starts it again, at the same sample.
juce::MidiBuffer clipPlayback()
{
    juce::MidiBuffer events;

    // For i = 3 the note starts at 288000 and ends at 384000, the end of the whole playback.
    for (int i = 0; i < loops; ++i)
    {
        const auto start = i * clipLength;
        events.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100), start);
        // MidiBuffer puts a new event after the ones already at its sample, so loop i's note-off
        // comes before loop i + 1's note-on, added later at the same position.
        events.addEvent (juce::MidiMessage::noteOff (channel, note, (juce::uint8) 64), start + clipLength);
    }

    return events;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;

    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    juce::File picture;

    if (const auto at = args.indexOf ("--picture"); at >= 0)
    {
        // StringArray's index operator gives an empty string past the end, so a trailing
        // "--picture" with no file reaches this usage message.
        if (args[at + 1].isEmpty())
        {
            std::cerr << "usage: tarnel_loopdemo [path/to/Tarnel.vst3] [--picture FILE.png]\n";
            return 2;
        }

        picture = juce::File::getCurrentWorkingDirectory().getChildFile (args[at + 1]);
        // The flag and its file are removed, so whatever is left at index 0 is the bundle path.
        args.removeRange (at, 2);
    }

    const auto bundle = args.size() > 0 ? juce::File::getCurrentWorkingDirectory().getChildFile (args[0])
                                        : Vst3BundleLoader::builtBundle();

    Vst3BundleLoader loader (bundle);
    juce::String error;
    auto plugin = loader.createInstance (sampleRate, blockSize, error);

    if (plugin == nullptr)
    {
        std::cerr << "Could not load " << bundle.getFullPathName() << ": " << error << "\n";
        return 1;
    }

    std::cout << "Loaded " << plugin->getName() << " " << loader.getDescriptions()[0]->version << " by "
              << loader.getDescriptions()[0]->manufacturerName << " from " << bundle.getFullPathName() << "\n"
              << "Clip: one bar (" << clipLength << " samples at " << (int) sampleRate << " Hz), note "
              << juce::MidiMessage::getMidiNoteName (note, true, true, 3) << " drawn to its end, looping " << loops
              << " times, " << blockSize << "-sample blocks\n\n";

    plugin->enableAllBuses();
    plugin->prepareToPlay (sampleRate, blockSize);

    const auto playback = clipPlayback();
    const auto total = loops * clipLength + tail;
    // At least one channel, so the buffer stays usable for a plug-in with no audio outputs.
    juce::AudioBuffer<float> audio (juce::jmax (1, plugin->getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    Counts in, out;
    std::vector<PianoRoll::TimedMessage> played, received;
    juce::int64 firstOn = -1, lastOff = -1;

    // 388800 samples take 760 blocks, the last one running past the total. The loop point at 96000
    // lands 256 samples into the block that starts at 95744.
    for (int blockStart = 0; blockStart < total; blockStart += blockSize)
    {
        // The same buffer carries input and output, so last block's output must not be fed back
        // in.
        midi.clear();

        for (const auto e : playback)
            if (e.samplePosition >= blockStart && e.samplePosition < blockStart + blockSize)
            {
                const auto m = e.getMessage();
                std::cout << "in   " << describe (m, e.samplePosition) << "\n";
                count (m, in);
                played.push_back ({ e.samplePosition, m });
                // processBlock expects positions relative to the block, while played keeps
                // absolute ones.
                midi.addEvent (m, e.samplePosition - blockStart);
            }

        audio.clear();
        plugin->processBlock (audio, midi);

        // After processBlock the buffer holds what the plug-in sent out, not what went in.
        for (const auto e : midi)
        {
            const auto m = e.getMessage();
            const auto at = (juce::int64) blockStart + e.samplePosition;
            std::cout << "out  " << describe (m, at) << "\n";
            count (m, out);
            received.push_back ({ at, m });

            if (m.isNoteOn() && firstOn < 0)
                firstOn = at;
            // Overwritten on each note-off, so this ends up as the last one seen.
            if (m.isNoteOff())
                lastOff = at;
        }
    }

    plugin->releaseResources();

    std::cout << "\n"
              << in.noteOns << " note-ons in, " << out.noteOns << " note-on out; " << in.noteOffs << " note-offs in, "
              << out.noteOffs << " note-off out";

    // The four input notes coming out as one note-on and one note-off is the result the demo
    // checks for. The figure in brackets is how far the note-off falls after sample 384000.
    if (out.noteOns == 1 && out.noteOffs == 1)
        std::cout << ": one continuous note from sample " << firstOn << " to " << lastOff << " ("
                  << juce::roundToInt ((lastOff - (juce::int64) loops * clipLength) * 1000.0 / sampleRate)
                  << " ms after the clip's last end)";

    std::cout << "\n";

    if (picture != juce::File())
    {
        std::vector<juce::int64> loopPoints;

        // Only the ends of loops are marked: 96000, 192000, 288000 and 384000, with no mark at
        // sample 0.
        for (int i = 1; i <= loops; ++i)
            loopPoints.push_back ((juce::int64) i * clipLength);

        const auto image = PianoRoll::draw (played, received, total, sampleRate, loopPoints);
        juce::PNGImageFormat png;
        // The PNG is written to a temporary file first, so a failed write leaves any existing
        // picture as it was.
        juce::TemporaryFile temporary (picture);
        bool written = false;

        if (auto stream = temporary.getFile().createOutputStream())
            written = png.writeImageToStream (image, *stream);

        if (! written || ! temporary.overwriteTargetFileWithTemporary())
        {
            std::cerr << "Could not write " << picture.getFullPathName() << "\n";
            return 1;
        }

        std::cout << "Piano roll: " << picture.getFullPathName() << "\n";
    }

    // Exit code 2 is shared with the usage error; 1 means loading or writing failed.
    return out.noteOns == 1 && out.noteOffs == 1 ? 0 : 2;
}
