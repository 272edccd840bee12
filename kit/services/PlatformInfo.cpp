// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlatformInfo.h"

namespace kelvor
{
namespace PlatformInfo
{
juce::String getOsMajorVersion (const juce::String& name)
{
    for (auto* prefix : { "Windows ", "Mac OSX ", "iOS " })
    {
        if (! name.startsWith (prefix))
            continue;

        // "Mac OSX 14.2" gives "14". Anything empty, longer than four characters, not all digits,
        // or starting with 0 falls through to the next prefix.
        const auto major = name.substring ((int) strlen (prefix)).upToFirstOccurrenceOf (".", false, false);

        if (major.isNotEmpty() && major.length() <= 4 && major.containsOnly ("0123456789")
            && ! major.startsWithChar ('0'))
            return major;
    }

    return "Unknown";
}

juce::String getPlatformName()
{
#if JUCE_WINDOWS
    return "windows";
#elif JUCE_MAC
    return "macos";
#elif JUCE_LINUX
    return "linux";
#else
    return "unknown";
#endif
}

juce::String getArchitectureName()
{
#if defined(__x86_64__) || defined(_M_X64)
    return "x64";
#elif defined(__aarch64__) || defined(_M_ARM64)
    return "arm64";
#elif defined(__i386__) || defined(_M_IX86)
    return "x86";
#elif defined(__arm__) || defined(_M_ARM)
    return "arm";
#else
    return "unknown";
#endif
}
} // namespace PlatformInfo
} // namespace kelvor
