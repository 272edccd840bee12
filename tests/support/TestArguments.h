// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace test
{
/** Options of the form --tarnel-NAME=VALUE that a test passes to a copy of its own binary
    started as a child process; gtest never sees them. */
void keepTestArguments (int& argc, char** argv);

/** The value given to --tarnel-NAME=, or an empty string. */
juce::String getTestArgument (const juce::String& name);

/** Starts this test binary again, running one (usually disabled) test with the given options.
    The child shares this process's HOME. */
bool startChildTest (juce::ChildProcess& child, const juce::String& testName, const juce::StringPairArray& options);
} // namespace test
