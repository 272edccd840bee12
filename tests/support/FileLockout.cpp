// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileLockout.h"

#if JUCE_WINDOWS
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace test
{
FileLockout::FileLockout (const juce::File& f) : file (f)
{
#if JUCE_WINDOWS
    // Share mode 0 makes every other open of the file fail while this handle stays open.
    const auto h = CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);

    if (h != INVALID_HANDLE_VALUE)
    {
        handle = h;
        held = true;
    }
#else
    // Mode 0 removes every permission; held records only whether chmod succeeded.
    held = ::chmod (file.getFullPathName().toRawUTF8(), 0) == 0;
#endif
}

FileLockout::~FileLockout()
{
    release();
}

void FileLockout::release()
{
    if (! held)
        return;

    // Cleared first, so a second call, such as the destructor's after an explicit release, does
    // nothing.
    held = false;

#if JUCE_WINDOWS
    CloseHandle (handle);
    handle = nullptr;
#else
    ::chmod (file.getFullPathName().toRawUTF8(), 0644);
#endif
}

bool FileLockout::keepsReadersOut() const
{
    // Checks by opening the file from this process, which still succeeds for root despite mode 0.
    return held && ! juce::FileInputStream (file).openedOk();
}
} // namespace test
