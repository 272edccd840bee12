#pragma once

#include <juce_core/juce_core.h>

namespace kelvor
{
/**
    Locked read-modify-write access to the sections of one product's settings.json.

    Every call is one complete transaction: it takes the lock shared by all stores of the
    process, then a named system-wide lock derived from the file's path, reads the whole file,
    and on a write replaces the whole file through a temporary sibling. Nothing is cached, so
    several instances and several host processes can share the file.

    Never call it from the audio thread: it blocks on file input and output and on the locks.
*/
class SettingsStore
{
public:
    /** The folder is relative to the user's application-data folder, for example
        "KELVOR/Tarnel"; "/" and "\" both separate components. An empty folder switches the
        store off. */
    explicit SettingsStore (const juce::String& folderPath);

    /** The named top-level object, freshly parsed, or a void var. */
    juce::var getSection (const juce::Identifier& section) const;

    /** Replaces the named top-level value; the value must be an object. */
    bool setSection (const juce::Identifier& section, const juce::var& value) const;

    /** Sets one key inside a section, making the section an object if it is not one. */
    bool setValue (const juce::Identifier& section, const juce::Identifier& key, const juce::var& value) const;

    /** The number stored under the key, or the default for anything that is not a number. */
    double getDouble (const juce::Identifier& section, const juce::Identifier& key, double defaultValue) const;

    /** Where the file lives; empty when the store is switched off. */
    juce::File getSettingsFile() const;

    /** The name of the system-wide lock guarding a settings file. */
    static juce::String getLockName (const juce::File& settingsFile);

    const juce::String folderPath;

private:
    /** The whole file as an object (empty when missing or damaged); void when it exists but
        cannot be read. */
    juce::var load (const juce::File& file) const;
    bool save (const juce::File& file, const juce::var& root) const;

    template <typename Result, typename Work>
    Result withLocks (Result failure, Work&& work) const;
};
} // namespace kelvor
