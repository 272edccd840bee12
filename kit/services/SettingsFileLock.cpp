// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsFileLock.h"

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kelvor
{
namespace
{
constexpr int pollIntervalMs = 5;

// Someone keeps putting foreign files in our place: give up for this attempt.
constexpr int maxReplacements = 8;

juce::File makeFreshName (const juce::File& lockFile)
{
    return lockFile.getSiblingFile (lockFile.getFileName() + "."
                                    + juce::String::toHexString (juce::Random().nextInt64()));
}

#if ! JUCE_WINDOWS
bool isOursAlone (const struct stat& info)
{
    return S_ISREG (info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

bool sameFile (const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
#endif
} // namespace

SettingsFileLock::SettingsFileLock (const juce::File& lockFile) : file (lockFile) {}

SettingsFileLock::~SettingsFileLock()
{
    exit();
}

juce::File SettingsFileLock::forSettingsFile (const juce::File& settingsFile)
{
    return settingsFile.getSiblingFile (settingsFile.getFileName() + ".lock");
}

bool SettingsFileLock::isHeld() const noexcept
{
#if JUCE_WINDOWS
    return handle != nullptr;
#else
    return descriptor >= 0;
#endif
}

SettingsFileLock::Outcome SettingsFileLock::enter (int timeoutMs)
{
    if (isHeld())
        return Outcome::held;

    replacements = 0;
    const auto end = juce::Time::getMillisecondCounterHiRes() + juce::jmax (0, timeoutMs);

    for (;;)
    {
        switch (tryOnce())
        {
            case Attempt::held:
                return Outcome::held;
            case Attempt::unusable:
                return Outcome::unusable;
            case Attempt::again:
                continue;
            case Attempt::busy:
                break;
        }

        const auto remaining = end - juce::Time::getMillisecondCounterHiRes();

        if (remaining <= 0)
            return Outcome::busy;

        juce::Thread::sleep (juce::jlimit (1, pollIntervalMs, (int) remaining));
    }
}

#if JUCE_WINDOWS
SettingsFileLock::Attempt SettingsFileLock::tryOnce()
{
    // No reparse point is followed; the file stays deletable so that a stale one can be
    // replaced. The folder is the user's own roaming folder, which other users cannot write.
    const auto path = file.getFullPathName();
    auto h = CreateFileW (path.toWideCharPointer(), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);

    if (h == INVALID_HANDLE_VALUE)
    {
        const auto error = GetLastError();
        return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ? Attempt::busy : Attempt::unusable;
    }

    BY_HANDLE_FILE_INFORMATION info {};

    if (! GetFileInformationByHandle (h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
        || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    {
        CloseHandle (h);

        if (++replacements > maxReplacements)
            return Attempt::unusable;

        // A link or a folder in the lock's place: moved aside, never followed.
        const auto aside = makeFreshName (file);
        return MoveFileExW (path.toWideCharPointer(), aside.getFullPathName().toWideCharPointer(), 0)
                   ? Attempt::again
                   : Attempt::unusable;
    }

    OVERLAPPED whole {};

    if (! LockFileEx (h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole))
    {
        CloseHandle (h);
        return Attempt::busy;
    }

    handle = h;
    return Attempt::held;
}

void SettingsFileLock::exit()
{
    if (handle == nullptr)
        return;

    OVERLAPPED whole {};
    UnlockFileEx (handle, 0, MAXDWORD, MAXDWORD, &whole);
    CloseHandle (handle);
    handle = nullptr;
}
#else
SettingsFileLock::Attempt SettingsFileLock::tryOnce()
{
    const auto path = file.getFullPathName().toStdString();

    // Never through a symlink, and never blocking on a FIFO someone put there.
    const auto fd = ::open (path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat opened
    {
    };

    if (fd < 0 && errno != ELOOP && errno != EACCES && errno != EPERM && errno != ENXIO && errno != EISDIR)
        return Attempt::unusable;

    if (fd < 0 || ::fstat (fd, &opened) != 0 || ! isOursAlone (opened))
    {
        if (fd >= 0)
            ::close (fd);

        if (++replacements > maxReplacements)
            return Attempt::unusable;

        // A fresh file of our own, renamed over whatever is there (the folder is ours): a
        // rename replaces a link or another user's file itself and follows nothing.
        const auto fresh = makeFreshName (file).getFullPathName().toStdString();
        const auto made = ::open (fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);

        if (made < 0)
            return Attempt::unusable;

        ::close (made);

        if (::rename (fresh.c_str(), path.c_str()) != 0)
        {
            ::unlink (fresh.c_str());
            return Attempt::unusable;
        }

        return Attempt::again;
    }

    if (::flock (fd, LOCK_EX | LOCK_NB) != 0)
    {
        const auto busy = errno == EWOULDBLOCK || errno == EINTR;
        ::close (fd);
        return busy ? Attempt::busy : Attempt::unusable;
    }

    // Another process may have replaced the file between our open and our lock; a lock on a
    // file no longer in place orders nothing.
    struct stat current
    {
    };

    if (::lstat (path.c_str(), &current) != 0 || ! sameFile (current, opened))
    {
        ::close (fd);
        return ++replacements > maxReplacements ? Attempt::busy : Attempt::again;
    }

    descriptor = fd;
    return Attempt::held;
}

void SettingsFileLock::exit()
{
    if (descriptor < 0)
        return;

    ::close (descriptor); // drops the lock
    descriptor = -1;
}
#endif
} // namespace kelvor
