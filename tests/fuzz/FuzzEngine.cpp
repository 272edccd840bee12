// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary MIDI bytes, cut into blocks of arbitrary sizes, through the processor and through
// the literal reference model of the note hold algorithm: the output must be byte-identical,
// block for block. The input also decides the sample rate, the switch, bypass and Re-arm.

#include "TarnelProcessor.h"
#include "FuzzSupport.h"
#include "fixtures/ReferenceNoteHold.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

namespace
{
constexpr int maxBlockSize = 2048;

std::vector<uint8_t> bytesOf (const juce::MidiBuffer& buffer)
{
    return { buffer.data.begin(), buffer.data.end() };
}

void setEnabled (TarnelProcessor& processor, bool on)
{
    processor.getParameterState().getParameter ("enabled")->setValueNotifyingHost (on ? 1.0f : 0.0f);
}

double pickSampleRate (FuzzedDataProvider& input)
{
    static const double rates[] = { 0.0, 8000, 22050, 44100, 48000, 96000, 192000 };
    return rates[input.ConsumeIntegralInRange<size_t> (0, std::size (rates) - 1)];
}

// One block's events: a position (a few fall outside the block, as hosts sometimes send) and
// one to three raw bytes, or a short System Exclusive message.
juce::MidiBuffer makeBlock (FuzzedDataProvider& input, int numSamples)
{
    juce::MidiBuffer midi;
    const auto count = input.ConsumeIntegralInRange<int> (0, 32);

    for (int i = 0; i < count && input.remaining_bytes() > 0; ++i)
    {
        const auto position = input.ConsumeIntegralInRange<int> (-4, numSamples + 4);
        auto bytes = input.ConsumeBytes<uint8_t> (input.ConsumeIntegralInRange<size_t> (1, 3));

        if (bytes.empty())
            break;

        if (bytes[0] == 0xf0)
        {
            auto body = input.ConsumeBytes<uint8_t> (input.ConsumeIntegralInRange<size_t> (0, 12));

            for (auto& b : body)
                b &= 0x7f;

            bytes.resize (1);
            bytes.insert (bytes.end(), body.begin(), body.end());
            bytes.push_back (0xf7);
        }

        midi.addEvent (bytes.data(), (int) bytes.size(), position);
    }

    return midi;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzz::prepareProcess();
    static auto* processor = new TarnelProcessor();

    FuzzedDataProvider input (data, size);

    // Each input starts the processor afresh, as the differential test's streams do.
    test::ReferenceNoteHold reference;
    bool referenceRearm = false;
    bool enabled = true;
    setEnabled (*processor, true);

    const auto rate = pickSampleRate (input);
    processor->prepareToPlay (rate, maxBlockSize);
    reference.prepare (rate);

    // Preparing owes the previous input's sounding keys their note-offs; an empty block pays
    // them, so that this input starts from nothing, as the reference does.
    {
        juce::AudioBuffer<float> noAudio (2, 0);
        juce::MidiBuffer owed;
        processor->processBlock (noAudio, owed);
    }

    while (input.remaining_bytes() > 0)
    {
        const auto flags = input.ConsumeIntegral<uint8_t>();

        if ((flags & 0x01) != 0)
        {
            enabled = ! enabled;
            setEnabled (*processor, enabled);
        }

        if ((flags & 0x02) != 0)
        {
            processor->requestRearm();
            referenceRearm = true;
        }

        if ((flags & 0xf0) == 0xf0)
        {
            const auto newRate = pickSampleRate (input);
            processor->prepareToPlay (newRate, maxBlockSize);
            reference.prepare (newRate);
        }
        else if ((flags & 0xf0) == 0xe0)
        {
            processor->releaseResources();
            reference.release();
        }

        const auto bypassed = (flags & 0x04) != 0;
        const auto numSamples = input.ConsumeIntegralInRange<int> (0, maxBlockSize);
        const auto block = makeBlock (input, numSamples);

        auto actual = block;
        auto expected = block;
        juce::AudioBuffer<float> audio (2, numSamples);

        if (bypassed)
        {
            processor->processBlockBypassed (audio, actual);
            reference.passThroughReleasingAll (expected);
        }
        else
        {
            processor->processBlock (audio, actual);
            reference.processBlock (expected, numSamples, enabled, referenceRearm);
        }

        if (bytesOf (actual) != bytesOf (expected))
            fuzz::fail ("the engine's output differs from the reference model's");

        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            for (int i = 0; i < numSamples; ++i)
                if (audio.getSample (channel, i) != 0.0f)
                    fuzz::fail ("the audio output is not silent");
    }

    return 0;
}
