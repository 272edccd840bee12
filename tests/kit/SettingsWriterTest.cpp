// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/SettingsWriter.h"
#include "services/UpdateChecker.h"
#include "fixtures/MakerServiceStandIn.h"
#include "support/MessagePump.h"
#include "support/HeldSettingsLock.h"
#include "support/TestArguments.h"

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

using kelvor::SettingsStore;
using kelvor::SettingsWriter;

namespace
{
const juce::String folder { "KELVOR/WriterTest" };

juce::File settingsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile (folder);
}

juce::var storedUi()
{
    return juce::JSON::parse (SettingsStore (folder).getSettingsFile().loadFileAsString()).getProperty ("ui", {});
}

class SettingsWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SettingsWriter().waitUntilIdle (10000);
        settingsFolder().deleteRecursively();
    }

    void TearDown() override
    {
        SettingsWriter().waitUntilIdle (10000);
        settingsFolder().deleteRecursively();
    }

    /** Queues one write and gathers its outcome, as the message thread sees it. */
    void write (SettingsWriter& writer, SettingsWriter::Values values)
    {
        writer.setValues (SettingsStore (folder), "ui", std::move (values),
                          [this] (bool written)
                          {
                              EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
                              outcomes.push_back (written);
                          });
    }

    std::vector<bool> outcomes;
};

TEST_F (SettingsWriterTest, WritesInOrderAndReportsEachOutcomeOnTheMessageThread)
{
    SettingsWriter writer;
    write (writer, { { "scale", 1.5 }, { "logicalWidth", 500 } });
    write (writer, { { "scale", 1.75 } });

    ASSERT_TRUE (writer.waitUntilIdle (5000));
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return outcomes.size() == 2; }, 10000));
    EXPECT_EQ (outcomes, (std::vector<bool> { true, true }));
    EXPECT_EQ ((double) storedUi()["scale"], 1.75);
    EXPECT_EQ ((int) storedUi()["logicalWidth"], 500);

    // A plain file where the settings folder belongs makes the write fail.
    ASSERT_TRUE (settingsFolder().deleteRecursively());
    ASSERT_TRUE (settingsFolder().replaceWithText ("in the way"));
    write (writer, { { "scale", 2.0 } });

    ASSERT_TRUE (writer.waitUntilIdle (5000));
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return outcomes.size() == 3; }, 10000));
    EXPECT_FALSE (outcomes.back());
    ASSERT_TRUE (settingsFolder().deleteFile());
}

TEST_F (SettingsWriterTest, WritesOutliveTheirHolders)
{
    {
        juce::SharedResourcePointer<SettingsWriter> writer;

        for (int i = 1; i <= 20; ++i)
            writer->setValues (SettingsStore (folder), "ui", { { "scale", 1.0 + i / 100.0 } });
    }

    // The last holder has gone without waiting; the queue is the process's and is written out.
    ASSERT_TRUE (SettingsWriter().waitUntilIdle (10000));
    EXPECT_EQ ((double) storedUi()["scale"], 1.2);
}

TEST_F (SettingsWriterTest, TheCallerNeverWaitsForALockHeldElsewhere)
{
    test::HeldSettingsLock otherHost (folder);
    ASSERT_TRUE (otherHost.isHeld());

    SettingsWriter writer;
    write (writer, { { "scale", 1.25 } });

    // The call has returned while the write still waits for the lock.
    EXPECT_FALSE (writer.waitUntilIdle (300));
    EXPECT_FALSE (SettingsStore (folder).getSettingsFile().exists());

    otherHost.release();
    ASSERT_TRUE (writer.waitUntilIdle (10000));
    EXPECT_EQ ((double) storedUi()["scale"], 1.25);
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return ! outcomes.empty(); }, 10000));
    EXPECT_TRUE (outcomes.front());
}
TEST_F (SettingsWriterTest, ReadersFindWhatIsStillQueued)
{
    SettingsWriter writer;
    const SettingsStore store (folder);
    test::HeldSettingsLock otherHost (folder);
    ASSERT_TRUE (otherHost.isHeld());

    writer.setValues (store, "ui", { { "scale", 1.5 } });
    EXPECT_EQ (writer.getPendingValue (store, "ui", "scale"), juce::var (1.5));
    EXPECT_FALSE (writer.getPendingSection (store, "ui").has_value()) << "only a key is known";

    auto section = juce::JSON::parse (R"({"install_id": "a", "telemetry_enabled": true})");
    writer.setSection (store, "telemetry", section);
    section.getDynamicObject()->setProperty ("install_id", "changed afterwards");
    writer.setValues (store, "telemetry", { { "telemetry_enabled", false } });
    writer.setValues (SettingsStore ("KELVOR/OtherProduct"), "telemetry", { { "install_id", "other" } });

    const auto pending = writer.getPendingSection (store, "telemetry");
    ASSERT_TRUE (pending.has_value());
    EXPECT_EQ ((*pending)["install_id"].toString(), "a");
    EXPECT_FALSE ((bool) (*pending)["telemetry_enabled"]);
    EXPECT_FALSE (writer.getPendingValue (store, "ui", "logicalWidth").has_value());

    otherHost.release();
    ASSERT_TRUE (writer.waitUntilIdle (10000));
    EXPECT_FALSE (writer.getPendingSection (store, "telemetry").has_value());
    EXPECT_EQ (store.getSection ("telemetry")["install_id"].toString(), "a");
    EXPECT_FALSE ((bool) store.getSection ("telemetry")["telemetry_enabled"]);
    SettingsStore ("KELVOR/OtherProduct").getSettingsFile().getParentDirectory().deleteRecursively();
}

} // namespace

//==============================================================================
// A process that exits while instances live (a scanner, a host quitting in a hurry): their
// update checks answered around that moment queue settings writes before, during and after the
// exit handler, and their exchanges end as the TLS library is torn down.
namespace
{
void sayCleanExit()
{
    std::fputs ("clean exit\n", stdout);
    std::fflush (stdout);
}
} // namespace

TEST (SettingsWriterChild, DISABLED_ExitWhileChecksAnswer)
{
    // Registered first, so it runs last: after every handler and destructor of what follows.
    std::atexit (sayCleanExit);

    // Left alive on purpose, as the host leaves its instances (and so reachable for the leak
    // checker).
    static kelvor::UpdateChecker* alive[3] {};

    for (int i = 0; i < 3; ++i)
    {
        kelvor::UpdateChecker::Config config;
        config.productId = "gadget";
        config.productName = "Gadget";
        config.currentVersion = "1.0.0";
        config.feedUrl = test::getTestArgument ("feed");
        config.settingsFolder = folder + juce::String (i);
        config.requestTimeoutMs = 2000;

        alive[i] = new kelvor::UpdateChecker (config);
        alive[i]->start();
    }

    juce::Thread::sleep (test::getTestArgument ("exitAfterMs").getIntValue());
    std::exit (0);
}

TEST (SettingsWriter, ExitWithWritesAndExchangesUnderWayEndsCleanly)
{
    test::MakerServiceStandIn server;
    constexpr int runs = 60;

    for (int run = 0; run < runs; ++run)
    {
        SCOPED_TRACE (run);

        // The answer lands from well before the exit to just after it.
        test::MakerServiceStandIn::Response feed;
        feed.body = R"({"latest_version": "1.1.0", "download_url": "https://maker.test/download/"})";
        feed.delayMs = run % 12 * 5;
        server.setResponse (test::MakerServiceStandIn::feedPath, feed);

        juce::StringPairArray options;
        options.set ("feed", server.getBaseUrl() + test::MakerServiceStandIn::feedPath);
        options.set ("exitAfterMs", "30");

        juce::ChildProcess child;
        ASSERT_TRUE (test::startChildTest (child, "SettingsWriterChild.DISABLED_ExitWhileChecksAnswer", options));
        const auto output = child.readAllProcessOutput();
        ASSERT_TRUE (child.waitForProcessToFinish (30000)) << output;
        EXPECT_EQ (0u, child.getExitCode()) << output;
        ASSERT_TRUE (output.contains ("clean exit")) << output;

        // Whatever was written is whole.
        for (int i = 0; i < 3; ++i)
        {
            const auto file = SettingsStore (folder + juce::String (i)).getSettingsFile();

            if (file.existsAsFile())
                EXPECT_TRUE (juce::JSON::parse (file.loadFileAsString()).isObject()) << file.loadFileAsString();
        }
    }

    for (int i = 0; i < 3; ++i)
        SettingsStore (folder + juce::String (i)).getSettingsFile().getParentDirectory().deleteRecursively();
}
