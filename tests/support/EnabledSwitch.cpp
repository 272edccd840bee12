/*
 * Drives and reads the processor's "Enabled" parameter through its normalised value, as host
 * automation does, counting 0.5 and above as on.
 */
#include "EnabledSwitch.h"

#include "DozuveRedavProcessor.h"
#include "ProductInfo.h"

namespace test
{
void setEnabled (DozuveRedavProcessor& processor, bool on)
{
    processor.parameters.getParameter (ProductInfo::enabledParameterId)->setValueNotifyingHost (on ? 1.0f : 0.0f);
}

bool isEnabled (DozuveRedavProcessor& processor)
{
    return processor.parameters.getParameter (ProductInfo::enabledParameterId)->getValue() >= 0.5f;
}
} // namespace test
