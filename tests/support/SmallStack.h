// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace test
{
/** Runs the work on a thread whose stack is as small as a Windows host's main thread gives
    (1 MB), and waits for it. Input that recurses too deeply then crashes the test here, as it
    would crash such a host, instead of passing on Linux's roomier 8 MB stack. */
void runOnSmallStack (std::function<void()> work);

/** Text nested the given number of levels deep: open repeated, then close repeated. */
juce::String nested (const juce::String& open, const juce::String& close, int levels);
} // namespace test
