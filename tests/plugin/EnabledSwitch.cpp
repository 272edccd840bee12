// SPDX-License-Identifier: GPL-3.0-or-later
#include "EnabledSwitch.h"

#include "TarnelProcessor.h"
#include "ProductInfo.h"

namespace test
{
// Writes 1 or 0 through setValueNotifyingHost, so the change reaches listeners and the host the
// way automation would.
void setEnabled (TarnelProcessor& processor, bool on)
{
    processor.getParameterState()
        .getParameter (ProductInfo::enabledParameterId)
        ->setValueNotifyingHost (on ? 1.0f : 0.0f);
}

bool isEnabled (TarnelProcessor& processor)
{
    // Anything at or above 0.5 counts as on: 0.7 is enabled, 0.3 is not.
    return processor.getParameterState().getParameter (ProductInfo::enabledParameterId)->getValue() >= 0.5f;
}
} // namespace test
