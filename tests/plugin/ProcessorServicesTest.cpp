#include "DozuveRedavProcessor.h"
#include "fixtures/MakerServiceStandIn.h"
#include "support/Wine.h"

#include <gtest/gtest.h>

using test::MakerServiceStandIn;

TEST (ProcessorServices, ConstructionAndTeardownNeverWaitForTheNetwork)
{
    if (test::runningUnderWine())
        GTEST_SKIP() << test::wineKeepsHungRequests;

    MakerServiceStandIn server;
    MakerServiceStandIn::Response hang;
    hang.hang = true;
    server.setResponse (MakerServiceStandIn::feedPath, hang);

    // A loopback service skips the update cache, so every instance checks.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    auto first = std::make_unique<DozuveRedavProcessor> (server.getBaseUrl());
    auto second = std::make_unique<DozuveRedavProcessor> (server.getBaseUrl());
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);

    EXPECT_NE (&first->updateChecker, &second->updateChecker);
    EXPECT_NE (&first->telemetry, &second->telemetry);
    EXPECT_EQ (server.getBaseUrl() + "/api/updates/tarnel.json", first->updateChecker.config.feedUrl);
    EXPECT_EQ (server.getBaseUrl() + "/api/telemetry/heartbeat", first->telemetry.config.heartbeatUrl);
    EXPECT_EQ (juce::String ("KELVOR/Tarnel"), first->telemetry.config.settingsFolder);
    EXPECT_EQ (juce::String ("2026-07-10"), first->telemetry.config.consentVersion) << "the kit has no default";
    EXPECT_EQ (juce::String ("2026-08-26"), first->telemetry.config.welcomeVersion) << "the kit has no default";
    EXPECT_EQ (kelvor::UpdateChecker::UpdateStatus::checking, first->updateChecker.getStatus());

    ASSERT_TRUE (server.waitForRequests (MakerServiceStandIn::feedPath, 2, 5000));

    const auto teardown = juce::Time::getMillisecondCounterHiRes();
    first.reset();
    second.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - teardown, 3000.0);
}

TEST (ProcessorServices, FormatNames)
{
    using P = juce::AudioProcessor;
    const struct { P::WrapperType type; const char* name; } cases[] = {
        { P::wrapperType_VST, "vst" }, { P::wrapperType_VST3, "vst3" }, { P::wrapperType_AudioUnit, "au" },
        { P::wrapperType_AudioUnitv3, "auv3" }, { P::wrapperType_AAX, "aax" },
        { P::wrapperType_Standalone, "standalone" }, { P::wrapperType_Unity, "unity" },
        { P::wrapperType_LV2, "lv2" }, { P::wrapperType_Undefined, "unknown" },
    };

    for (auto& c : cases)
        EXPECT_EQ (juce::String (c.name), DozuveRedavProcessor::getFormatName (c.type)) << c.name;
}
