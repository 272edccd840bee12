// SPDX-License-Identifier: GPL-3.0-or-later
#include "FailingWrites.h"

#if ! JUCE_WINDOWS
#include <csignal>
#include <sys/resource.h>
#endif

namespace test
{
FailingWrites::FailingWrites()
{
#if ! JUCE_WINDOWS
    rlimit limit {};

    // If the limit cannot be read, nothing is changed and active stays false.
    if (getrlimit (RLIMIT_FSIZE, &limit) != 0)
        return;

    previousLimit = limit.rlim_cur;
    // SIGXFSZ would end the process on a write past the limit; ignoring it makes the write fail
    // with an error instead.
    previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    limit.rlim_cur = 0;
    active = setrlimit (RLIMIT_FSIZE, &limit) == 0;

    // Puts the handler back so that a failed attempt leaves nothing changed.
    if (! active)
        std::signal (SIGXFSZ, previousHandler);
#endif
}

FailingWrites::~FailingWrites()
{
#if ! JUCE_WINDOWS
    if (! active)
        return;

    rlimit limit {};
    getrlimit (RLIMIT_FSIZE, &limit);
    limit.rlim_cur = (rlim_t) previousLimit;
    setrlimit (RLIMIT_FSIZE, &limit);
    std::signal (SIGXFSZ, previousHandler);
#endif
}
} // namespace test
