// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsWrites.h"

#include "services/SettingsWriter.h"

namespace test
{
void waitForSettingsWrites()
{
    // SharedResourcePointer reaches the one writer shared in the process, creating it if none
    // exists yet.
    juce::SharedResourcePointer<kelvor::SettingsWriter>()->waitUntilIdle (10000);
}
} // namespace test
