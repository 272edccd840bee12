// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace test
{
/** True when this is a Windows build running under Wine. */
bool runningUnderWine();

/** Why a test that needs a request cut short cannot run under Wine. */
inline constexpr const char* wineKeepsHungRequests =
    "Wine's WinINet neither ends a blocked request when its handle is closed nor applies receive "
    "timeouts; Windows does both";
} // namespace test
