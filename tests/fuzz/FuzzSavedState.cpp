// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a project's saved state: setStateInformation, then getStateInformation.
// Whatever was accepted must save a state that reads back as itself, and the switch keeps a
// switch's value.

#include "TarnelProcessor.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzz::prepareProcess();

    // One processor for the whole run, as one instance in a host is given project after project.
    static auto* processor = new TarnelProcessor();

    processor->setStateInformation (data, (int) size);

    juce::MemoryBlock saved;
    processor->getStateInformation (saved);

    if (saved.isEmpty())
        fuzz::fail ("no state saved");

    processor->setStateInformation (saved.getData(), (int) saved.getSize());

    juce::MemoryBlock savedAgain;
    processor->getStateInformation (savedAgain);

    if (saved != savedAgain)
        fuzz::fail ("a saved state does not read back as itself");

    const auto enabled = processor->getParameterState().getRawParameterValue ("enabled")->load();

    if (enabled != 0.0f && enabled != 1.0f)
        fuzz::fail ("the switch holds a value other than on or off");

    return 0;
}
