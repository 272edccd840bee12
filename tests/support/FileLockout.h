// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace test
{
/**
    Keeps everyone else from opening a file while it lives, the way another program can hold a
    file for a moment. On Windows: an open handle that shares nothing, which also blocks
    replacing the file. On POSIX: no permissions, which stops readers but not root, nor
    replacing the file.
*/
class FileLockout
{
public:
    explicit FileLockout (const juce::File& file);
    ~FileLockout();

    /** Lets others in again (before destruction, for timed tests). */
    void release();

    /** False where the platform cannot keep this process's readers out (POSIX as root). */
    bool keepsReadersOut() const;

private:
    juce::File file;
    bool held = false;
#if JUCE_WINDOWS
    void* handle = nullptr;
#endif

    JUCE_DECLARE_NON_COPYABLE (FileLockout)
};
} // namespace test
