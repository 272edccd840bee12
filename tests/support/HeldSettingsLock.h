// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace test
{
/**
    Holds a settings file's lock from another process while it lives, as another host writing
    the file would. A child copy of the test binary holds it, so that it is another process's
    and so that it can be suspended as a stopped or frozen host would be.
*/
class HeldSettingsLock
{
public:
    enum class Way
    {
        asTheKitTakesIt, // through the kit's own lock
        asFound          // a plain lock on whatever file is in the lock's place, made ours or not
    };

    /** Returns once the child holds the lock of the store with that folder (or gave up). */
    explicit HeldSettingsLock (const juce::String& settingsFolder, Way way = Way::asTheKitTakesIt);
    ~HeldSettingsLock();

    bool isHeld() const { return held; }

    /** Stops the child where it is (POSIX); false where that cannot be done. */
    bool suspend();

    /** Lets the lock go: the child ends, killed if it was suspended. */
    void release();

private:
    juce::File meeting;
    juce::ChildProcess child;
    int childId = 0;
    bool held = false, suspended = false;

    JUCE_DECLARE_NON_COPYABLE (HeldSettingsLock)
};
} // namespace test
