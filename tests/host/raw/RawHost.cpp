// SPDX-License-Identifier: GPL-3.0-or-later
// A VST3 host of our own on Steinberg's hosting classes, calling the built plug-in the way
// DAWs do rather than the way JUCE's hosting does: split blocks at loop points, flushes that
// carry events, re-activation mid-note, bypass, controllers as mapped parameters. Each row
// imitates one DAW's public behaviour and compares the plug-in's output with a literal list.
//
//     tarnel_raw_host BUNDLE                 every row; exit status 1 when any differs
//     tarnel_raw_host BUNDLE --only TEXT     the rows whose name holds TEXT
//     tarnel_raw_host BUNDLE --race          process() on one thread, setActive() on another
//     tarnel_raw_host BUNDLE --sizes         the window's size checked at display scales (needs
//                                            a display: the plug-in makes its editor)

#include "RawPlugin.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

#include <atomic>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using rawhost::MidiEvent;
using rawhost::RawPlugin;

namespace
{
// The offset is the sample within the block the event belongs to.
MidiEvent on (int channel, int note, int velocity, int offset)
{
    return { MidiEvent::Kind::noteOn, channel, note, velocity, offset };
}

MidiEvent off (int channel, int note, int velocity, int offset)
{
    return { MidiEvent::Kind::noteOff, channel, note, velocity, offset };
}

// For a controller event, the number field holds the controller number and value holds its value.
MidiEvent cc (int channel, int number, int value, int offset)
{
    return { MidiEvent::Kind::controller, channel, number, value, offset };
}

// Renders events as "kind channel/number/value@offset" separated by spaces, for example "on
// 1/60/100@0", or "-" when there are none. These strings are what rows compare.
std::string describe (const std::vector<MidiEvent>& events)
{
    if (events.empty())
        return "-";

    std::ostringstream text;

    // A full block is told by its counts.
    if (events.size() > 8)
    {
        int ons = 0, offs = 0, controllers = 0;

        for (const auto& e : events)
            (e.kind == MidiEvent::Kind::noteOn ? ons : e.kind == MidiEvent::Kind::noteOff ? offs : controllers)++;

        text << events.size() << " events: " << ons << " on, " << offs << " off, " << controllers << " cc";
        return text.str();
    }

    for (size_t i = 0; i < events.size(); ++i)
    {
        const auto& e = events[i];
        const char* kind = e.kind == MidiEvent::Kind::noteOn ? "on" : e.kind == MidiEvent::Kind::noteOff ? "off" : "cc";
        text << (i > 0 ? " " : "") << kind << ' ' << e.channel << '/' << e.number << '/' << e.value << '@' << e.offset;
    }

    return text.str();
}

/** One call of a DAW. Blocks and flushes produce output; the rest change the plug-in's state. */
struct Step
{
    enum class Kind
    {
        block,
        flush,
        reactivate,
        processingOff,
        processingOn,
        bypassOn,
        bypassOff,
        // With arrangeOutputs, numSamples is not a sample count.
        arrangeOutputs, // numSamples holds the number of stereo output buses offered
        listParameters
    };

    Kind kind;
    int numSamples = 0;
    std::vector<MidiEvent> events {};
    // These two fields are read only by a reactivate step.
    double sampleRate = 0;
    int maxBlockSize = 0;
};

// Aggregate initialisation leaves sampleRate and maxBlockSize at 0, which only reactivate steps
// read.
Step block (int numSamples, std::vector<MidiEvent> events = {})
{
    return { Step::Kind::block, numSamples, std::move (events) };
}

Step flush (std::vector<MidiEvent> events = {})
{
    return { Step::Kind::flush, 0, std::move (events) };
}

Step reactivate (double sampleRate, int maxBlockSize)
{
    return { Step::Kind::reactivate, 0, {}, sampleRate, maxBlockSize };
}

Step arrangeOutputs (int numBuses)
{
    return { Step::Kind::arrangeOutputs, numBuses };
}

// Fixed steps that rows copy into their step lists.
const Step listParameters { Step::Kind::listParameters };
const Step processingOff { Step::Kind::processingOff };
const Step processingOn { Step::Kind::processingOn };
const Step bypassOn { Step::Kind::bypassOn };
const Step bypassOff { Step::Kind::bypassOff };

struct Row
{
    std::string name;
    std::string imitates;
    double sampleRate;
    int maxBlockSize;
    std::vector<Step> steps;

    // Each block's and flush's output, in order, separated by " | "; "-" for an empty one.
    std::string expected;
};

// Copies the step count times. A negative count converts to a huge size_t.
std::vector<Step> repeat (int count, const Step& step)
{
    return std::vector<Step> ((size_t) count, step);
}

// Every key of every channel struck at once.
std::vector<MidiEvent> everyKey()
{
    std::vector<MidiEvent> events;

    for (int channel = 1; channel <= 16; ++channel)
        for (int note = 0; note < 128; ++note)
            events.push_back (on (channel, note, 100, 0));

    return events;
}

// Controller 1 with values 0 to 9 at offsets 0 to 9, then controller 123, All Notes Off, at offset
// 10: 11 events in all.
std::vector<MidiEvent> tenControllersThenAllNotesOff()
{
    std::vector<MidiEvent> events;

    for (int i = 0; i < 10; ++i)
        events.push_back (cc (1, 1, i, i));

    events.push_back (cc (1, 123, 0, 10));
    return events;
}

// Concatenates the parts in the order given, so rows can mix literal steps with repeat().
std::vector<Step> join (std::initializer_list<std::vector<Step>> parts)
{
    std::vector<Step> all;

    for (const auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());

    return all;
}

// At 48 kHz the hold window is 1,440 samples; at 44.1 kHz 1,323; at 96 kHz 2,880.
std::vector<Row> rows()
{
    // The expected offsets follow from the hold window by counting samples across blocks. In the
    // first row the note-off sits at 512 + 370 + 142 + 512 + 100 = 1,636, and adding 1,440 gives
    // 3,076, offset 4 of the eighth block, which starts at 3,072. Flushes and processingOff/On add
    // no samples. After a reactivate the count starts again at 0: at 96 kHz, 20 + 2,880 = 2,900 is
    // offset 340 of the sixth block. In the 2,048-event row, the 2,048 outputs of the second block
    // leave 10 note-offs and the cc for the third.
    return {
        { "loop point splits the block",
          "Reaper",
          48000,
          512,
          { block (512, { on (1, 60, 100, 0) }), block (370, { off (1, 60, 64, 369) }),
            block (142, { on (1, 60, 90, 0) }), block (512), block (512, { off (1, 60, 64, 100) }), block (512),
            block (512), block (512) },
          "on 1/60/100@0 | - | - | - | - | - | - | off 1/60/64@4" },

        { "loop point splits the block, both at its start",
          "Reaper",
          48000,
          512,
          { block (512, { on (1, 60, 100, 0) }), block (370), block (142, { off (1, 60, 64, 0), on (1, 60, 90, 0) }),
            block (512) },
          "on 1/60/100@0 | - | - | -" },

        { "note-off and note-on of the key at one sample",
          "Cubase",
          48000,
          512,
          { block (512, { on (1, 60, 100, 0) }), block (512, { off (1, 60, 64, 200), on (1, 60, 90, 200) }),
            block (512) },
          "on 1/60/100@0 | - | -" },

        { "note-off a tick early",
          "Qtractor",
          48000,
          512,
          { block (512, { on (1, 60, 100, 0) }), block (512, { off (1, 60, 64, 190), on (1, 60, 90, 200) }),
            block (512) },
          "on 1/60/100@0 | - | -" },

        { "note-on merged before the note-off on one frame",
          "Qtractor",
          48000,
          512,
          { block (512, { on (1, 60, 100, 0) }), block (512, { on (1, 60, 90, 200), off (1, 60, 64, 200) }),
            block (512, { off (1, 60, 64, 500) }), block (512), block (512), block (512) },
          "on 1/60/100@0 | - | - | - | - | off 1/60/64@404" },

        { "controller, then note-off and note-on at one time",
          "Ardour",
          48000,
          512,
          { block (512, { on (1, 60, 100, 0), cc (1, 64, 127, 0) }),
            block (512, { cc (1, 64, 0, 256), off (1, 60, 64, 256), on (1, 60, 90, 256) }), block (512) },
          "cc 1/64/127@0 on 1/60/100@0 | cc 1/64/0@256 | -" },

        { "All Notes Off and a note-on at one sample",
          "a notation program",
          48000,
          512,
          { block (512, { on (1, 60, 100, 0), on (2, 64, 100, 0) }),
            block (512, { off (1, 60, 64, 100), cc (1, 123, 0, 300), on (1, 60, 90, 300) }), block (512) },
          "on 1/60/100@0 on 2/64/100@0 | off 1/60/0@300 off 2/64/0@300 cc 1/123/0@300 on 1/60/90@300 | -" },

        { "32-sample blocks", "a low-latency live setup", 48000, 32,
          join ({ { block (32, { on (1, 60, 100, 0) }), block (32, { off (1, 60, 64, 31) }),
                    block (32, { on (1, 60, 90, 5) }), block (32, { off (1, 60, 64, 31) }) },
                  repeat (44, block (32)),
                  { block (32) } }),
          "on 1/60/100@0 | - | - | -" +
              []
              {
                  // Builds the outputs of the 44 repeated empty blocks. The last note-off, at 96 +
                  // 31 = 127, plus 1,440 gives 1,567, which is offset 31 of the 49th block,
                  // starting at 1,536.
                  std::string s;
                  for (int i = 0; i < 44; ++i)
                      s += " | -";
                  return s;
              }()
              + " | off 1/60/64@31" },

        { "a 4,096-sample block",
          "offline rendering",
          48000,
          4096,
          { block (4096, { on (1, 60, 100, 0), off (1, 60, 64, 1000), on (1, 60, 90, 2000), off (1, 60, 64, 3000) }),
            block (4096) },
          "on 1/60/100@0 | off 1/60/64@344" },

        { "offsets negative and past the block",
          "a host with an off-by-one",
          48000,
          512,
          { block (512, { on (1, 60, 100, -5), on (1, 62, 100, 512) }), block (512, { off (1, 60, 64, 600) }),
            block (512), block (512), block (512) },
          "on 1/60/100@0 on 1/62/100@511 | - | - | - | off 1/60/64@415" },

        { "more samples than prepared",
          "a host that grows its block",
          48000,
          256,
          { block (1024, { on (1, 60, 100, 10), off (1, 60, 64, 20), on (1, 60, 90, 1000) }),
            block (2048, { off (1, 60, 64, 0) }) },
          "on 1/60/100@10 | off 1/60/64@1440" },

        { "sample-rate change between activations",
          "a DAW switching its audio device",
          44100,
          512,
          { block (512, { on (1, 60, 100, 0) }), block (512, { off (1, 60, 64, 500) }), reactivate (96000, 512),
            block (512, { on (1, 62, 100, 10), off (1, 62, 64, 20) }), block (512), block (512), block (512),
            block (512), block (512), block (512) },
          "on 1/60/100@0 | - | off 1/60/0@0 on 1/62/100@10 | - | - | - | - | off 1/62/64@340 | -" },

        { "re-activation with a held note-off", "most DAWs on a buffer-size change", 48000, 512,
          join ({ { block (512, { on (1, 60, 100, 0) }), block (512, { off (1, 60, 64, 500) }),
                    reactivate (48000, 1024) },
                  repeat (8, block (1024)) }),
          "on 1/60/100@0 | - | off 1/60/0@0 | - | - | - | - | - | - | -" },

        { "re-activation with a sounding note",
          "most DAWs on a buffer-size change",
          48000,
          512,
          { block (512, { on (1, 60, 100, 0) }), reactivate (48000, 512), block (512),
            block (512, { off (1, 60, 64, 0) }), block (512) },
          "on 1/60/100@0 | off 1/60/0@0 | - | -" },

        { "host bypass on and off while notes are held",
          "a DAW's bypass button",
          48000,
          512,
          { block (512, { on (1, 60, 100, 0), on (1, 64, 100, 0) }), block (512, { off (1, 64, 64, 100) }), bypassOn,
            block (512, { on (1, 67, 100, 20) }), bypassOff, block (512, { off (1, 67, 64, 30) }),
            block (512, { on (1, 69, 100, 0) }) },
          "on 1/60/100@0 on 1/64/100@0 | - | off 1/60/0@0 off 1/64/0@0 on 1/67/100@20 | - | on 1/69/100@0" },

        { "processing switched off while a note-off is held",
          "a DAW stopping its engine",
          48000,
          512,
          { block (512, { on (1, 60, 100, 0) }), block (512, { off (1, 60, 64, 500) }), processingOff, processingOn,
            block (512), block (512), block (512), block (512) },
          "on 1/60/100@0 | - | - | - | off 1/60/64@404 | -" },

        { "flush carrying a note-off",
          "a DAW flushing parameters",
          48000,
          512,
          { block (512, { on (1, 60, 100, 0) }), flush ({ off (1, 60, 64, 0) }), block (512, { on (1, 60, 90, 10) }),
            block (512), block (512, { off (1, 60, 64, 0) }), block (512), block (512), block (512) },
          "on 1/60/100@0 | - | - | - | - | - | off 1/60/64@416 | -" },

        { "flush carrying a note-on",
          "a DAW flushing parameters",
          48000,
          512,
          { flush ({ on (1, 60, 100, 0) }), block (512, { off (1, 60, 64, 10) }), block (512), block (512),
            block (512) },
          "on 1/60/100@0 | - | - | off 1/60/64@426 | -" },

        { "flush without events",
          "a DAW flushing parameters",
          48000,
          512,
          { block (512, { on (1, 60, 100, 0) }), flush(), block (512, { off (1, 60, 64, 0) }), block (512), block (512),
            block (512) },
          "on 1/60/100@0 | - | - | - | off 1/60/64@416 | -" },

        { "more than 2,048 output events in one block",
          "a MIDI file that strikes every key",
          48000,
          512,
          { block (512, everyKey()), block (512, tenControllersThenAllNotesOff()), block (512) },
          "2048 events: 2048 on, 0 off, 0 cc | 2048 events: 0 on, 2038 off, 10 cc | 11 events: 0 on, 10 off, "
          "1 cc" },

        { "bus arrangements: its own, then more output buses than it has",
          "a host that tries a layout of its own",
          48000,
          512,
          { arrangeOutputs (1), arrangeOutputs (2), block (512, { on (1, 60, 100, 0) }) },
          "accepted | refused | on 1/60/100@0" },

        { "parameters listed to people: the plug-in's own, not one a controller",
          "a host's generic editor and automation-lane picker",
          48000,
          512,
          { listParameters },
          "Enabled, Bypass" },

        { "MPE: one key on several channels never merges",
          "an MPE controller",
          48000,
          512,
          { block (512, { on (2, 60, 100, 0) }), block (512, { off (2, 60, 64, 100), on (3, 60, 90, 110) }),
            block (512), block (512), block (512) },
          "on 2/60/100@0 | on 3/60/90@110 | - | - | off 2/60/64@4" },
    };
}

// Each row gets a new plug-in instance, so no state carries over from one row to the next. Block
// and flush outputs are joined with " | " to match Row::expected.
std::string run (const VST3::Hosting::Module& module, const Row& row)
{
    RawPlugin plugin (module, row.sampleRate, row.maxBlockSize);
    std::string output;

    const auto append = [&output] (const std::vector<MidiEvent>& events)
    { output += (output.empty() ? "" : " | ") + describe (events); };

    for (const auto& step : row.steps)
    {
        switch (step.kind)
        {
            case Step::Kind::block:
                append (plugin.process (step.numSamples, step.events));
                break;
            case Step::Kind::flush:
                append (plugin.flush (step.events));
                break;
            case Step::Kind::reactivate:
                plugin.reactivate (step.sampleRate, step.maxBlockSize);
                break;
            case Step::Kind::processingOff:
                plugin.setProcessing (false);
                break;
            case Step::Kind::processingOn:
                plugin.setProcessing (true);
                break;
            case Step::Kind::bypassOn:
                plugin.setBypass (true);
                break;
            case Step::Kind::bypassOff:
                plugin.setBypass (false);
                break;
            case Step::Kind::arrangeOutputs:
                // The host's answer becomes its own item, "accepted" or "refused", joined like a
                // block's output.
                output +=
                    std::string (output.empty() ? "" : " | ")
                    + (plugin.arrangeOutputBuses (step.numSamples) == Steinberg::kResultTrue ? "accepted" : "refused");
                break;
            case Step::Kind::listParameters:
                // Titles are joined with ", ". The one row that lists parameters has no other
                // step, so no " | " is mixed in.
                for (const auto& title : plugin.listedParameterTitles())
                    output += (output.empty() ? "" : ", ") + title;
                break;
        }
    }

    return output;
}

// An empty filter matches every name, because find("") returns 0.
int runRows (const VST3::Hosting::Module& module, const std::string& only)
{
    int failures = 0, total = 0;

    for (const auto& row : rows())
    {
        if (row.name.find (only) == std::string::npos)
            continue;

        ++total;
        std::string actual;

        // A thrown exception becomes the actual text, so the row is reported as failed and the
        // remaining rows still run.
        try
        {
            actual = run (module, row);
        }
        catch (const std::exception& e)
        {
            actual = std::string ("error: ") + e.what();
        }

        const auto passed = actual == row.expected;
        std::cout << (passed ? "[  OK  ] " : "[FAILED] ") << row.name << " (" << row.imitates << ")" << std::endl;

        if (! passed)
        {
            std::cout << "    expected: " << row.expected << "\n    actual:   " << actual << "\n";
            ++failures;
        }
    }

    std::cout << (total - failures) << " passed, " << failures << " failed\n";
    // The exit status is 1 when any row failed, as the usage at the top states.
    return failures == 0 ? 0 : 1;
}

// One thread processes 512-sample blocks full of notes while another switches setActive off
// and on, as one DAW's patcher has been seen to do. Run under ThreadSanitizer, any data race
// between the two is reported; without sanitizers this only shows that nothing crashes.
int runRace (const VST3::Hosting::Module& module)
{
    // One instance is shared by both threads. Only the counters are atomic.
    RawPlugin plugin (module, 48000, 512);
    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };

    std::thread audio (
        [&]
        {
            // The note cycles through 36 to 83, and the second note-on's channel cycles through 1
            // to 16, so every block repeats a key at adjacent samples 300 and 301.
            for (int i = 0; ! done.load(); ++i)
            {
                const auto note = 36 + i % 48;
                plugin.process (512, { on (1, note, 100, 0), off (1, note, 64, 300), on (1 + i % 16, note, 90, 301) });
                blocks.fetch_add (1);
            }
        });

    for (int i = 0; i < 300; ++i)
    {
        // Let a few blocks through between switches, however slow the machine.
        for (const auto start = blocks.load(); blocks.load() < start + 2;)
            std::this_thread::yield();

        plugin.setActive (false);
        plugin.setActive (true);
    }

    // Set only after all 300 switches. The join comes before the plug-in goes out of scope, so the
    // audio thread never outlives it.
    done.store (true);
    audio.join();
    // Always returns 0, because a race shows up only in a sanitizer's report.
    std::cout << "race: 300 re-activations beside " << blocks.load() << " blocks, no crash\n";
    return 0;
}
// A host's window frame dragged at a display scale: the host asks the plug-in to check each size
// it proposes and applies the answer. Asked again about its own answer, the plug-in must give the
// same one; a host re-checks its window's size as it goes, so an answer that differs makes the
// window creep or jitter while the frame is dragged.
int runSizes (const VST3::Hosting::Module& module)
{
    using namespace Steinberg;

    RawPlugin plugin (module, 48000, 512);
    // owned() adopts the reference createView returns. FUnknownPtr queries the view for the
    // scaling interface and stays null when the view has none.
    IPtr<IPlugView> view = owned (plugin.getController().createView (Vst::ViewType::kEditor));
    FUnknownPtr<IPlugViewContentScaleSupport> scaling (view);

    // Exit status 1 when there is no view, no scale support, or a view that cannot resize.
    if (view == nullptr || scaling == nullptr || view->canResize() != kResultTrue)
    {
        std::cout << "sizes: no resizable view that takes a display scale\n";
        return 1;
    }

    int failures = 0;

    for (const auto scale : { 1.0f, 1.25f, 1.5f, 1.75f, 2.0f })
    {
        scaling->setContentScaleFactor (scale);
        int checked = 0, moved = 0;
        std::string example;

        // A diagonal drag, a pixel at a time, never quite at the window's own shape.
        for (int width = 300; width <= 1400; ++width)
        {
            // The base shape is 460 × 330, plus a jitter of width % 7 − 3, between −3 and +3. For
            // example, width 460 gives 330 + 5 − 3 = 332. That makes 1,101 widths per scale.
            const auto height = width * 330 / 460 + width % 7 - 3;
            ViewRect answer (0, 0, width, height);
            // checkSizeConstraint rewrites the rectangle in place. The second call is asked about
            // the first call's answer.
            view->checkSizeConstraint (&answer);
            ViewRect again = answer;
            view->checkSizeConstraint (&again);
            ++checked;

            // Only width and height are compared; the position is ignored.
            if (again.getWidth() != answer.getWidth() || again.getHeight() != answer.getHeight())
            {
                // Only the first answer that moves is kept as the example, while moved counts all
                // of them.
                if (moved++ == 0)
                    example = std::to_string (answer.getWidth()) + " x " + std::to_string (answer.getHeight())
                              + " became " + std::to_string (again.getWidth()) + " x "
                              + std::to_string (again.getHeight());
            }
        }

        std::cout << (moved == 0 ? "[  OK  ] " : "[FAILED] ") << "scale " << scale << ": " << checked
                  << " sizes checked twice, " << moved << " answers moved" << (example.empty() ? "" : " (") << example
                  << (example.empty() ? "" : ")") << std::endl;
        // Each scale counts as at most one failure, however many answers moved.
        failures += moved == 0 ? 0 : 1;
    }

    return failures == 0 ? 0 : 1;
}
} // namespace

// Usage and load errors exit with 2, kept apart from 1, which means a row or size check failed.
int main (int argc, char* argv[])
{
    if (argc < 2)
    {
        std::cerr << "usage: tarnel_raw_host BUNDLE [--race | --sizes | --only TEXT]\n";
        return 2;
    }

    std::string error;
    auto module = VST3::Hosting::Module::create (argv[1], error);

    if (module == nullptr)
    {
        std::cerr << "cannot load " << argv[1] << ": " << error << "\n";
        return 2;
    }

    // Only argv[2] is read for a mode. Any other word, or "--only" with no TEXT, runs every row.
    if (argc > 2 && std::string (argv[2]) == "--race")
        return runRace (*module);

    if (argc > 2 && std::string (argv[2]) == "--sizes")
        return runSizes (*module);

    const auto only = argc > 3 && std::string (argv[2]) == "--only" ? std::string (argv[3]) : std::string();
    return runRows (*module, only);
}
