// SPDX-License-Identifier: GPL-3.0-or-later
#include "Lv2RawPlugin.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/time/time.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace lv2host
{
namespace
{
// Capacity in bytes of each of the two atom sequence buffers; the same number is also the
// sequenceSize option, so the plug-in is told exactly the room the buffers have.
constexpr size_t sequenceBytes = 1 << 16;
} // namespace

// The three int32_t members set here are what the options entries point at, so they live as long
// as the instance that may read them.
Lv2RawPlugin::Lv2RawPlugin (const std::string& bundlePath, double sampleRate, int maxBlockSize)
    : minBlockLength (1), maxBlockLength (maxBlockSize), sequenceSize ((int32_t) sequenceBytes)
{
    // URIDs are handed out in order of first request, starting at 1, so these seven get 1 to 7
    // before the plug-in maps anything of its own.
    midiEvent = map (LV2_MIDI__MidiEvent);
    sequence = map (LV2_ATOM__Sequence);
    chunk = map (LV2_ATOM__Chunk);
    object = map (LV2_ATOM__Object);
    position = map (LV2_TIME__Position);
    speed = map (LV2_TIME__speed);
    floatType = map (LV2_ATOM__Float);

    const auto intType = map (LV2_ATOM__Int);
    // Each entry is instance-scoped with subject 0 and carries a 4-byte atom:Int read through a
    // pointer into this object.
    options[0] = { LV2_OPTIONS_INSTANCE, 0,       map (LV2_BUF_SIZE__minBlockLength),
                   sizeof (int32_t),     intType, &minBlockLength };
    options[1] = { LV2_OPTIONS_INSTANCE, 0,       map (LV2_BUF_SIZE__maxBlockLength),
                   sizeof (int32_t),     intType, &maxBlockLength };
    options[2] = {
        LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), intType, &sequenceSize
    };
    // The all-zero entry ends the options array; the plug-in reads entries until it meets one.
    options[3] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };

    world = lilv_world_new();
    // The trailing slash makes a directory URI, which is the form a bundle is loaded by.
    auto* bundleUri = lilv_new_file_uri (world, nullptr, (bundlePath + "/").c_str());
    lilv_world_load_bundle (world, bundleUri);
    lilv_node_free (bundleUri);

    // Only this one bundle was loaded into the new world, and the first plug-in found is the one
    // used.
    const auto* plugins = lilv_world_get_all_plugins (world);
    auto iterator = lilv_plugins_begin (plugins);

    if (lilv_plugins_is_end (plugins, iterator))
        throw std::runtime_error ("no plug-in in " + bundlePath);

    const auto* plugin = lilv_plugins_get (plugins, iterator);
    // The features array ends with a null pointer, as instantiation requires.
    instance = lilv_plugin_instantiate (plugin, sampleRate, features.data());

    if (instance == nullptr)
        throw std::runtime_error ("the plug-in did not instantiate");

    // 65,536 bytes as 8,192 uint64_t words, which keeps both buffers 8-byte aligned.
    inputSequence.resize (sequenceBytes / sizeof (uint64_t));
    outputSequence.resize (sequenceBytes / sizeof (uint64_t));

    // Looks a port up by its symbol and throws when the plug-in has none. The temporary node is
    // freed before that check, so it is freed on both paths.
    const auto portIndex = [&] (const char* symbol)
    {
        auto* node = lilv_new_string (world, symbol);
        const auto* port = lilv_plugin_get_port_by_symbol (plugin, node);
        lilv_node_free (node);

        if (port == nullptr)
            throw std::runtime_error (std::string ("no port ") + symbol);

        return lilv_port_get_index (plugin, port);
    };

    // The plug-in keeps these raw pointers, and the buffers are never resized after this point.
    lilv_instance_connect_port (instance, portIndex ("in"), inputSequence.data());
    lilv_instance_connect_port (instance, portIndex ("out"), outputSequence.data());
    lilv_instance_connect_port (instance, portIndex ("latency"), &latency);
    lilv_instance_connect_port (instance, portIndex ("freeWheeling"), &freeWheeling);

    // Activated once here; the destructor deactivates before freeing.
    lilv_instance_activate (instance);
}

Lv2RawPlugin::~Lv2RawPlugin()
{
    // The instance is freed before the world, because its plug-in came from that world.
    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
    lilv_world_free (world);
}

void Lv2RawPlugin::reactivate()
{
    lilv_instance_deactivate (instance);
    lilv_instance_activate (instance);
}

void Lv2RawPlugin::setPlaying (bool shouldPlay)
{
    // A value of -1 means nothing is pending; run() sends the value once and then sets it back to
    // -1.
    pendingSpeed = shouldPlay ? 1.0f : 0.0f;
}

std::vector<MidiEvent> Lv2RawPlugin::run (int numFrames, const std::vector<MidiEvent>& input)
{
    // The input is rebuilt empty on every run. A size of only the body header (unit and pad) means
    // no events yet.
    auto* in = reinterpret_cast<LV2_Atom_Sequence*> (inputSequence.data());
    in->atom.type = sequence;
    in->atom.size = sizeof (LV2_Atom_Sequence_Body);
    in->body.unit = 0;
    in->body.pad = 0;

    if (pendingSpeed >= 0.0f)
    {
        // A time:Position object holding only time:speed, at frame 0.
        struct
        {
            LV2_Atom_Event event;
            LV2_Atom_Object_Body body;
            LV2_Atom_Property_Body property;
            float value;
        } update {};

        // The event goes at frame 0, ahead of every MIDI event, which keeps the sequence in time
        // order. Its body size covers everything after the 16-byte event header.
        update.event.time.frames = 0;
        update.event.body.type = object;
        update.event.body.size = (uint32_t) (sizeof (update) - sizeof (LV2_Atom_Event));
        update.body.otype = position;
        update.property.key = speed;
        update.property.value.type = floatType;
        update.property.value.size = sizeof (float);
        update.value = pendingSpeed;

        // The event is written directly after the body header. The size grows by the padded
        // length, so the next event starts 8-byte aligned.
        std::memcpy (LV2_ATOM_CONTENTS (LV2_Atom_Sequence, in), &update, sizeof (update));
        in->atom.size += (uint32_t) lv2_atom_pad_size (sizeof (update));
        pendingSpeed = -1.0f;
    }

    for (const auto& event : input)
    {
        // Where the next event goes: the start of the contents plus the padded bytes of the events
        // already written, which is atom.size minus the body header.
        auto* e =
            reinterpret_cast<LV2_Atom_Event*> (reinterpret_cast<uint8_t*> (LV2_ATOM_CONTENTS (LV2_Atom_Sequence, in))
                                               + lv2_atom_pad_size (in->atom.size - sizeof (LV2_Atom_Sequence_Body)));
        e->time.frames = event.frame;
        e->body.type = midiEvent;
        // The bytes field is a 3-byte std::array, so each MIDI event takes 16 + 3 = 19 bytes,
        // padded to 24.
        e->body.size = (uint32_t) event.bytes.size();
        std::memcpy (LV2_ATOM_BODY (&e->body), event.bytes.data(), event.bytes.size());
        in->atom.size += (uint32_t) lv2_atom_pad_size (sizeof (LV2_Atom_Event) + e->body.size);
    }

    // The host tells the plug-in how much room the output has, as an empty chunk that size.
    auto* out = reinterpret_cast<LV2_Atom_Sequence*> (outputSequence.data());
    // The output starts as a chunk whose size is the room after the atom header, 65,536 − 8 =
    // 65,528 bytes. The plug-in overwrites this with its sequence.
    out->atom.type = chunk;
    out->atom.size = (uint32_t) (sequenceBytes - sizeof (LV2_Atom));

    lilv_instance_run (instance, (uint32_t) numFrames);

    std::vector<MidiEvent> result;

    // When the plug-in did not write a sequence, the block has no output events.
    if (out->atom.type != sequence)
        return result;

    LV2_ATOM_SEQUENCE_FOREACH (out, e)
    {
        // Atoms that are not MIDI, and empty ones, are skipped.
        if (e->body.type != midiEvent || e->body.size == 0)
            continue;

        MidiEvent event { e->time.frames, {} };
        // At most 3 bytes are copied. Longer messages are cut short, and shorter ones keep the
        // zeros from `{}`.
        std::memcpy (event.bytes.data(), LV2_ATOM_BODY (&e->body), std::min<size_t> (e->body.size, event.bytes.size()));
        result.push_back (event);
    }

    return result;
}

LV2_URID Lv2RawPlugin::map (const char* uri)
{
    // The same table also serves the plug-in through mapUri, so every lookup and append is
    // serialised.
    const std::lock_guard<std::mutex> scope (mapLock);

    // A linear search. The ID is the index plus 1, so 0, LV2's "no URID", is never returned, and a
    // repeated URI gets its first ID back.
    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri)
            return (LV2_URID) (i + 1);

    uris.emplace_back (uri);
    return (LV2_URID) uris.size();
}

// The C callback given to the plug-in. The handle is the `this` stored in uridMap.
LV2_URID Lv2RawPlugin::mapUri (LV2_URID_Map_Handle handle, const char* uri)
{
    return static_cast<Lv2RawPlugin*> (handle)->map (uri);
}
} // namespace lv2host
