// SPDX-License-Identifier: GPL-3.0-or-later
#include "Wine.h"

#include <juce_core/juce_core.h>

#if JUCE_WINDOWS
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace test
{
bool runningUnderWine()
{
#if JUCE_WINDOWS
    // Wine's ntdll exports wine_get_version and Windows' own does not, so finding that symbol
    // marks a Wine process.
    return GetProcAddress (GetModuleHandleW (L"ntdll.dll"), "wine_get_version") != nullptr;
#else
    // Builds for other systems never run under Wine.
    return false;
#endif
}
} // namespace test
