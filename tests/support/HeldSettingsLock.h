#pragma once

#include <juce_core/juce_core.h>

namespace test
{
/**
    Holds a settings file's system-wide lock from another process while it lives, as another
    host writing the file would. Within one process the lock does not exclude, so a child copy
    of the test binary holds it.
*/
class HeldSettingsLock
{
public:
    /** Returns once the child holds the lock of the store with that folder (or gave up). */
    explicit HeldSettingsLock (const juce::String& settingsFolder);
    ~HeldSettingsLock();

    bool isHeld() const { return held; }

    /** Lets the lock go; the child ends. */
    void release();

private:
    juce::File meeting;
    juce::ChildProcess child;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (HeldSettingsLock)
};
} // namespace test
