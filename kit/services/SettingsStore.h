// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace kelvor
{
/**
    Read and locked read-modify-write access to the sections of one product's settings.json.

    A write is one complete transaction: it takes the file's lock (`SettingsFileLock`, a lock
    file beside it), reads the whole file, and replaces the whole file through a temporary
    sibling in one rename. So a read needs no lock: it finds one complete version, and never
    waits for a writer held up by a busy disk or by another process that keeps the lock.
    Nothing is cached, so several instances and several host processes can share the file.

    Never call it from the audio thread: it reads and writes files.
*/
class SettingsStore
{
public:
    using Values = std::vector<std::pair<juce::Identifier, juce::var>>;

    enum class WriteOutcome
    {
        written,
        failed,
        lockBusy // nothing was touched: try again later
    };

    /** How long the plain setters wait for the lock. */
    static constexpr int defaultLockWaitMs = 10000;

    /** The folder is relative to the user's application-data folder, for example
        "KELVOR/Tarnel"; "/" and "\" both separate components. An empty folder switches the
        store off. */
    explicit SettingsStore (const juce::String& folderPath);

    /** The named top-level object, freshly parsed, or a void var. Takes no lock. */
    juce::var getSection (const juce::Identifier& section) const;

    /** Replaces the named top-level value; the value must be an object. False also when the
        lock stayed busy for `defaultLockWaitMs`. */
    bool setSection (const juce::Identifier& section, const juce::var& value) const;

    /** Sets one key inside a section, making the section an object if it is not one. */
    bool setValue (const juce::Identifier& section, const juce::Identifier& key, const juce::var& value) const;

    /** The number stored under the key, or the default for anything that is not a number. */
    double getDouble (const juce::Identifier& section, const juce::Identifier& key, double defaultValue) const;

    /** One transaction under the lock: replaces the section with `wholeSection` when given
        (it must be an object), then sets the keys in it. Waits at most `lockWaitMs` for the
        lock; with `writeWhenBusy` it then writes without it, which is only for a process that
        is ending (the rename keeps the file whole; a write by another process at that very
        moment could be lost). */
    WriteOutcome write (const juce::Identifier& section, const std::optional<juce::var>& wholeSection,
                        const Values& values, int lockWaitMs, bool writeWhenBusy = false) const;

    /** Where the file lives; empty when the store is switched off. */
    juce::File getSettingsFile() const;

    /** The lock file beside it; empty when the store is switched off. */
    juce::File getLockFile() const;

    const juce::String folderPath;

private:
    /** The whole file as an object (empty when missing or damaged); void when it exists but
        cannot be read. */
    static juce::var load (const juce::File& file);
    static bool save (const juce::File& file, const juce::var& root);
};
} // namespace kelvor
