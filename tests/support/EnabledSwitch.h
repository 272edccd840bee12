#pragma once

class DozuveRedavProcessor;

namespace test
{
/** Switches "Enabled" as a host's automation does, through the parameter. */
void setEnabled (DozuveRedavProcessor& processor, bool on);

/** The parameter's current value as the host sees it. */
bool isEnabled (DozuveRedavProcessor& processor);
} // namespace test
