#include "TarnelProcessor.h"
#include "support/ScopedWrapperType.h"
#include "fixtures/MakerServiceStandIn.h"
#include "support/ThreadTimes.h"
#include "support/Wine.h"

#include <pluginterfaces/vst/ivsthostapplication.h>

#include <gtest/gtest.h>

#include <cstring>

using test::MakerServiceStandIn;

namespace
{
/** The application interface a VST3 host hands to each instance it creates. */
class NamedHost : public Steinberg::Vst::IHostApplication
{
public:
    explicit NamedHost (const juce::String& hostName) : name (hostName) {}

    Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 result) override
    {
        std::memset (result, 0, sizeof (Steinberg::Vst::String128));
        name.copyToUTF16 (reinterpret_cast<juce::CharPointer_UTF16::CharType*> (result),
                          sizeof (Steinberg::Vst::String128));
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID, Steinberg::TUID, void** object) override
    {
        *object = nullptr;
        return Steinberg::kNotImplemented;
    }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown::iid)
            || Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::Vst::IHostApplication::iid))
        {
            addRef();
            *object = this;
            return Steinberg::kResultOk;
        }

        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    // Lives on the test's stack; the count only has to stay balanced.
    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --references; }

    int references = 1;

private:
    juce::String name;
};
} // namespace

TEST (ProcessorServices, ConstructionAndTeardownNeverWaitForTheNetwork)
{
    if (test::runningUnderWine())
        GTEST_SKIP() << test::wineKeepsHungRequests;

    MakerServiceStandIn server;
    MakerServiceStandIn::Response hang;
    hang.hang = true;
    server.setResponse (MakerServiceStandIn::feedPath, hang);

    // A loopback service skips the update cache, so every instance checks.
    std::unique_ptr<TarnelProcessor> first, second;
    const auto creating = test::ThreadTimes::of ([&]
    {
        first = std::make_unique<TarnelProcessor> (server.getBaseUrl());
        second = std::make_unique<TarnelProcessor> (server.getBaseUrl());
    });
    EXPECT_LT (creating.blockedMs(), 1000.0) << creating.wallMs << " ms in all";

    EXPECT_EQ (server.getBaseUrl() + "/api/updates/tarnel.json", first->getUpdateChecker().config.feedUrl);
    EXPECT_EQ (server.getBaseUrl() + "/api/telemetry/heartbeat", first->getTelemetry().config.heartbeatUrl);
    EXPECT_EQ (juce::String ("KELVOR/Tarnel"), first->getTelemetry().config.settingsFolder);
    EXPECT_EQ (juce::String ("2026-07-10"), first->getTelemetry().config.consentVersion) << "the kit has no default";
    EXPECT_EQ (juce::String ("2026-08-26"), first->getTelemetry().config.welcomeVersion) << "the kit has no default";
    EXPECT_EQ (kelvor::UpdateChecker::UpdateStatus::checking, first->getUpdateChecker().getStatus());

    ASSERT_TRUE (server.waitForRequests (MakerServiceStandIn::feedPath, 2, 5000));

    const auto destroying = test::ThreadTimes::of ([&]
    {
        first.reset();
        second.reset();
    });
    EXPECT_LT (destroying.blockedMs(), 3000.0) << destroying.wallMs << " ms in all";
}

TEST (ProcessorServices, EachInstanceChecksForUpdatesAndNamesItsHostOnItsOwn)
{
    MakerServiceStandIn server;
    test::ScopedWrapperType vst3 (juce::AudioProcessor::wrapperType_VST3);
    TarnelProcessor first (server.getBaseUrl()), second (server.getBaseUrl());

    // Two DAWs hosting one module each tell their own instance who they are; a context or a
    // name provider shared between instances would report one host for both.
    NamedHost reaper ("Reaper"), bitwig ("Bitwig Studio");
    first.setIHostApplication (&reaper);
    second.setIHostApplication (&bitwig);

    EXPECT_EQ (juce::String ("Reaper"), first.getTelemetry().config.hostNameProvider());
    EXPECT_EQ (juce::String ("Bitwig Studio"), second.getTelemetry().config.hostNameProvider());
    EXPECT_EQ (1, reaper.references);
    EXPECT_EQ (1, bitwig.references);

    EXPECT_TRUE (server.waitForRequests (MakerServiceStandIn::feedPath, 2, 5000))
        << "one feed request per instance";
}

TEST (ProcessorServices, TelemetryNamesTheFormatTheInstanceWasBuiltFor)
{
    MakerServiceStandIn server;

    // The names the maker's statistics group by: a renamed or mixed-up entry splits a format.
    using P = juce::AudioProcessor;
    const struct { P::WrapperType type; const char* name; } cases[] = {
        { P::wrapperType_VST, "vst" }, { P::wrapperType_VST3, "vst3" }, { P::wrapperType_AudioUnit, "au" },
        { P::wrapperType_AudioUnitv3, "auv3" }, { P::wrapperType_AAX, "aax" },
        { P::wrapperType_Standalone, "standalone" }, { P::wrapperType_Unity, "unity" },
        { P::wrapperType_LV2, "lv2" }, { P::wrapperType_Undefined, "unknown" },
    };

    for (auto& c : cases)
    {
        test::ScopedWrapperType wrapper (c.type);
        TarnelProcessor processor (server.getBaseUrl());
        EXPECT_EQ (juce::String (c.name), processor.getTelemetry().config.format) << c.name;
    }
}
