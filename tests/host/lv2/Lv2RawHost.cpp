// SPDX-License-Identifier: GPL-3.0-or-later
// The raw host's rows that apply to LV2, through lilv: the built Tarnel.lv2 called as LV2 hosts
// call it (an atom sequence of MIDI in and out per run, deactivate and activate between), its
// output compared with literal lists. LV2 has no flush, no host bypass parameter and no event
// limit of a wrapper; a sample-rate change makes a new instance.
//
//     tarnel_lv2_raw_host BUNDLE                   every row; exit status 1 when any differs
//     tarnel_lv2_raw_host BUNDLE --teardown N      N instances played and freed (see below)

#include "Lv2RawPlugin.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <iostream>
#include <sstream>

using lv2host::Lv2RawPlugin;
using lv2host::MidiEvent;

namespace
{
MidiEvent on (int channel, int note, int velocity, int frame)
{
    return { frame, { (uint8_t) (0x90 | (channel - 1)), (uint8_t) note, (uint8_t) velocity } };
}

MidiEvent off (int channel, int note, int velocity, int frame)
{
    return { frame, { (uint8_t) (0x80 | (channel - 1)), (uint8_t) note, (uint8_t) velocity } };
}

MidiEvent cc (int channel, int number, int value, int frame)
{
    return { frame, { (uint8_t) (0xb0 | (channel - 1)), (uint8_t) number, (uint8_t) value } };
}

std::string describe (const std::vector<MidiEvent>& events)
{
    if (events.empty())
        return "-";

    std::ostringstream text;

    for (size_t i = 0; i < events.size(); ++i)
    {
        const auto& e = events[i];
        const auto kind = e.bytes[0] & 0xf0;
        const char* name = kind == 0x90 ? "on" : kind == 0x80 ? "off" : kind == 0xb0 ? "cc" : "other";
        text << (i > 0 ? " " : "") << name << ' ' << (e.bytes[0] & 0x0f) + 1 << '/' << (int) e.bytes[1] << '/'
             << (int) e.bytes[2] << '@' << e.frame;
    }

    return text.str();
}

/** A block of frames with its input, or (numFrames 0) deactivate and activate. */
struct Step
{
    int numFrames;
    std::vector<MidiEvent> events {};
};

const Step reactivate { 0 };

struct Row
{
    std::string name;
    std::vector<Step> steps;
    std::string expected; // each block's output, " | " between, "-" for none
};

std::vector<Step> withEmptyBlocks (std::vector<Step> steps, int count, int numFrames)
{
    for (int i = 0; i < count; ++i)
        steps.push_back ({ numFrames });

    return steps;
}

std::string dashes (int count)
{
    std::string s;

    for (int i = 0; i < count; ++i)
        s += " | -";

    return s;
}

// 48 kHz: a hold of 1,440 frames.
std::vector<Row> rows()
{
    return {
        { "loop point splits the block",
          { { 512, { on (1, 60, 100, 0) } },
            { 370, { off (1, 60, 64, 369) } },
            { 142, { on (1, 60, 90, 0) } },
            { 512 },
            { 512, { off (1, 60, 64, 100) } },
            { 512 },
            { 512 },
            { 512 } },
          "on 1/60/100@0 | - | - | - | - | - | - | off 1/60/64@4" },

        { "note-off and note-on of the key at one frame",
          { { 512, { on (1, 60, 100, 0) } }, { 512, { off (1, 60, 64, 200), on (1, 60, 90, 200) } }, { 512 } },
          "on 1/60/100@0 | - | -" },

        { "note-on before the note-off on one frame",
          { { 512, { on (1, 60, 100, 0) } },
            { 512, { on (1, 60, 90, 200), off (1, 60, 64, 200) } },
            { 512, { off (1, 60, 64, 500) } },
            { 512 },
            { 512 },
            { 512 } },
          "on 1/60/100@0 | - | - | - | - | off 1/60/64@404" },

        { "controller, then note-off and note-on at one time",
          { { 512, { on (1, 60, 100, 0), cc (1, 64, 127, 0) } },
            { 512, { cc (1, 64, 0, 256), off (1, 60, 64, 256), on (1, 60, 90, 256) } },
            { 512 } },
          "on 1/60/100@0 cc 1/64/127@0 | cc 1/64/0@256 | -" },

        { "All Notes Off and a note-on at one frame",
          { { 512, { on (1, 60, 100, 0), on (2, 64, 100, 0) } },
            { 512, { off (1, 60, 64, 100), cc (1, 123, 0, 300), on (1, 60, 90, 300) } },
            { 512 } },
          "on 1/60/100@0 on 2/64/100@0 | off 1/60/0@300 off 2/64/0@300 cc 1/123/0@300 on 1/60/90@300 | -" },

        { "32-frame blocks",
          withEmptyBlocks ({ { 32, { on (1, 60, 100, 0) } },
                             { 32, { off (1, 60, 64, 31) } },
                             { 32, { on (1, 60, 90, 5) } },
                             { 32, { off (1, 60, 64, 31) } } },
                           45, 32),
          "on 1/60/100@0 | - | - | -" + dashes (44) + " | off 1/60/64@31" },

        { "deactivated and activated with a note-off held",
          { { 512, { on (1, 60, 100, 0) } },
            { 512, { off (1, 60, 64, 500) } },
            reactivate,
            { 512 },
            { 512 },
            { 512 },
            { 512 } },
          "on 1/60/100@0 | - | - | - | off 1/60/64@404 | -" },

        { "MPE: one key on several channels never merges",
          { { 512, { on (2, 60, 100, 0) } },
            { 512, { off (2, 60, 64, 100), on (3, 60, 90, 110) } },
            { 512 },
            { 512 },
            { 512 } },
          "on 2/60/100@0 | on 3/60/90@110 | - | - | off 2/60/64@4" },
    };
}
// LV2 hosts free an instance on their own thread, while the framework's message thread may be
// running the plug-in's timers (its playback check, every half second). Each round makes an
// instance, plays more than five seconds of blocks through it over 0.6 to 0.95 s, so that the
// check runs and finds the playback, and frees it at once. Under AddressSanitizer a timer that
// reaches a freed instance is reported; here, a crash fails the run.
int runTeardown (const char* bundle, int rounds)
{
    for (int round = 0; round < rounds; ++round)
    {
        Lv2RawPlugin plugin (bundle, 48000, 512);
        plugin.setPlaying (true);

        const auto lifetime = std::chrono::milliseconds (600 + 50 * (round % 8));
        const auto end = std::chrono::steady_clock::now() + lifetime;

        for (int block = 0; std::chrono::steady_clock::now() < end; ++block)
        {
            plugin.run (512, { block % 2 == 0 ? on (1, 60, 100, 0) : off (1, 60, 64, 0) });

            if (block > 500)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    std::cout << "teardown: " << rounds << " instances played and freed" << std::endl;
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 2)
    {
        std::cerr << "usage: tarnel_lv2_raw_host BUNDLE\n";
        return 2;
    }

    // The plug-in keeps its settings under HOME: a fresh one, never the user's.
    char home[] = "/tmp/tarnel-lv2-host-XXXXXX";

    if (mkdtemp (home) == nullptr)
        return 2;

    setenv ("HOME", home, 1);
    unsetenv ("XDG_CONFIG_HOME");

    if (argc > 3 && std::string (argv[2]) == "--teardown")
    {
        const auto status = runTeardown (argv[1], std::atoi (argv[3]));
        std::filesystem::remove_all (home);
        return status;
    }

    int failures = 0;

    for (const auto& row : rows())
    {
        std::string actual;

        try
        {
            Lv2RawPlugin plugin (argv[1], 48000, 4096);

            for (const auto& step : row.steps)
            {
                if (step.numFrames == 0)
                {
                    plugin.reactivate();
                    continue;
                }

                actual += (actual.empty() ? "" : " | ") + describe (plugin.run (step.numFrames, step.events));
            }
        }
        catch (const std::exception& e)
        {
            actual = std::string ("error: ") + e.what();
        }

        const auto passed = actual == row.expected;
        std::cout << (passed ? "[  OK  ] " : "[FAILED] ") << row.name << std::endl;

        if (! passed)
        {
            std::cout << "    expected: " << row.expected << "\n    actual:   " << actual << "\n";
            ++failures;
        }
    }

    std::cout << (int) rows().size() - failures << " passed, " << failures << " failed\n";
    std::filesystem::remove_all (home);
    return failures == 0 ? 0 : 1;
}
