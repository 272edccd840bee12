#include "DozuveRedavProcessor.h"

#include "DozuveRedavEditor.h"
#include "ProductInfo.h"

namespace
{
bool runsAsInstrument (juce::AudioProcessor::WrapperType type)
{
    return type == juce::AudioProcessor::wrapperType_VST3 || type == juce::AudioProcessor::wrapperType_Standalone;
}
} // namespace

DozuveRedavProcessor::DozuveRedavProcessor()
    : juce::AudioProcessor (makeBusesProperties()),
      parameters (*this, nullptr, ProductInfo::stateType, makeParameterLayout())
{
    enabledValue = parameters.getRawParameterValue (ProductInfo::enabledParameterId);
}

DozuveRedavProcessor::~DozuveRedavProcessor() = default;

juce::AudioProcessor::BusesProperties DozuveRedavProcessor::makeBusesProperties()
{
    // The wrapper type is known before the base class is built; in a VST3 host the plug-in
    // shows up as an instrument with a silent stereo output, elsewhere as a pure MIDI effect.
    if (runsAsInstrument (juce::PluginHostType::getPluginLoadedAs()))
        return BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true);

    return {};
}

juce::AudioProcessorValueTreeState::ParameterLayout DozuveRedavProcessor::makeParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterBool> (
        juce::ParameterID { ProductInfo::enabledParameterId, 1 }, "Enabled", true));
    return layout;
}

//==============================================================================
const juce::String DozuveRedavProcessor::getName() const
{
    return ProductInfo::productName;
}

bool DozuveRedavProcessor::isMidiEffect() const
{
    return ! runsAsInstrument (wrapperType);
}

juce::AudioProcessorEditor* DozuveRedavProcessor::createEditor()
{
    return new DozuveRedavEditor (*this);
}

const juce::String DozuveRedavProcessor::getProgramName (int index)
{
    // VST3 validators reject an unnamed program, and JUCE's wrapper always publishes one.
    return index == 0 ? "Default" : juce::String();
}

//==============================================================================
void DozuveRedavProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock);
}

void DozuveRedavProcessor::releaseResources()
{
    engine.clearTables();
}

bool DozuveRedavProcessor::isEnabled() const noexcept
{
    return enabledValue == nullptr || enabledValue->load (std::memory_order_relaxed) >= 0.5f;
}

void DozuveRedavProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();

    if (! isEnabled())
    {
        // A Re-arm request waits for the first enabled block.
        engine.passThroughReleasingAll (midi);
        return;
    }

    engine.process (midi, buffer.getNumSamples(), rearmRequested.exchange (false));
}

void DozuveRedavProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();
    engine.passThroughReleasingAll (midi);
}

//==============================================================================
void DozuveRedavProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void DozuveRedavProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The root name is not checked; the tree keeps the name it was given and saves it again.
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        parameters.replaceState (juce::ValueTree::fromXml (*xml));
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new DozuveRedavProcessor();
}
