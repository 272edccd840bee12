// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class TarnelProcessor;

namespace test
{
/** Switches "Enabled" as a host's automation does, through the parameter. */
void setEnabled (TarnelProcessor& processor, bool on);

/** The parameter's current value as the host sees it. */
bool isEnabled (TarnelProcessor& processor);
} // namespace test
