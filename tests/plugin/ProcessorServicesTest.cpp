// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProductInfo.h"
#include "TarnelHelpDialog.h"
#include "TarnelProcessor.h"
#include "services/SettingsStore.h"
#include "services/SettingsWriter.h"
#include "support/ComponentSearch.h"
#include "support/HeldSettingsLock.h"
#include "support/MessagePump.h"
#include "support/ScopedWrapperType.h"
#include "fixtures/MakerServiceStandIn.h"
#include "support/ThreadTimes.h"
#include "support/Wine.h"
#include "ui/WelcomeDialog.h"

#include <pluginterfaces/vst/ivsthostapplication.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <thread>

#if ! JUCE_WINDOWS
#include <sys/stat.h>
#include <unistd.h>
#endif

using test::MakerServiceStandIn;

namespace
{
/** The application interface a VST3 host hands to each instance it creates. */
class NamedHost : public Steinberg::Vst::IHostApplication
{
public:
    // Keeps the name this host reports for itself.
    explicit NamedHost (const juce::String& hostName) : name (hostName) {}

    // Clears all 128 UTF-16 units, then copies the name as UTF-16 within the array's size in
    // bytes, so a short name ends in zeros.
    Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 result) override
    {
        std::memset (result, 0, sizeof (Steinberg::Vst::String128));
        name.copyToUTF16 (reinterpret_cast<juce::CharPointer_UTF16::CharType*> (result),
                          sizeof (Steinberg::Vst::String128));
        return Steinberg::kResultOk;
    }

    // Creating objects is not supported; the out-pointer is cleared so the caller gets nothing
    // back.
    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID, Steinberg::TUID, void** object) override
    {
        *object = nullptr;
        return Steinberg::kNotImplemented;
    }

    // Answers for FUnknown and IHostApplication with this object and takes a reference, which the
    // caller is expected to release; any other interface gets null and kNoInterface.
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

    // Starts at 1 for the test's own hold, so a count back at 1 after use means every addRef was
    // matched by a release.
    int references = 1;

private:
    juce::String name;
};
} // namespace

TEST (ProcessorServices, ConstructionAndTeardownNeverWaitForTheNetwork)
{
    // Under Wine the test is skipped, with the reason the Wine support header gives.
    if (test::runningUnderWine())
        GTEST_SKIP() << test::wineKeepsHungRequests;

    MakerServiceStandIn server;
    MakerServiceStandIn::Response hang;
    hang.hang = true;
    // The feed path never answers, so any wait on the update request during construction or
    // teardown would show up in the blocked time.
    server.setResponse (MakerServiceStandIn::feedPath, hang);

    // A loopback service skips the update cache, so every instance checks.
    std::unique_ptr<TarnelProcessor> first, second;
    // The bound applies to the blocked time ThreadTimes reports; wall time is printed only to help
    // read a failure.
    const auto creating = test::ThreadTimes::of (
        [&]
        {
            first = std::make_unique<TarnelProcessor> (server.getBaseUrl());
            second = std::make_unique<TarnelProcessor> (server.getBaseUrl());
        });
    EXPECT_LT (creating.blockedMs(), 1000.0) << creating.wallMs << " ms in all";

    // Both service URLs are built from the base URL passed to the constructor.
    EXPECT_EQ (server.getBaseUrl() + "/api/updates/tarnel.json", first->getUpdateChecker().config.feedUrl);
    EXPECT_EQ (server.getBaseUrl() + "/api/telemetry/heartbeat", first->getTelemetry().config.heartbeatUrl);
    EXPECT_EQ (juce::String ("KELVOR/Tarnel"), first->getTelemetry().config.settingsFolder);
    EXPECT_EQ (juce::String ("2026-07-10"), first->getTelemetry().config.consentVersion) << "the kit has no default";
    EXPECT_EQ (juce::String ("2026-08-26"), first->getTelemetry().config.welcomeVersion) << "the kit has no default";
    // The feed request is still hanging, so the checker stays in checking.
    EXPECT_EQ (kelvor::UpdateChecker::UpdateStatus::checking, first->getUpdateChecker().getStatus());

    // Both feed requests must reach the server within 5 s, so teardown starts while two requests
    // are still open.
    ASSERT_TRUE (server.waitForRequests (MakerServiceStandIn::feedPath, 2, 5000));

    const auto destroying = test::ThreadTimes::of (
        [&]
        {
            first.reset();
            second.reset();
        });
    // Teardown with requests still open is allowed more time than construction, but it must stay
    // under 3 s of blocked time.
    EXPECT_LT (destroying.blockedMs(), 3000.0) << destroying.wallMs << " ms in all";
}

TEST (ProcessorServices, EachInstanceChecksForUpdatesAndNamesItsHostOnItsOwn)
{
    MakerServiceStandIn server;
    // The wrapper type is VST3 while vst3 exists, and both processors are built after it is set.
    test::ScopedWrapperType vst3 (juce::AudioProcessor::wrapperType_VST3);
    TarnelProcessor first (server.getBaseUrl()), second (server.getBaseUrl());

    // Two DAWs hosting one module each tell their own instance who they are; a context or a
    // name provider shared between instances would report one host for both.
    NamedHost reaper ("Reaper"), bitwig ("Bitwig Studio");
    // Each processor gets its own host object, which its telemetry's name provider asks for the
    // name.
    first.setIHostApplication (&reaper);
    second.setIHostApplication (&bitwig);

    EXPECT_EQ (juce::String ("Reaper"), first.getTelemetry().config.hostNameProvider());
    EXPECT_EQ (juce::String ("Bitwig Studio"), second.getTelemetry().config.hostNameProvider());
    // The counts are back at 1, so neither processor keeps a reference to its host object.
    EXPECT_EQ (1, reaper.references);
    EXPECT_EQ (1, bitwig.references);

    EXPECT_TRUE (server.waitForRequests (MakerServiceStandIn::feedPath, 2, 5000)) << "one feed request per instance";
}

TEST (ProcessorServices, TelemetryNamesTheFormatTheInstanceWasBuiltFor)
{
    MakerServiceStandIn server;

    // The names the maker's statistics group by: a renamed or mixed-up entry splits a format.
    using P = juce::AudioProcessor;
    // Pairs each wrapper type with the format string telemetry must report for it.
    const struct
    {
        P::WrapperType type;
        const char* name;
    } cases[] = {
        { P::wrapperType_VST, "vst" },           { P::wrapperType_VST3, "vst3" },
        { P::wrapperType_AudioUnit, "au" },      { P::wrapperType_AudioUnitv3, "auv3" },
        { P::wrapperType_AAX, "aax" },           { P::wrapperType_Standalone, "standalone" },
        { P::wrapperType_Unity, "unity" },       { P::wrapperType_LV2, "lv2" },
        { P::wrapperType_Undefined, "unknown" },
    };

    for (auto& c : cases)
    {
        // Each processor is built inside its own scope, so it sees only that case's wrapper type.
        test::ScopedWrapperType wrapper (c.type);
        TarnelProcessor processor (server.getBaseUrl());
        EXPECT_EQ (juce::String (c.name), processor.getTelemetry().config.format) << c.name;
    }
}

#if ! JUCE_WINDOWS
// Another process keeps the settings file's lock and is stopped where it stands (a host stuck
// in a write, a suspended scanner, another user's lock file): every host call and every click
// comes back at once, the choices show at once, and the writes land once the lock is free.
TEST (ProcessorServices, NoHostCallOrClickWaitsForTheSettingsLock)
{
    const struct
    {
        const char* name;
        bool settingsFile;
        bool othersLockFile; // made beforehand by another user, mode 0600, held by its maker
    } cases[] = {
        { "no settings.json", false, false },
        { "settings.json present", true, false },
        { "another user's lock file", false, true },
    };

    // Each step may block this thread for at most 50 ms.
    constexpr double maxBlockedMs = 50.0;
    const kelvor::SettingsStore store (ProductInfo::settingsFolder);
    // The folder that holds settings.json, emptied and rebuilt for every case.
    const auto folder = store.getSettingsFile().getParentDirectory();

    // The framework reads every font file on the machine the first time a window measures
    // text, once per process and whatever the settings: that is done before anything is timed.
    {
        test::MakerServiceStandIn server;
        TarnelProcessor warmUp (server.getBaseUrl());
        std::unique_ptr<juce::AudioProcessorEditor> editor (warmUp.createEditorIfNeeded());
        warmUp.editorBeingDeleted (editor.get());
    }

    // Settings writes left over from the warm-up must finish before any case deletes the folder.
    ASSERT_TRUE (juce::SharedResourcePointer<kelvor::SettingsWriter>()->waitUntilIdle (10000));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Giving the lock file to another user needs root, so without root the case is reported
        // and skipped.
        if (c.othersLockFile && geteuid() != 0)
        {
            std::cout << "skipped \"" << c.name << "\": only root can give a file to another user\n";
            continue;
        }

        test::MakerServiceStandIn server;
        ASSERT_TRUE (folder.deleteRecursively());
        ASSERT_TRUE (folder.createDirectory());

        if (c.settingsFile)
            ASSERT_TRUE (store.getSettingsFile().replaceWithText (R"({"ui": {"scale": 1.0}, "kept": 7})"));

        if (c.othersLockFile)
        {
            // The lock file exists beforehand, readable and writable by its owner only, and
            // belongs to uid and gid 65534.
            const auto path = store.getLockFile().getFullPathName();
            ASSERT_TRUE (store.getLockFile().create());
            ASSERT_EQ (::chmod (path.toRawUTF8(), 0600), 0);
            ASSERT_EQ (::chown (path.toRawUTF8(), 65534, 65534), 0);
        }

        // The other holder takes the lock file as it finds it when it belongs to another user, and
        // otherwise the way the kit takes it; it is then suspended while still holding the lock.
        test::HeldSettingsLock other (store.folderPath, c.othersLockFile
                                                            ? test::HeldSettingsLock::Way::asFound
                                                            : test::HeldSettingsLock::Way::asTheKitTakesIt);
        ASSERT_TRUE (other.isHeld());
        ASSERT_TRUE (other.suspend());

        // Shared by the steps, which run in the order listed: each needs what an earlier one left
        // behind, and privacy is known only once the editor is open.
        std::unique_ptr<TarnelProcessor> processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        juce::ToggleButton* privacy = nullptr;

        const struct
        {
            const char* name;
            std::function<void()> call;
        } steps[] = {
            { "create", [&] { processor = std::make_unique<TarnelProcessor> (server.getBaseUrl()); } },
            { "open the editor", [&] { editor.reset (processor->createEditorIfNeeded()); } },
            { "press Continue",
              [&] { test::findChild<kelvor::WelcomeDialog> (*editor)->getContinueButton().onClick(); } },
            { "switch privacy off", [&] { privacy->setToggleState (false, juce::sendNotificationSync); } },
            { "close the editor",
              [&]
              {
                  processor->editorBeingDeleted (editor.get());
                  editor.reset();
              } },
            { "destroy", [&] { processor.reset(); } },
        };

        for (const auto& step : steps)
        {
            // A call that hangs, as they did, fails the run instead of holding it for ever.
            juce::WaitableEvent returned;
            // If the step has not returned within 60 s, the watchdog prints which step hung and
            // ends the process with _Exit, which skips destructors that could wait as well.
            std::thread watchdog (
                [&]
                {
                    if (! returned.wait (60000))
                    {
                        std::cout << c.name << ", " << step.name << ": never came back" << std::endl;
                        std::_Exit (1);
                    }
                });

            const auto times = test::ThreadTimes::of (step.call);
            // Signalled before join, so the watchdog wakes at once and the next step does not wait
            // out its timer.
            returned.signal();
            watchdog.join();
            std::cout << c.name << ", " << step.name << ": blocked " << times.blockedMs() << " ms of " << times.wallMs
                      << " ms\n";
            EXPECT_LE (times.blockedMs(), maxBlockedMs) << step.name << " (" << times.wallMs << " ms in all)";

            // Before the editor opens and after it closes, there is no window to inspect.
            if (editor == nullptr)
                continue;

            auto& welcome = *test::findChild<kelvor::WelcomeDialog> (*editor);
            auto& help = *test::findChild<TarnelHelpDialog> (*editor);
            // The privacy switch is looked up inside the help dialog after every step, so the
            // pointer the next step uses is current.
            privacy = test::findChild<juce::ToggleButton> (help);
            ASSERT_NE (privacy, nullptr);

            // Each choice shows at once, long before it can be written.
            if (juce::String (step.name) == "open the editor")
            {
                EXPECT_TRUE (welcome.isVisible());
            }
            else if (juce::String (step.name) == "press Continue")
            {
                EXPECT_FALSE (welcome.isVisible());
                // Continue gives consent: telemetry turns on, the welcome stops showing, and the
                // switch shows this at once.
                EXPECT_TRUE (processor->getTelemetry().isTelemetryEnabled());
                EXPECT_FALSE (processor->getTelemetry().shouldShowWelcome());
                EXPECT_TRUE (privacy->getToggleState());
            }
            else if (juce::String (step.name) == "switch privacy off")
            {
                EXPECT_FALSE (processor->getTelemetry().isTelemetryEnabled());
                EXPECT_FALSE (privacy->getToggleState());
            }
        }

        // Another user's lock file is replaced by one of our own, so its holder keeps nobody
        // waiting; otherwise the writes wait for the holder to go.
        if (! c.othersLockFile)
        {
            // Still busy after 300 ms with nothing written shows the writes are queued behind the
            // stopped holder; releasing it lets them through.
            EXPECT_FALSE (juce::SharedResourcePointer<kelvor::SettingsWriter>()->waitUntilIdle (300));
            EXPECT_TRUE (store.getSection ("telemetry").isVoid());
            other.release();
        }

        // In every case the writes land within 10 s.
        ASSERT_TRUE (juce::SharedResourcePointer<kelvor::SettingsWriter>()->waitUntilIdle (10000));
        const auto telemetry = store.getSection ("telemetry");
        EXPECT_FALSE ((bool) telemetry["telemetry_enabled"]) << "the last choice";
        EXPECT_EQ (telemetry["consent_version"].toString(), juce::String (ProductInfo::consentVersion));
        EXPECT_EQ (telemetry["welcome_version"].toString(), juce::String (ProductInfo::welcomeVersion));
        EXPECT_TRUE (telemetry["install_id"].toString().isNotEmpty()) << "made by the consent given first";

        if (c.settingsFile)
            EXPECT_EQ ((int) juce::JSON::parse (store.getSettingsFile().loadFileAsString())["kept"], 7);

        struct stat info
        {
        };
        // The lock file left behind belongs to this user with mode 0600, even where another user's
        // file stood before.
        ASSERT_EQ (::lstat (store.getLockFile().getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_uid, geteuid());
        EXPECT_EQ (info.st_mode & 0777, 0600u);

        // Frees the lock before the next case, then delivers posted messages so none of them run
        // into that case.
        other.release();
        test::deliverPostedMessages();
    }

    // Removes the settings folder after the last case.
    folder.deleteRecursively();
}
#endif
