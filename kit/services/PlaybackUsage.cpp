// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlaybackUsage.h"

namespace kelvor
{
bool PlaybackUsage::setSampleRate (double sampleRate) noexcept
{
    // The threshold is the rate times 5 s, e.g. 48000 Hz gives 240000 samples. A zero or negative
    // rate gives 0, which leaves the counter unarmed and returns false.
    const auto threshold = (juce::int64) (juce::jmax (0.0, sampleRate) * usageSeconds);
    usageThreshold = threshold;
    processedSamples = 0;
    usageReached = false;
    return threshold > 0;
}

void PlaybackUsage::countProcessedSamples (int numSamples, bool hostIsPlaying) noexcept
{
    const auto threshold = usageThreshold.load (std::memory_order_relaxed);

    if (! hostIsPlaying || numSamples <= 0 || threshold < 1 || usageReached.load (std::memory_order_relaxed))
        return;

    const auto before = processedSamples.fetch_add (numSamples, std::memory_order_relaxed);

    // fetch_add returns the earlier total, so only the block that crosses the threshold sets the
    // flag.
    if (before < threshold && before + numSamples >= threshold)
        usageReached = true;
}

bool PlaybackUsage::takeUsageOfNewDay (juce::int64 day) noexcept
{
    if (! usageReached.exchange (false))
        return false;

    processedSamples = 0;
    auto previous = lastUsageDay.load();
    // The count restarts whether or not the day is new. The compare-exchange reports false if
    // lastUsageDay changed after it was read.
    return day != previous && lastUsageDay.compare_exchange_strong (previous, day);
}
} // namespace kelvor
