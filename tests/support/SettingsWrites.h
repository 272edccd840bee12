// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace test
{
/** Waits until the process's settings writer has written everything queued so far, so that
    the file shows what the services and controls have saved. */
void waitForSettingsWrites();
} // namespace test
