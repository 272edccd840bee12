// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a Standard MIDI File through Tarnel's note hold engine, played as a DAW plays a clip
// looping N times, and writes what the instrument would receive.
//
//   tarnel_midifile IN.mid OUT.mid [--loops N]
//
// Any failure prints one line and exits non-zero without touching OUT.mid: the output is
// written to a temporary file beside it and renamed over it only when complete.

#include "MidiFileLoop.h"

#include <iostream>

namespace
{
constexpr const char* usage = "usage: tarnel_midifile IN.mid OUT.mid [--loops N]";

int fail (const juce::String& message, int code = 1)
{
    std::cerr << "tarnel_midifile: " << message << "\n";
    return code;
}

bool parseLoops (const juce::String& text, int& loops)
{
    if (text.isEmpty() || text.length() > 6 || ! text.containsOnly ("0123456789"))
        return false;

    loops = text.getIntValue();
    return loops >= 1 && loops <= MidiFileLoop::maxLoops;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    int loops = 1;
    const auto loopsAt = args.indexOf ("--loops");

    if (loopsAt >= 0)
    {
        if (! parseLoops (args[loopsAt + 1], loops))
            return fail ("--loops takes a whole number from 1 to " + juce::String (MidiFileLoop::maxLoops), 2);

        args.removeRange (loopsAt, 2);
    }

    if (args.size() != 2 || args[0].startsWith ("-") || args[1].startsWith ("-"))
        return fail (usage, 2);

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto in = cwd.getChildFile (args[0]);
    const auto out = cwd.getChildFile (args[1]);

    if (! in.existsAsFile())
        return fail (in.getFullPathName() + ": no such file");

    if (in.getSize() > (juce::int64) MidiFileLoop::maxFileBytes)
        return fail (in.getFullPathName() + ": larger than " + juce::String ((int) (MidiFileLoop::maxFileBytes >> 20))
                     + " MB");

    juce::MemoryBlock data;

    if (! in.loadFileAsData (data))
        return fail (in.getFullPathName() + ": cannot be read");

    const auto result = MidiFileLoop::run (data.getData(), data.getSize(), loops);

    if (result.error.isNotEmpty())
        return fail (in.getFullPathName() + ": " + result.error);

    if (out.isDirectory())
        return fail (out.getFullPathName() + ": is a folder");

    juce::TemporaryFile temporary (out);

    if (! temporary.getFile().replaceWithData (result.file.getData(), result.file.getSize())
        || ! temporary.overwriteTargetFileWithTemporary())
        return fail (out.getFullPathName() + ": cannot be written");

    int noteOnsIn = 0, noteOnsOut = 0;

    for (const auto& e : result.input)
        noteOnsIn += e.message.isNoteOn() ? 1 : 0;

    for (const auto& e : result.output)
        noteOnsOut += e.message.isNoteOn() ? 1 : 0;

    std::cout << "Played " << in.getFileName() << " (type " << result.fileType << ") " << loops << " time"
              << (loops == 1 ? "" : "s") << ": " << noteOnsIn << " note-ons in, " << noteOnsOut << " out; wrote "
              << out.getFullPathName() << "\n";
    return 0;
}
