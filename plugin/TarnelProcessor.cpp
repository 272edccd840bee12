#include "TarnelProcessor.h"

#include "TarnelEditor.h"
#include "ProductInfo.h"

namespace
{
constexpr juce::uint32 stateMagic = 0x21324356;
constexpr int maxStateTags = 256;
constexpr int maxStateBytes = 64 * 1024;

int countOf (const juce::String& text, juce::juce_wchar character)
{
    int count = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (p.getAndAdvance() == character)
            ++count;

    return count;
}

// UTF-8 by its standard: no overlong forms, surrogates or values past U+10FFFF. The framework
// decodes an overlong form but copies a name holding one by the length of its shortest form,
// cutting off the name's end, so the state would not save back as it came. Stops at the first
// zero byte, where the framework's text ends.
bool isStrictUtf8 (const char* text, int length)
{
    const auto* p = reinterpret_cast<const juce::uint8*> (text);
    const auto* const end = p + length;

    while (p < end && *p != 0)
    {
        const auto lead = *p++;

        if (lead < 0x80)
            continue;

        int extra = 0;
        juce::uint32 smallest = 0, value = 0;

        if ((lead & 0xe0) == 0xc0)      { extra = 1; smallest = 0x80;    value = lead & 0x1fu; }
        else if ((lead & 0xf0) == 0xe0) { extra = 2; smallest = 0x800;   value = lead & 0x0fu; }
        else if ((lead & 0xf8) == 0xf0) { extra = 3; smallest = 0x10000; value = lead & 0x07u; }
        else return false;

        if (end - p < extra)
            return false;

        for (int i = 0; i < extra; ++i, ++p)
        {
            if ((*p & 0xc0) != 0x80)
                return false;

            value = (value << 6) | (*p & 0x3fu);
        }

        if (value < smallest || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;
    }

    return true;
}

bool runsAsInstrument (juce::AudioProcessor::WrapperType type)
{
    return type == juce::AudioProcessor::wrapperType_VST3 || type == juce::AudioProcessor::wrapperType_Standalone;
}
} // namespace

TarnelProcessor::TarnelProcessor()
    : TarnelProcessor (ProductInfo::serviceBaseUrl)
{
}

TarnelProcessor::TarnelProcessor (const juce::String& baseUrl)
    : juce::AudioProcessor (makeBusesProperties()),
      serviceBaseUrl (baseUrl),
      parameters (*this, nullptr, ProductInfo::stateType, makeParameterLayout()),
      updateChecker (makeUpdateConfig (serviceBaseUrl)),
      telemetry (makeTelemetryConfig (serviceBaseUrl))
{
    enabledValue = parameters.getRawParameterValue (ProductInfo::enabledParameterId);

    // The check runs on the checker's own thread; construction never waits for the network.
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
        case wrapperType_VST:        return "vst";
        case wrapperType_VST3:       return "vst3";
        case wrapperType_AudioUnit:  return "au";
        case wrapperType_AudioUnitv3: return "auv3";
        case wrapperType_AAX:        return "aax";
        case wrapperType_Standalone: return "standalone";
        case wrapperType_Unity:      return "unity";
        case wrapperType_LV2:        return "lv2";
        case wrapperType_Undefined:
        default:                     return "unknown";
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
    layout.add (std::make_unique<juce::AudioParameterBool> (
        juce::ParameterID { ProductInfo::enabledParameterId, 1 }, "Enabled", true));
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

    // Preparing lets every held note go; a Re-arm asked for earlier has nothing left to release.
    rearmRequested.store (false);
}

void TarnelProcessor::releaseResources()
{
    engine.clearTables();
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
    // The root name is not checked; the tree keeps the name it was given and saves it again.
    if (auto xml = parseStateBlock (data, sizeInBytes))
    {
        auto state = juce::ValueTree::fromXml (*xml);
        keepValuesLegal (state);
        parameters.replaceState (state);
    }
}

void TarnelProcessor::keepValuesLegal (juce::ValueTree& state) const
{
    keepFirstOfEachProperty (state);

    // A parameter takes an out-of-range or unreadable value as its nearest legal one, but the tree
    // would keep the text it was given and save that again, so a project would not save what it
    // plays. The framework matches a parameter by the "id" of any child of the root, whatever its
    // type.
    for (auto child : state)
    {
        if (! child.hasProperty ("value"))
            continue;

        if (auto* parameter = parameters.getParameter (child.getProperty ("id").toString()))
        {
            const auto given = (float) child.getProperty ("value");
            child.setProperty ("value", parameter->convertFrom0to1 (parameter->convertTo0to1 (given)), nullptr);
        }
    }
}

void TarnelProcessor::keepFirstOfEachProperty (juce::ValueTree tree)
{
    // XML may give an attribute twice, and the tree then holds both: the framework reads the
    // first, a save writes the last.
    juce::NamedValueSet first;

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);

        if (! first.contains (name))
            first.set (name, tree.getProperty (name));
    }

    if (first.size() != tree.getNumProperties())
    {
        tree.removeAllProperties (nullptr);

        for (const auto& property : first)
            tree.setProperty (property.name, property.value, nullptr);
    }

    for (auto child : tree)
        keepFirstOfEachProperty (child);
}

std::unique_ptr<juce::XmlElement> TarnelProcessor::parseStateBlock (const void* data, int sizeInBytes)
{
    // The framework's block layout (copyXmlToBinary), read as getXmlFromBinary reads it.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != stateMagic)
        return {};

    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (storedLength <= 0)
        return {};

    const auto* utf8 = static_cast<const char*> (data) + 8;
    const auto length = juce::jmin (sizeInBytes - 8, storedLength);

    // The framework's XML parser steps over a multi-byte character without looking at what it
    // skips, so a malformed one can carry it past the end of the text; and see isStrictUtf8.
    if (! isStrictUtf8 (utf8, length))
        return {};

    const auto text = juce::String::fromUTF8 (utf8, length);

    // The XML parser recurses once per element level, and entities declared in a document type
    // expand into further elements, recursively. A saved state has a handful of elements and no
    // document type; a damaged or hostile project's block beyond that is ignored rather than
    // allowed to exhaust the host thread's stack. Counting every '<' bounds the depth whatever
    // the text's quoting, comments or entities.
    if (text.contains ("<!DOCTYPE") || countOf (text, '<') > maxStateTags)
        return {};

    // Some malformed texts cost the parser time in proportion to depth times length, and a
    // processing instruction followed by text inside an element sends it round in circles for
    // ever. A saved state is one element and its children after one leading declaration.
    const auto instruction = text.indexOf ("<?");

    if (text.getNumBytesAsUTF8() > (size_t) maxStateBytes
        || (instruction >= 0 && (text.substring (0, instruction).trim().isNotEmpty() || text.indexOf (instruction + 2, "<?") >= 0)))
        return {};

    return juce::parseXML (text);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TarnelProcessor();
}
