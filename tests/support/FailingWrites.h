// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace test
{
/**
    While it lives, no byte this process writes reaches a file, the way a full disk behaves:
    files can still be opened, created and read, but every write fails. Works for root too.
    POSIX only (a file size limit of zero, with the signal it raises ignored); elsewhere it
    does nothing and `isActive` says so.
*/
class FailingWrites
{
public:
    FailingWrites();
    ~FailingWrites();

    bool isActive() const noexcept { return active; }

private:
    bool active = false;
#if ! JUCE_WINDOWS
    unsigned long long previousLimit = 0;
    void (*previousHandler) (int) = nullptr;
#endif

    JUCE_DECLARE_NON_COPYABLE (FailingWrites)
};
} // namespace test
