#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/**
    Loads a VST3 bundle through JUCE's own VST3 hosting, the path a DAW takes: factory, class
    description, component and controller. Used by the host-level tests and the command-line
    tools; must be called on the message thread.
*/
class Vst3BundleLoader
{
public:
    explicit Vst3BundleLoader (const juce::File& bundle);

    /** The classes the bundle's factory describes (empty if it could not be read). */
    const juce::OwnedArray<juce::PluginDescription>& getDescriptions() const noexcept { return descriptions; }

    /** A new instance of the bundle's first class, or null with the reason in error. */
    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate, int blockSize, juce::String& error);

    /** Where the build puts the bundle, or where the user installed it. */
    static juce::File builtBundle();
    static juce::File installedBundle();

private:
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
};
