// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fixtures/Vst3BundleLoader.h"

/**
    What an instance costs a host: 1, 16 and 64 instances of the built Tarnel.vst3 created and
    prepared through JUCE's VST3 hosting, then destroyed one by one; beside them, as the
    baseline of the same run, the processor built in this process the same number of times.
    Counters per instance: create and prepare, destroy (ms), resident memory (KiB) and threads
    while all are alive; the VST3 rows over the in-process rows are the host's share.

    Build and register on the message thread, after JUCE is initialised; it must outlive the
    benchmark run.
*/
class InstanceCostBench
{
public:
    InstanceCostBench();

    void registerBenchmarks();

private:
    Vst3BundleLoader loader;

    JUCE_DECLARE_NON_COPYABLE (InstanceCostBench)
};
