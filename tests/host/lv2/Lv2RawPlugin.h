// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <lilv/lilv.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace lv2host
{
/** One raw MIDI message at a frame of the block, as an LV2 host passes it in an atom sequence. */
struct MidiEvent
{
    int64_t frame;
    std::array<uint8_t, 3> bytes;
};

/**
    One instance of an LV2 plug-in driven through lilv as an LV2 host drives it: the features
    it requires (URID map, options with the block length, bounded block length), an atom
    sequence of MIDI in, one out, and run() per block, with activate and deactivate between.
*/
class Lv2RawPlugin
{
public:
    /** Loads the bundle's one plug-in; throws when it cannot be found or instantiated. */
    Lv2RawPlugin (const std::string& bundlePath, double sampleRate, int maxBlockSize);
    ~Lv2RawPlugin();

    std::vector<MidiEvent> run (int numFrames, const std::vector<MidiEvent>& input);

    /** deactivate(), then activate(): what a host does when it restarts its engine. */
    void reactivate();

    /** The host's transport, told with the next run as a time:Position with its speed. */
    void setPlaying (bool shouldPlay);

private:
    LV2_URID map (const char* uri);
    static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri);

    std::mutex mapLock;
    std::vector<std::string> uris;

    LV2_URID_Map uridMap { this, mapUri };
    LV2_Feature mapFeature { LV2_URID__map, &uridMap };
    int32_t minBlockLength = 0, maxBlockLength = 0, sequenceSize = 0;
    std::array<LV2_Options_Option, 4> options {};
    LV2_Feature optionsFeature { LV2_OPTIONS__options, options.data() };
    LV2_Feature boundedFeature { "http://lv2plug.in/ns/ext/buf-size#boundedBlockLength", nullptr };
    std::array<const LV2_Feature*, 4> features { &mapFeature, &optionsFeature, &boundedFeature, nullptr };

    LilvWorld* world = nullptr;
    LilvInstance* instance = nullptr;

    std::vector<uint64_t> inputSequence, outputSequence; // 8-byte aligned, as atoms must be
    float latency = 0.0f, freeWheeling = 0.0f;
    LV2_URID midiEvent = 0, sequence = 0, chunk = 0, object = 0, position = 0, speed = 0, floatType = 0;
    float pendingSpeed = -1.0f;
};
} // namespace lv2host
