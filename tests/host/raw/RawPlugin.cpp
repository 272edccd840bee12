// SPDX-License-Identifier: GPL-3.0-or-later
#include "RawPlugin.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/vstspeaker.h"
#include "public.sdk/source/vst/utility/stringconvert.h"

#include <cmath>
#include <stdexcept>

using namespace Steinberg;

namespace rawhost
{
namespace
{
// Audio buffers are this long whatever the declared block size, so that a block longer than
// the one prepared, which some hosts send, is the plug-in's problem and never the test's.
constexpr int32 bufferSamples = 8192;

// A successful queryInterface hands back a reference already counted for the caller, so owned()
// adopts it without adding another. A null object or any answer other than kResultOk gives an
// empty pointer.
template <typename Interface>
IPtr<Interface> queryFrom (FUnknown* object)
{
    Interface* result = nullptr;

    if (object == nullptr || object->queryInterface (Interface::iid, reinterpret_cast<void**> (&result)) != kResultOk)
        return {};

    return owned (result);
}

// Turns a 0..1 value back into 0..127 by rounding to the nearest step. For example, 0.5 * 127 =
// 63.5 rounds to 64, and a velocity sent in as 100/127 comes back as 100.
int toMidiValue (float normalised)
{
    return (int) std::lround (normalised * 127.0f);
}
} // namespace

// Picks the first class in the module whose category is kVstAudioEffectClass and initialises it
// with hostContext. It takes the processor interface from that same object, then creates the
// controller class the component names and initialises it too. It connects the two, remembers the
// bypass parameter, and switches on event bus 0 in each direction and every audio output. Finally
// setup leaves the plug-in active and processing. It throws if either the component or the
// controller cannot be made or initialised.
RawPlugin::RawPlugin (const VST3::Hosting::Module& module, double sampleRate, int maxBlockSize)
{
    const auto factory = module.getFactory();

    // Only the first matching class is used; any later audio-effect classes in the same module are
    // never created.
    for (const auto& info : factory.classInfos())
    {
        if (info.category() == kVstAudioEffectClass)
        {
            component = factory.createInstance<Vst::IComponent> (info.ID());
            break;
        }
    }

    // The component is null when no class had the effect category or createInstance failed.
    if (component == nullptr || component->initialize (&hostContext) != kResultOk)
        throw std::runtime_error ("the module has no component that initialises");

    // Null when the component does not offer IAudioProcessor; isLoaded reports that case.
    processor = queryFrom<Vst::IAudioProcessor> (component);

    TUID controllerId;

    // controllerId is read only when the call succeeds; otherwise controller stays null and the
    // next check throws.
    if (component->getControllerClassId (controllerId) == kResultOk)
        controller = factory.createInstance<Vst::IEditController> (VST3::UID::fromTUID (controllerId));

    if (controller == nullptr || controller->initialize (&hostContext) != kResultOk)
        throw std::runtime_error ("the module has no controller that initialises");

    // Connected directly, as most hosts do: the controller learns its processor this way.
    auto componentPoint = queryFrom<Vst::IConnectionPoint> (component);
    auto controllerPoint = queryFrom<Vst::IConnectionPoint> (controller);

    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
    }

    // The loop does not stop at a match, so if several parameters carry kIsBypass the last one
    // wins. With none, bypassId stays kNoParamId and setBypass throws.
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};

        if (controller->getParameterInfo (i, info) == kResultOk && (info.flags & Vst::ParameterInfo::kIsBypass) != 0)
            bypassId = info.id;
    }

    // Only event bus 0 is switched on, which is the bus addInput gives every event (busIndex 0).
    component->activateBus (Vst::kEvent, Vst::kInput, 0, true);
    component->activateBus (Vst::kEvent, Vst::kOutput, 0, true);

    // Every audio output bus is activated; audio inputs are left as the plug-in set them.
    for (int32 bus = 0; bus < component->getBusCount (Vst::kAudio, Vst::kOutput); ++bus)
        component->activateBus (Vst::kAudio, Vst::kOutput, bus, true);

    // The process data points at these member lists once; run empties and refills them in place
    // for each block.
    data.inputEvents = &inputEvents;
    data.outputEvents = &outputEvents;
    data.inputParameterChanges = &inputChanges;
    data.processContext = &context;

    setup (sampleRate, maxBlockSize);
}

// Goes through the parameters in index order, skips those flagged kIsHidden, and converts each
// UTF-16 title to a UTF-8 std::string.
std::vector<std::string> RawPlugin::listedParameterTitles() const
{
    std::vector<std::string> titles;

    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};

        if (controller->getParameterInfo (i, info) == kResultOk && (info.flags & Vst::ParameterInfo::kIsHidden) == 0)
            titles.push_back (VST3::StringConvert::convert (info.title));
    }

    return titles;
}

// Undoes the constructor in reverse: processing off before deactivation, and disconnection before
// either side is terminated.
RawPlugin::~RawPlugin()
{
    processor->setProcessing (false);
    component->setActive (false);

    auto componentPoint = queryFrom<Vst::IConnectionPoint> (component);
    auto controllerPoint = queryFrom<Vst::IConnectionPoint> (controller);

    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->disconnect (controllerPoint);
        controllerPoint->disconnect (componentPoint);
    }

    // In the order Steinberg's own hosting code uses.
    data.unprepare();
    component->terminate();
    controller->terminate();
}

void RawPlugin::setup (double sampleRate, int maxBlockSize)
{
    // The plug-in is told maxBlockSize, but the buffers are always bufferSamples long: a setup for
    // 512 samples still gets 8192-sample buffers.
    Vst::ProcessSetup processSetup { Vst::kRealtime, Vst::kSample32, maxBlockSize, sampleRate };
    processor->setupProcessing (processSetup);
    // prepare sizes one buffer set per bus from the component's bus list as it stands at this
    // moment.
    data.prepare (*component, bufferSamples, Vst::kSample32);

    // Only the sample rate and the playing state are set here; run advances the two time
    // positions, which carry over across reactivations.
    context.sampleRate = sampleRate;
    context.state = Vst::ProcessContext::kPlaying;

    // Activation comes before setProcessing, the order the VST3 call sequence expects.
    component->setActive (true);
    processor->setProcessing (true);
}

void RawPlugin::reactivate (double sampleRate, int maxBlockSize)
{
    // setupProcessing is only allowed while the component is inactive, so processing and
    // activation are switched off first.
    processor->setProcessing (false);
    component->setActive (false);
    setup (sampleRate, maxBlockSize);
}

tresult RawPlugin::arrangeOutputBuses (int numBuses)
{
    processor->setProcessing (false);
    component->setActive (false);

    // numBuses stereo arrangements for the outputs and none for the inputs. The plug-in's answer
    // is returned after it has been made active and processing again, whatever that answer was.
    std::vector<Vst::SpeakerArrangement> outputs ((size_t) numBuses, Vst::SpeakerArr::kStereo);
    const auto result = processor->setBusArrangements (nullptr, 0, outputs.data(), numBuses);

    component->setActive (true);
    processor->setProcessing (true);
    return result;
}

void RawPlugin::setProcessing (bool shouldProcess)
{
    processor->setProcessing (shouldProcess);
}

void RawPlugin::setActive (bool shouldBeActive)
{
    component->setActive (shouldBeActive);
}

void RawPlugin::setBypass (bool shouldBypass)
{
    if (bypassId == Vst::kNoParamId)
        throw std::runtime_error ("the plug-in offers no bypass parameter");

    pendingBypass = shouldBypass ? 1.0 : 0.0;
}

// Sets the output list's size, which bounds how many events one block can hand back to takeOutput.
void RawPlugin::setOutputCapacity (int maxEvents)
{
    outputEvents.setMaxSize (maxEvents);
}

std::vector<MidiEvent> RawPlugin::process (int numSamples, const std::vector<MidiEvent>& input)
{
    return run (numSamples, true, input);
}

std::vector<MidiEvent> RawPlugin::flush (const std::vector<MidiEvent>& input)
{
    return run (0, false, input);
}

// Shared by process and flush. Each call empties the two event lists and the change queues, queues
// a pending bypass at offset 0, converts the input, and calls process. It then restores the bus
// fields, advances the transport by numSamples, and converts what the plug-in wrote.
std::vector<MidiEvent> RawPlugin::run (int numSamples, bool withBuses, const std::vector<MidiEvent>& input)
{
    inputEvents.clear();
    outputEvents.clear();
    inputChanges.clearQueue();

    // A pending 0.0 or 1.0 passes this test. It is reset to -1.0 afterwards, so the change travels
    // with one block only.
    if (pendingBypass >= 0.0)
    {
        int32 queueIndex = 0, pointIndex = 0;

        // A null queue means the 64-queue list has no room, and the change is dropped.
        if (auto* queue = inputChanges.addParameterData (bypassId, queueIndex))
            queue->addPoint (0, pendingBypass, pointIndex);

        pendingBypass = -1.0;
    }

    for (const auto& event : input)
        addInput (event);

    data.numSamples = numSamples;

    // Saved so that a flush, which hides the buses, leaves them in place for the next process
    // call.
    const auto numInputs = data.numInputs, numOutputs = data.numOutputs;
    auto* inputs = data.inputs;
    auto* outputs = data.outputs;

    if (! withBuses)
    {
        data.numInputs = data.numOutputs = 0;
        data.inputs = data.outputs = nullptr;
    }

    processor->process (data);

    data.numInputs = numInputs;
    data.numOutputs = numOutputs;
    data.inputs = inputs;
    data.outputs = outputs;

    // A flush adds 0; for example, two 512-sample blocks put both positions at 1024.
    context.projectTimeSamples += numSamples;
    context.continousTimeSamples += numSamples;

    return takeOutput();
}

void RawPlugin::addInput (const MidiEvent& event)
{
    if (event.kind == MidiEvent::Kind::controller)
    {
        // A DAW sends controllers to a VST3 plug-in as changes of the parameter the
        // controller's MIDI mapping names.
        auto mapping = queryFrom<Vst::IMidiMapping> (controller);
        Vst::ParamID id = Vst::kNoParamId;

        // MIDI channel 1-16 becomes 0-15 on bus 0; for instance, controller 74 on channel 1 asks
        // for channel 0, number 74. Any answer but kResultTrue, or no IMidiMapping at all, throws,
        // so an unmapped controller fails the test instead of vanishing.
        if (mapping == nullptr
            || mapping->getMidiControllerAssignment (0, (int16) (event.channel - 1), (Vst::CtrlNumber) event.number, id)
                   != kResultTrue)
            throw std::runtime_error ("the plug-in maps no parameter to controller " + std::to_string (event.number));

        int32 queueIndex = 0, pointIndex = 0;

        // Value 64 becomes 64/127, about 0.504. The offset is passed as given, and controllers
        // mapped to the same parameter add points to one queue.
        if (auto* queue = inputChanges.addParameterData (id, queueIndex))
            queue->addPoint (event.offset, event.value / 127.0, pointIndex);

        return;
    }

    // Anything that is not a controller or a note-on is sent as a note-off.
    Vst::Event e {};
    e.busIndex = 0;
    e.sampleOffset = event.offset;

    if (event.kind == MidiEvent::Kind::noteOn)
    {
        e.type = Vst::Event::kNoteOnEvent;
        e.noteOn.channel = (int16) (event.channel - 1);
        e.noteOn.pitch = (int16) event.number;
        // Velocity 100 becomes about 0.787; toMidiValue rounds it back to 100 on the way out.
        e.noteOn.velocity = (float) event.value / 127.0f;
        // -1 sends the note with no id, so the plug-in can only match it by channel and pitch.
        e.noteOn.noteId = -1;
    }
    else
    {
        e.type = Vst::Event::kNoteOffEvent;
        e.noteOff.channel = (int16) (event.channel - 1);
        e.noteOff.pitch = (int16) event.number;
        e.noteOff.velocity = (float) event.value / 127.0f;
        e.noteOff.noteId = -1;
    }

    inputEvents.addEvent (e);
}

// Reads each output event back. Failed reads and types other than note-on, note-off and legacy CC
// out are skipped. Channels return to 1-16, velocities go through toMidiValue, and the CC value is
// copied as the plug-in wrote it.
std::vector<MidiEvent> RawPlugin::takeOutput()
{
    std::vector<MidiEvent> result;

    for (int32 i = 0; i < outputEvents.getEventCount(); ++i)
    {
        Vst::Event e {};

        if (outputEvents.getEvent (i, e) != kResultOk)
            continue;

        switch (e.type)
        {
            case Vst::Event::kNoteOnEvent:
                result.push_back ({ MidiEvent::Kind::noteOn, e.noteOn.channel + 1, e.noteOn.pitch,
                                    toMidiValue (e.noteOn.velocity), e.sampleOffset });
                break;

            case Vst::Event::kNoteOffEvent:
                result.push_back ({ MidiEvent::Kind::noteOff, e.noteOff.channel + 1, e.noteOff.pitch,
                                    toMidiValue (e.noteOff.velocity), e.sampleOffset });
                break;

            case Vst::Event::kLegacyMIDICCOutEvent:
                result.push_back ({ MidiEvent::Kind::controller, e.midiCCOut.channel + 1, e.midiCCOut.controlNumber,
                                    e.midiCCOut.value, e.sampleOffset });
                break;

            default:
                break;
        }
    }

    return result;
}
} // namespace rawhost
