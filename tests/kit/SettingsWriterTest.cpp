#include "services/SettingsWriter.h"
#include "support/MessagePump.h"
#include "support/HeldSettingsLock.h"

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
    void SetUp() override { settingsFolder().deleteRecursively(); }
    void TearDown() override { settingsFolder().deleteRecursively(); }

    /** Queues one write and gathers its outcome, as the message thread sees it. */
    void write (SettingsWriter& writer, SettingsWriter::Values values)
    {
        writer.setValues (SettingsStore (folder), "ui", std::move (values), [this] (bool written)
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

TEST_F (SettingsWriterTest, TheLastHolderWritesOutWhatIsQueuedBeforeItGoes)
{
    {
        juce::SharedResourcePointer<SettingsWriter> writer;

        for (int i = 1; i <= 20; ++i)
            writer->setValues (SettingsStore (folder), "ui", { { "scale", 1.0 + i / 100.0 } });
    }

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

TEST_F (SettingsWriterTest, AWaitedWriteReportsItsOwnOutcome)
{
    SettingsWriter writer;
    const SettingsStore store (folder);
    EXPECT_TRUE (writer.setSectionAndWait (store, "telemetry", juce::JSON::parse (R"({"install_id": "a"})")));
    EXPECT_EQ (store.getSection ("telemetry")["install_id"].toString(), "a");

    ASSERT_TRUE (settingsFolder().deleteRecursively());
    ASSERT_TRUE (settingsFolder().replaceWithText ("in the way"));
    EXPECT_FALSE (writer.setSectionAndWait (store, "telemetry", juce::JSON::parse (R"({"install_id": "b"})")));
    ASSERT_TRUE (settingsFolder().deleteFile());
}
} // namespace
