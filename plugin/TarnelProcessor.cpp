// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarnelProcessor.h"

#include "TarnelEditor.h"
#include "ProductInfo.h"
#include "SavedStateReader.h"

namespace
{
bool runsAsInstrument (juce::AudioProcessor::WrapperType type)
{
    return type == juce::AudioProcessor::wrapperType_VST3 || type == juce::AudioProcessor::wrapperType_Standalone;
}

// JUCE's build helper creates the plug-in once to write the LV2 bundle's description; a build
// machine is no place for an update check, which would reach for the network while building.
bool isDescribingTheLv2Bundle (juce::AudioProcessor::WrapperType type)
{
    return type == juce::AudioProcessor::wrapperType_LV2
           && juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFileName() == "juce_lv2_helper";
}
} // namespace

TarnelProcessor::TarnelProcessor() : TarnelProcessor (ProductInfo::serviceBaseUrl) {}

TarnelProcessor::TarnelProcessor (const juce::String& baseUrl)
    : juce::AudioProcessor (makeBusesProperties()),
      serviceBaseUrl (baseUrl),
      parameters (*this, nullptr, ProductInfo::stateType, makeParameterLayout()),
      updateChecker (makeUpdateConfig (serviceBaseUrl)),
      telemetry (makeTelemetryConfig (serviceBaseUrl))
{
    enabledValue = parameters.getRawParameterValue (ProductInfo::enabledParameterId);

    // JUCE's VST3 wrapper hands a host at most this many events a block and drops the rest.
    if (wrapperType == wrapperType_VST3)
        engine.setOutputLimit (2048);

    // The check runs on the checker's own thread; construction never waits for the network.
    if (! isDescribingTheLv2Bundle (wrapperType))
        updateChecker.start();
}

TarnelProcessor::~TarnelProcessor() = default;

kelvor::UpdateChecker::Config TarnelProcessor::makeUpdateConfig (const juce::String& baseUrl)
{
    return { ProductInfo::productId, ProductInfo::productName, ProductInfo::version,
             baseUrl + ProductInfo::updateFeedPath, ProductInfo::settingsFolder };
}

kelvor::TelemetryClient::Config TarnelProcessor::makeTelemetryConfig (const juce::String& baseUrl)
{
    kelvor::TelemetryClient::Config config;
    config.productId = ProductInfo::productId;
    config.productName = ProductInfo::productName;
    config.version = ProductInfo::version;
    config.heartbeatUrl = baseUrl + ProductInfo::heartbeatPath;
    config.settingsFolder = ProductInfo::settingsFolder;
    config.consentVersion = ProductInfo::consentVersion;
    config.welcomeVersion = ProductInfo::welcomeVersion;
    config.format = getFormatName (wrapperType);

    // Called on the telemetry thread; the context outlives the client (declared before it).
    config.hostNameProvider = [type = wrapperType, &context = hostNameFinder]() -> juce::String
    {
        if (type == wrapperType_Standalone)
            return "Standalone";

        if (type == wrapperType_VST3)
        {
            auto name = context.getHostName();

            if (name.isNotEmpty())
                return name;
        }

        return juce::PluginHostType().getHostDescription();
    };

    return config;
}

juce::String TarnelProcessor::getFormatName (WrapperType type)
{
    switch (type)
    {
        case wrapperType_VST:
            return "vst";
        case wrapperType_VST3:
            return "vst3";
        case wrapperType_AudioUnit:
            return "au";
        case wrapperType_AudioUnitv3:
            return "auv3";
        case wrapperType_AAX:
            return "aax";
        case wrapperType_Standalone:
            return "standalone";
        case wrapperType_Unity:
            return "unity";
        case wrapperType_LV2:
            return "lv2";
        case wrapperType_Undefined:
        default:
            return "unknown";
    }
}

juce::AudioProcessor::BusesProperties TarnelProcessor::makeBusesProperties()
{
    // The wrapper type is known before the base class is built; in a VST3 host the plug-in
    // shows up as an instrument with a silent stereo output, elsewhere as a pure MIDI effect.
    if (runsAsInstrument (juce::PluginHostType::getPluginLoadedAs()))
        return BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true);

    return {};
}

juce::AudioProcessorValueTreeState::ParameterLayout TarnelProcessor::makeParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ProductInfo::enabledParameterId, 1 },
                                                            "Enabled", true));
    return layout;
}

//==============================================================================
const juce::String TarnelProcessor::getName() const
{
    return ProductInfo::productName;
}

bool TarnelProcessor::isMidiEffect() const
{
    return ! runsAsInstrument (wrapperType);
}

juce::AudioProcessorEditor* TarnelProcessor::createEditor()
{
    return new TarnelEditor (*this);
}

const juce::String TarnelProcessor::getProgramName (int index)
{
    // VST3 validators reject an unnamed program, and JUCE's wrapper always publishes one.
    return index == 0 ? "Default" : juce::String();
}

//==============================================================================
void TarnelProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    telemetry.setSampleRate (sampleRate);
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock);

    // Preparing releases every held note with the next block; a Re-arm asked for earlier has
    // nothing left to release.
    rearmRequested.store (false);
}

void TarnelProcessor::releaseResources()
{
    engine.release();
}

bool TarnelProcessor::isEnabled() const noexcept
{
    return enabledValue == nullptr || enabledValue->load (std::memory_order_relaxed) >= 0.5f;
}

void TarnelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();

    if (! isEnabled())
    {
        // A Re-arm request waits for the first enabled block.
        engine.passThroughReleasingAll (midi);
        return;
    }

    telemetry.countProcessedSamples (buffer.getNumSamples(), isHostPlaying());
    engine.process (midi, buffer.getNumSamples(), rearmRequested.exchange (false));
}

bool TarnelProcessor::isHostPlaying() const noexcept
{
    if (auto* head = getPlayHead())
        if (auto position = head->getPosition())
            return position->getIsPlaying();

    return false;
}

void TarnelProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();
    engine.passThroughReleasingAll (midi);
}

//==============================================================================
void TarnelProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void TarnelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto state = SavedStateReader::read (data, sizeInBytes, parameters))
        parameters.replaceState (*state);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TarnelProcessor();
}
