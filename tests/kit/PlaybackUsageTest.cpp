// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/PlaybackUsage.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using kelvor::PlaybackUsage;

namespace
{
// Two distinct day keys for takeUsageOfNewDay; only their being different matters here.
constexpr juce::int64 day1 = 20260826, day2 = 20260827;
constexpr double rate = 1000.0; // five seconds of playback: 5,000 samples
} // namespace

// Each case uses a fresh PlaybackUsage, so the threshold is 5,000 samples at this rate. 4,999
// falls short and 2,500 + 2,500 reaches it. Blocks with the transport stopped, negative counts and
// zero counts add nothing.
TEST (PlaybackUsage, OnlyPlayedSamplesCountTowardsTheDaysUse)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<int, bool>> blocks; // samples, host playing
        bool reached;
    } cases[] = {
        { "nothing played", {}, false },
        { "one sample short", { { 4999, true } }, false },
        { "exactly five seconds", { { 2500, true }, { 2500, true } }, true },
        { "stopped transport does not count", { { 4999, true }, { 1000, false } }, false },
        { "negative and empty blocks do not count", { { 4999, true }, { -5, true }, { 0, true } }, false },
        { "one long block", { { 1 << 20, true } }, true },
    };

    for (const auto& c : cases)
    {
        PlaybackUsage usage;
        ASSERT_TRUE (usage.setSampleRate (rate));

        for (const auto& [samples, playing] : c.blocks)
            usage.countProcessedSamples (samples, playing);

        EXPECT_EQ (c.reached, usage.takeUsageOfNewDay (day1)) << c.name;
    }
}

// Taking a report both uses up the day and restarts the count. After day1's 5,000 are taken, 4,999
// more on day2 fall short, and one further sample reaches the threshold.
TEST (PlaybackUsage, ReportsOnceADayAndCountsAgainAfterEachReport)
{
    PlaybackUsage usage;
    usage.setSampleRate (rate);

    usage.countProcessedSamples (5000, true);
    EXPECT_TRUE (usage.takeUsageOfNewDay (day1));
    EXPECT_FALSE (usage.takeUsageOfNewDay (day1)) << "taken once";

    usage.countProcessedSamples (5000, true);
    EXPECT_FALSE (usage.takeUsageOfNewDay (day1)) << "the same day again";

    usage.countProcessedSamples (4999, true);
    EXPECT_FALSE (usage.takeUsageOfNewDay (day2)) << "the count restarted when the playback was taken";

    usage.countProcessedSamples (1, true);
    EXPECT_TRUE (usage.takeUsageOfNewDay (day2));
}

// Nothing counts before a valid rate, and 0 or a negative rate is refused. At 48,000 Hz the
// threshold is 240,000 samples, so 239,999 is one short. Setting the rate again, even to the same
// value, drops the count, so the last sample alone does not reach it.
TEST (PlaybackUsage, CountsNothingBeforeARateOrAtNone)
{
    PlaybackUsage usage;
    EXPECT_FALSE (usage.isArmed());
    usage.countProcessedSamples (1 << 20, true);
    EXPECT_FALSE (usage.takeUsageOfNewDay (day1));

    EXPECT_FALSE (usage.setSampleRate (0.0));
    EXPECT_FALSE (usage.setSampleRate (-48000.0));
    usage.countProcessedSamples (1 << 20, true);
    EXPECT_FALSE (usage.takeUsageOfNewDay (day1));

    EXPECT_TRUE (usage.setSampleRate (48000.0));
    EXPECT_TRUE (usage.isArmed());
    usage.countProcessedSamples (239999, true);
    EXPECT_FALSE (usage.takeUsageOfNewDay (day1));
    usage.setSampleRate (48000.0);
    usage.countProcessedSamples (1, true);
    EXPECT_FALSE (usage.takeUsageOfNewDay (day1)) << "a new rate restarts the count";
}
