// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeldSettingsLock.h"
#include "TestArguments.h"

#include "services/SettingsFileLock.h"
#include "services/SettingsStore.h"

#include <gtest/gtest.h>

#if ! JUCE_WINDOWS
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace
{
// Polls every 10 ms; the final check still counts a file that appears right at the deadline.
bool waitForFile (const juce::File& file, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs && ! file.exists(); waited += 10)
        juce::Thread::sleep (10);

    return file.exists();
}

int processId()
{
#if JUCE_WINDOWS
    // No id on Windows, which leaves suspend without a target.
    return 0;
#else
    return (int) getpid();
#endif
}
} // namespace

// The child's side: takes the lock, says so with its process id, and holds it until told to
// let go (60 s at most) or killed.
TEST (HeldSettingsLockChild, DISABLED_Hold)
{
    // These arguments come from the options the parent passes: the meeting folder, the settings
    // folder and the way to lock.
    const juce::File meeting (test::getTestArgument ("meeting"));
    const kelvor::SettingsStore store (test::getTestArgument ("folder"));
    ASSERT_TRUE (store.getSettingsFile().getParentDirectory().createDirectory());

    kelvor::SettingsFileLock lock (store.getLockFile());

    if (test::getTestArgument ("way") == "found")
    {
#if JUCE_WINDOWS
        FAIL() << "not made for Windows";
#else
        // Opened as it is, whoever owns it (the test runs as root for this).
        const auto fd = ::open (store.getLockFile().getFullPathName().toRawUTF8(), O_RDWR | O_CLOEXEC);
        ASSERT_GE (fd, 0);
        // flock blocks until the exclusive lock is granted, and the lock lasts as long as fd stays
        // open.
        ASSERT_EQ (::flock (fd, LOCK_EX), 0);
#endif
    }
    else
    {
        ASSERT_EQ (lock.enter (10000), kelvor::SettingsFileLock::Outcome::held);
    }

    // Written under a temporary name and then moved, so the parent, which waits for "held", never
    // reads a partly written id.
    ASSERT_TRUE (meeting.getChildFile ("held.tmp").replaceWithText (juce::String (processId())));
    ASSERT_TRUE (meeting.getChildFile ("held.tmp").moveFileTo (meeting.getChildFile ("held")));
    // Holds the lock until the parent creates "release", or for 60 s at most.
    waitForFile (meeting.getChildFile ("release"), 60000);
}

namespace test
{
HeldSettingsLock::HeldSettingsLock (const juce::String& settingsFolder, Way way)
    : meeting (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tarnel-lock", {}))
{
    if (! meeting.createDirectory())
        return;

    juce::StringPairArray options;
    options.set ("meeting", meeting.getFullPathName());
    options.set ("folder", settingsFolder);
    options.set ("way", way == Way::asFound ? "found" : "kit");

    // held is true only when the child started and announced the lock within 10 s; childId is read
    // only then.
    held = startChildTest (child, "HeldSettingsLockChild.DISABLED_Hold", options)
           && waitForFile (meeting.getChildFile ("held"), 10000);

    if (held)
        childId = meeting.getChildFile ("held").loadFileAsString().getIntValue();
}

HeldSettingsLock::~HeldSettingsLock()
{
    release();
    meeting.deleteRecursively();
}

bool HeldSettingsLock::suspend()
{
#if JUCE_WINDOWS
    return false;
#else
    // A pid of 0 or less is refused, since kill with it would signal a whole process group;
    // SIGSTOP cannot be caught, so the child freezes still holding the lock.
    if (! held || childId <= 0 || ::kill (childId, SIGSTOP) != 0)
        return false;

    suspended = true;
    return true;
#endif
}

void HeldSettingsLock::release()
{
    // A stopped child would never see the release file, so it is killed instead.
    if (suspended)
    {
        child.kill();
        child.waitForProcessToFinish (10000);
        suspended = false;
    }
    else if (meeting.isDirectory() && ! meeting.getChildFile ("release").exists())
    {
        meeting.getChildFile ("release").create();
        child.waitForProcessToFinish (10000);
    }

    held = false;
}
} // namespace test
