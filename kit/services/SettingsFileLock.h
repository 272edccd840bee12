// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace kelvor
{
/**
    The lock that orders writes to one settings file across processes: a lock file beside it
    ("settings.json.lock"), in the user's own folder and readable by the user alone.

    The lock is a whole-file lock on that file (flock on POSIX, LockFileEx on Windows), which
    the system drops when its holder ends, however it ends. A lock file that is not a plain
    file of this user's with no access for others (a symlink, one another user made, one
    others can open) is replaced by a fresh one before it is used, so nobody else can hold us
    up or send us elsewhere; after locking, the file is checked to still be the one in place.

    It never waits longer than it is told: whoever asks decides what to do when it is busy.
*/
class SettingsFileLock
{
public:
    enum class Outcome
    {
        held,
        busy,    // another holder kept it for the whole wait
        unusable // no lock file can be made here (a missing or unwritable folder)
    };

    explicit SettingsFileLock (const juce::File& lockFile);
    ~SettingsFileLock();

    /** Tries for up to `timeoutMs` (0: once). */
    Outcome enter (int timeoutMs);

    void exit();

    bool isHeld() const noexcept;

    /** The lock file of a settings file. */
    static juce::File forSettingsFile (const juce::File& settingsFile);

private:
    enum class Attempt
    {
        held,
        busy,
        unusable,
        again
    };

    Attempt tryOnce();

    const juce::File file;
    int replacements = 0;

#if JUCE_WINDOWS
    void* handle = nullptr;
#else
    int descriptor = -1;
#endif

    JUCE_DECLARE_NON_COPYABLE (SettingsFileLock)
};
} // namespace kelvor
