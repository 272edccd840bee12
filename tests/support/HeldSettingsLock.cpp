#include "HeldSettingsLock.h"
#include "TestArguments.h"

#include "services/SettingsStore.h"

#include <gtest/gtest.h>

namespace
{
bool waitForFile (const juce::File& file, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs && ! file.exists(); waited += 10)
        juce::Thread::sleep (10);

    return file.exists();
}
} // namespace

// The child's side: takes the lock, says so, and holds it until told to let go (10 s at most).
TEST (HeldSettingsLockChild, DISABLED_Hold)
{
    const juce::File meeting (test::getTestArgument ("meeting"));
    const kelvor::SettingsStore store (test::getTestArgument ("folder"));
    juce::InterProcessLock lock (kelvor::SettingsStore::getLockName (store.getSettingsFile()));

    ASSERT_TRUE (lock.enter (-1));
    ASSERT_TRUE (meeting.getChildFile ("held").create());
    waitForFile (meeting.getChildFile ("release"), 10000);
    lock.exit();
}

namespace test
{
HeldSettingsLock::HeldSettingsLock (const juce::String& settingsFolder)
    : meeting (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tarnel-lock", {}))
{
    if (! meeting.createDirectory())
        return;

    juce::StringPairArray options;
    options.set ("meeting", meeting.getFullPathName());
    options.set ("folder", settingsFolder);

    held = startChildTest (child, "HeldSettingsLockChild.DISABLED_Hold", options)
        && waitForFile (meeting.getChildFile ("held"), 10000);
}

HeldSettingsLock::~HeldSettingsLock()
{
    release();
    meeting.deleteRecursively();
}

void HeldSettingsLock::release()
{
    if (meeting.isDirectory() && ! meeting.getChildFile ("release").exists())
    {
        meeting.getChildFile ("release").create();
        child.waitForProcessToFinish (10000);
    }

    held = false;
}
} // namespace test
