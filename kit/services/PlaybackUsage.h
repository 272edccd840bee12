// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace kelvor
{
/**
    Counts the samples a host plays until a few seconds of playback, and tells the message
    thread so at most once a day.

    The audio thread only calls countProcessedSamples (lock-free, allocation-free); the message
    thread arms the counter and polls takeUsageOfNewDay.
*/
class PlaybackUsage
{
public:
    /** The playback that counts as a day's use. */
    static constexpr double usageSeconds = 5.0;

    /** Message thread (prepareToPlay): arms and restarts the counter. True when there is
        anything to count at this rate. */
    bool setSampleRate (double sampleRate) noexcept;

    /** True once setSampleRate has armed the counter. */
    bool isArmed() const noexcept { return usageThreshold.load() > 0; }

    /** Audio thread: counts samples played. */
    void countProcessedSamples (int numSamples, bool hostIsPlaying) noexcept;

    /** Message thread: true when the playback has been reached since the last call and
        `day` (such as 20260826) is another than the one reported last. Restarts the count
        whenever the playback was reached. */
    bool takeUsageOfNewDay (juce::int64 day) noexcept;

private:
    std::atomic<juce::int64> processedSamples { 0 };
    std::atomic<juce::int64> usageThreshold { 0 };
    std::atomic<bool> usageReached { false };
    std::atomic<juce::int64> lastUsageDay { -1 };
};
} // namespace kelvor
