// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestArguments.h"

#include <cstdlib>

namespace test
{
namespace
{
const juce::String prefix ("--tarnel-");

juce::StringPairArray& getArguments()
{
    static juce::StringPairArray arguments;
    return arguments;
}
} // namespace

void keepTestArguments (int& argc, char** argv)
{
    int kept = 1;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (juce::CharPointer_UTF8 (argv[i]));

        if (argument.startsWith (prefix) && argument.contains ("="))
            getArguments().set (argument.substring (prefix.length()).upToFirstOccurrenceOf ("=", false, false),
                                argument.fromFirstOccurrenceOf ("=", false, false));
        else
            argv[kept++] = argv[i];
    }

    argc = kept;
    argv[argc] = nullptr;
}

juce::String getTestArgument (const juce::String& name)
{
    return getArguments()[name];
}

bool startChildTest (juce::ChildProcess& child, const juce::String& testName, const juce::StringPairArray& options)
{
    juce::StringArray command;

#ifdef TARNEL_TEST_EMULATOR
    // A cross build's tests run under an emulator that does not follow exec: the copy goes
    // through it too.
    command.add (TARNEL_TEST_EMULATOR);
#endif

    command.add (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName());
    command.add ("--gtest_filter=" + testName);
    command.add ("--gtest_also_run_disabled_tests");

#if JUCE_WINDOWS
    // Windows tests share the prefix's application-data folder rather than a HOME; naming it
    // tells the child it is not the first process, which would empty the maker's folder.
    command.add (
        prefix + "home=" + juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName());
#else
    if (const auto* home = std::getenv ("HOME"))
        command.add (prefix + "home=" + juce::String (juce::CharPointer_UTF8 (home)));
#endif

    for (auto& key : options.getAllKeys())
        command.add (prefix + key + "=" + options[key]);

    return child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
}
} // namespace test
