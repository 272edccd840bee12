// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarnelEditor.h"
#include "TarnelProcessor.h"
#include "support/ScopedWrapperType.h"
#include "EnabledSwitch.h"
#include "fixtures/MidiBlock.h"

#include <gtest/gtest.h>

using namespace test;

namespace
{
Events process (TarnelProcessor& processor, const Events& input, int numSamples = 512)
{
    juce::AudioBuffer<float> audio (2, numSamples);
    audio.clear();
    audio.setSample (0, 0, 0.5f); // the output must be silenced whatever it held
    auto midi = toBuffer (input);
    processor.processBlock (audio, midi);
    EXPECT_EQ (audio.getMagnitude (0, numSamples), 0.0f);
    return toEvents (midi);
}

TEST (ProcessorDescription, DescribesItselfAsTheHostExpects)
{
    // The wrapper type is set before the processor is built, because the next test shows the bus
    // layout depends on it; VST3 gets the output bus.
    test::ScopedWrapperType vst3 (juce::AudioProcessor::wrapperType_VST3);
    TarnelProcessor processor;

    EXPECT_EQ (processor.getName(), "Tarnel");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    // Null: the processor exposes no bypass parameter of its own, so host bypass goes through
    // processBlockBypassed, tested below.
    EXPECT_EQ (processor.getBypassParameter(), nullptr);

    auto& parameters = processor.getParameters();
    // Exactly one parameter, so index 0 below is the Enabled switch.
    ASSERT_EQ (parameters.size(), 1);
    auto* enabled = dynamic_cast<juce::AudioParameterBool*> (parameters[0]);
    ASSERT_NE (enabled, nullptr);
    EXPECT_EQ (enabled->getParameterID(), "enabled");
    EXPECT_EQ (enabled->getVersionHint(), 1);
    EXPECT_EQ (enabled->getName (32), "Enabled");
    EXPECT_TRUE (enabled->get());
    // Read through the base-class pointer, so the value checked is the normalised default a host
    // sees, 1.0 for on.
    EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (enabled)->getDefaultValue(), 1.0f);
    EXPECT_TRUE (enabled->isAutomatable());
    EXPECT_FALSE (enabled->isMetaParameter());
    EXPECT_EQ (enabled->getLabel(), "");
}

TEST (ProcessorDescription, BusesDependOnTheWrapper)
{
    using WT = juce::AudioProcessor::WrapperType;

    // VST3 and standalone builds carry one stereo output bus, with no inputs, and are not MIDI
    // effects. The wrappers in the second loop get no buses at all and report themselves as MIDI
    // effects.
    for (auto type : { WT::wrapperType_VST3, WT::wrapperType_Standalone })
    {
        test::ScopedWrapperType wrapper (type);
        TarnelProcessor processor;
        EXPECT_EQ (processor.getBusCount (true), 0);
        ASSERT_EQ (processor.getBusCount (false), 1);
        auto* bus = processor.getBus (false, 0);
        EXPECT_EQ (bus->getName(), "Output");
        EXPECT_EQ (bus->getCurrentLayout(), juce::AudioChannelSet::stereo());
        EXPECT_TRUE (bus->isEnabledByDefault());
        EXPECT_FALSE (processor.isMidiEffect());
        // Neither bus count can change, so a host cannot add or remove the output.
        EXPECT_FALSE (processor.canAddBus (false));
        EXPECT_FALSE (processor.canRemoveBus (false));
    }

    for (auto type : { WT::wrapperType_AudioUnit, WT::wrapperType_LV2, WT::wrapperType_Undefined })
    {
        test::ScopedWrapperType wrapper (type);
        TarnelProcessor processor;
        EXPECT_EQ (processor.getBusCount (true), 0);
        EXPECT_EQ (processor.getBusCount (false), 0);
        EXPECT_TRUE (processor.isMidiEffect());
    }
}

TEST (ProcessorDescription, OneNamedProgramThatChangesNothing)
{
    TarnelProcessor processor;
    // Switched off first so the saved state differs from the default; a program change that reset
    // the parameters would then show in the comparison at the end.
    test::setEnabled (processor, false);

    juce::MemoryBlock before;
    processor.getStateInformation (before);

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");

    processor.setCurrentProgram (0);
    // The rename is ignored: the name read back below is still "Default".
    processor.changeProgramName (0, "Other");

    juce::MemoryBlock after;
    processor.getStateInformation (after);
    EXPECT_EQ (before, after);
    EXPECT_EQ (processor.getProgramName (0), "Default");
}

TEST (ProcessorProcessing, HoldsALoopRestartAcrossBlocks)
{
    test::ScopedWrapperType vst3 (juce::AudioProcessor::wrapperType_VST3);
    TarnelProcessor processor;
    processor.prepareToPlay (44100, 512);

    // The note-on passes at once. Its note-off at sample 500 is held back. The same note-on at
    // sample 4 of the next block comes 16 samples later (12 left in the first block plus 4) and is
    // swallowed.
    EXPECT_EQ (process (processor, { noteOn (1, 48, 100, 0) }), (Events { noteOn (1, 48, 100, 0) }));
    EXPECT_TRUE (process (processor, { noteOff (1, 48, 64, 500) }).empty());
    EXPECT_TRUE (process (processor, { noteOn (1, 48, 100, 4) }).empty());
    // After the swallowed restart the old note carries on, and no release is left waiting for it.
    EXPECT_TRUE (processor.getEngine().isSounding (1, 48));
    EXPECT_FALSE (processor.getEngine().isPending (1, 48));
}

TEST (ProcessorProcessing, RearmActsOnceAtTheNextEnabledBlock)
{
    TarnelProcessor processor;
    processor.prepareToPlay (44100, 512);
    // Two notes on different channels, so the re-arm below has two note-offs to send.
    process (processor, { noteOn (1, 60, 100, 0), noteOn (2, 62, 100, 0) });

    // Two presses before the block release once.
    processor.requestRearm();
    processor.requestRearm();
    // The re-arm releases every sounding note at sample 0 with velocity 0, ahead of the block's
    // own note-on, which then starts 60 afresh.
    EXPECT_EQ (process (processor, { noteOn (1, 60, 100, 3) }),
               (Events { noteOff (1, 60, 0, 0), noteOff (2, 62, 0, 0), noteOn (1, 60, 100, 3) }));
    EXPECT_FALSE (processor.isRearmPending());
    // An empty block after the re-arm emits nothing: the request was consumed, not repeated.
    EXPECT_TRUE (process (processor, {}).empty());

    // A request made while switched off waits for the first enabled block.
    test::setEnabled (processor, false);
    processor.requestRearm();
    // Switching off releases the one note still held (60), while 61 passes untouched. The request
    // stays pending because this block was not enabled.
    EXPECT_EQ (process (processor, { noteOn (1, 61, 100, 3) }),
               (Events { noteOff (1, 60, 0, 0), noteOn (1, 61, 100, 3) }));
    EXPECT_TRUE (processor.isRearmPending());

    test::setEnabled (processor, true);
    // Back on, the pending request is consumed, but switching off had emptied the tables, so only
    // the new note-on comes out.
    EXPECT_EQ (process (processor, { noteOn (1, 64, 100, 1) }), (Events { noteOn (1, 64, 100, 1) }));
    EXPECT_FALSE (processor.isRearmPending());

    // Preparing again lets every note go, so a request still waiting is dropped with them.
    processor.requestRearm();
    // Preparing at a new rate clears the request together with the notes.
    processor.prepareToPlay (48000, 512);
    EXPECT_FALSE (processor.isRearmPending());
}

TEST (ProcessorProcessing, SwitchedOffReleasesThenPassesEverythingUnchanged)
{
    TarnelProcessor processor;
    processor.prepareToPlay (48000, 512);
    // Note 60 is left held. Note 62's note-off at sample 100 is held back, so 62 still counts as
    // sounding when the switch goes off.
    process (processor, { noteOn (1, 60, 100, 0), noteOn (1, 62, 100, 0), noteOff (1, 62, 64, 100) });

    test::setEnabled (processor, false);
    const Events input { noteOff (1, 60, 30, -2), noteOn (1, 70, 100, 10), noteOff (1, 70, 30, 600) };
    // The switch-off block releases 60 and 62 at sample 0 with velocity 0. The input's own events
    // keep their positions and values, and the one at -2 stays ahead of the releases.
    EXPECT_EQ (process (processor, input),
               (Events { noteOff (1, 60, 30, -2), noteOff (1, 60, 0, 0), noteOff (1, 62, 0, 0), noteOn (1, 70, 100, 10),
                         noteOff (1, 70, 30, 600) }));
    // Once the notes are released, a second block while off returns its input exactly.
    EXPECT_EQ (process (processor, input), input);

    // On again: empty tables, so the note started while off is not tracked.
    test::setEnabled (processor, true);
    EXPECT_TRUE (process (processor, { noteOff (1, 70, 30, 5) }).empty());
}

TEST (ProcessorProcessing, HostBypassReleasesAndPassesThrough)
{
    TarnelProcessor processor;
    processor.prepareToPlay (44100, 512);
    process (processor, { noteOn (3, 50, 100, 0) });

    // The buffer is not cleared and one sample on the second channel is set to 1.0, so the zero
    // magnitude below proves processBlockBypassed silences the output itself.
    juce::AudioBuffer<float> audio (2, 256);
    audio.setSample (1, 10, 1.0f);
    auto midi = toBuffer ({ controller (3, 64, 127, 7) });
    processor.processBlockBypassed (audio, midi);

    EXPECT_EQ (audio.getMagnitude (0, 256), 0.0f);
    // The held note on channel 3 is released at sample 0, and the controller passes through after
    // it.
    EXPECT_EQ (toEvents (midi), (Events { noteOff (3, 50, 0, 0), controller (3, 64, 127, 7) }));
    EXPECT_EQ (processor.getEngine().getNumSounding(), 0);
}

TEST (ProcessorLifecycle, ReactivationReleasesWhatWasSoundingWithTheNextBlock)
{
    TarnelProcessor processor;
    // Before prepareToPlay the engine reports a sample rate of 0.
    EXPECT_EQ (processor.getEngine().getSampleRate(), 0.0);

    processor.prepareToPlay (44100, 512);
    process (processor, { noteOn (1, 60, 100, 0) });
    // The note-off at 500 is held back, leaving note 60 sounding when resources are released.
    EXPECT_TRUE (process (processor, { noteOff (1, 60, 1, 500) }).empty());

    processor.releaseResources();
    processor.prepareToPlay (48000, 256);
    // Preparing again empties the engine's tables and takes the new rate.
    EXPECT_EQ (processor.getEngine().getNumSounding(), 0);
    EXPECT_EQ (processor.getEngine().getSampleRate(), 48000.0);

    // The held-back note-off is not lost; nothing else of the old tables survives.
    EXPECT_EQ (process (processor, { noteOff (1, 60, 1, 0) }), (Events { noteOff (1, 60, 0, 0) }));
    EXPECT_TRUE (process (processor, {}).empty());
}

TEST (ProcessorLifecycle, InstancesShareNothing)
{
    TarnelProcessor a, b;
    a.prepareToPlay (44100, 512);
    b.prepareToPlay (44100, 512);

    process (a, { noteOn (1, 60, 100, 0) });
    // Switching b off must leave a's parameter and a's held note untouched.
    test::setEnabled (b, false);

    EXPECT_TRUE (a.getEngine().isSounding (1, 60));
    EXPECT_FALSE (b.getEngine().isSounding (1, 60));
    EXPECT_TRUE (dynamic_cast<juce::AudioParameterBool*> (a.getParameters()[0])->get());
}

TEST (ProcessorEditor, OpensAt460By330AndClosesCleanly)
{
    TarnelProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_NE (dynamic_cast<TarnelEditor*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getWidth(), 460);
    EXPECT_EQ (editor->getHeight(), 330);

    // As the plug-in wrappers do: the processor lets go of its editor before it is deleted.
    processor.editorBeingDeleted (editor.get());
    editor.reset();
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}
} // namespace
