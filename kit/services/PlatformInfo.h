// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace kelvor
{
/**
    The machine and system as the kit's services report them (the heartbeat, the support
    request). Plain functions of constants and their argument: any thread.
*/
namespace PlatformInfo
{
/** The major version from an operating-system name such as "Windows 11", or "Unknown". */
juce::String getOsMajorVersion (const juce::String& operatingSystemName);

/** The system the module was built for: "windows", "macos", "linux" or "unknown". */
juce::String getPlatformName();

/** The processor the module was built for: "x64", "arm64", "x86", "arm" or "unknown". */
juce::String getArchitectureName();
} // namespace PlatformInfo
} // namespace kelvor
