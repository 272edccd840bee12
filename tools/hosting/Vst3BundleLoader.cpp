#include "Vst3BundleLoader.h"

Vst3BundleLoader::Vst3BundleLoader (const juce::File& bundle)
{
    if (bundle.exists())
        format.findAllTypesForFile (descriptions, bundle.getFullPathName());
}

std::unique_ptr<juce::AudioPluginInstance> Vst3BundleLoader::createInstance (double sampleRate, int blockSize,
                                                                            juce::String& error)
{
    if (descriptions.isEmpty())
    {
        error = "no VST3 class found in the bundle";
        return nullptr;
    }

    return format.createInstanceFromDescription (*descriptions.getFirst(), sampleRate, blockSize, error);
}

juce::File Vst3BundleLoader::builtBundle()
{
    return juce::File (TARNEL_VST3_BUNDLE_PATH);
}

juce::File Vst3BundleLoader::installedBundle()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/Tarnel.vst3");
}
