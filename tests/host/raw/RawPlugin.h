// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "public.sdk/source/vst/hosting/eventlist.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "public.sdk/source/vst/hosting/module.h"
#include "public.sdk/source/vst/hosting/parameterchanges.h"
#include "public.sdk/source/vst/hosting/processdata.h"

#include <string>
#include <vector>

namespace rawhost
{
/** One MIDI event as a DAW hands it to a plug-in or gets it back: a note or a controller. */
struct MidiEvent
{
    enum class Kind
    {
        noteOn,
        noteOff,
        controller
    };

    Kind kind;
    int channel; // 1-16
    int number;  // note or controller number
    int value;   // velocity or controller value, 0-127
    int offset;  // sample offset inside the block
};

/**
    One instance of a VST3 plug-in driven the way a DAW drives it, through Steinberg's own hosting
    classes and nothing of JUCE: component and controller connected, buses activated, then
    setupProcessing, setActive and setProcessing, and process() with events in and out.
    Controllers reach the plug-in as a DAW sends them, as parameter changes of the controller's
    MIDI mapping.
*/
class RawPlugin
{
public:
    RawPlugin (const VST3::Hosting::Module& module, double sampleRate, int maxBlockSize);
    ~RawPlugin();

    /** One block of numSamples with these input events; returns what came out. Offsets are
        passed as given, even outside the block. */
    std::vector<MidiEvent> process (int numSamples, const std::vector<MidiEvent>& input);

    /** A call with no samples and no audio buses, as hosts make to flush parameter changes. */
    std::vector<MidiEvent> flush (const std::vector<MidiEvent>& input);

    /** setProcessing (false), setActive (false), a new setup, setActive (true), setProcessing
        (true): what a DAW does when the buffer size or the sample rate changes. */
    void reactivate (double sampleRate, int maxBlockSize);

    void setProcessing (bool shouldProcess);
    void setActive (bool shouldBeActive);

    /** The host's bypass switch, sent as a parameter change with the next block. */
    void setBypass (bool shouldBypass);

    /** For a second thread's setActive racing process(): the raw interfaces. */
    Steinberg::Vst::IComponent& getComponent() { return *component; }
    Steinberg::Vst::IEditController& getController() { return *controller; }

    /** Deactivated, offers this many stereo output buses and no input, then active again;
        the plug-in's answer. */
    Steinberg::tresult arrangeOutputBuses (int numBuses);

    /** The parameters a host lists to people (generic editors, automation lanes): all but the
        hidden ones, by title, in the controller's order. */
    std::vector<std::string> listedParameterTitles() const;

    /** Limits how many events the host takes back from one block (its output list's size). */
    void setOutputCapacity (int maxEvents);

    bool isLoaded() const { return component != nullptr && processor != nullptr; }

private:
    void setup (double sampleRate, int maxBlockSize);
    std::vector<MidiEvent> run (int numSamples, bool withBuses, const std::vector<MidiEvent>& input);
    void addInput (const MidiEvent& event);
    std::vector<MidiEvent> takeOutput();

    // Not reference counted: the SDK's host application lives as long as its owner.
    Steinberg::Vst::HostApplication hostContext;
    Steinberg::IPtr<Steinberg::Vst::IComponent> component;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor;
    Steinberg::IPtr<Steinberg::Vst::IEditController> controller;

    Steinberg::Vst::HostProcessData data;
    Steinberg::Vst::EventList inputEvents { 4096 };
    Steinberg::Vst::EventList outputEvents { 4096 };
    Steinberg::Vst::ParameterChanges inputChanges { 64 };
    Steinberg::Vst::ProcessContext context {};

    Steinberg::Vst::ParamID bypassId = Steinberg::Vst::kNoParamId;
    double pendingBypass = -1.0;
};
} // namespace rawhost
