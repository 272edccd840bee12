#include "Vst3BundleLoader.h"

namespace
{
// JUCE 7.0.5's Windows hosting hands the path straight to LoadLibrary, so there it has to name
// the binary inside the bundle; on Linux it finds the binary in the bundle itself.
juce::File moduleToLoad (const juce::File& bundle)
{
   #if JUCE_WINDOWS
    if (bundle.isDirectory())
        return bundle.getChildFile ("Contents/x86_64-win").getChildFile (bundle.getFileName());
   #endif

    return bundle;
}
} // namespace

Vst3BundleLoader::Vst3BundleLoader (const juce::File& bundle)
{
    if (const auto module = moduleToLoad (bundle); module.exists())
        format.findAllTypesForFile (descriptions, module.getFullPathName());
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
