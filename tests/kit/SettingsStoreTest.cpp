// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/SettingsStore.h"
#include "support/FailingWrites.h"
#include "support/FileLockout.h"
#include "support/HeldSettingsLock.h"
#include "support/SmallStack.h"
#include "support/TestArguments.h"

#include <gtest/gtest.h>

#if ! JUCE_WINDOWS
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <functional>
#include <future>
#include <map>
#include <thread>

using kelvor::SettingsStore;

namespace
{
// Root of every store's folder path; the tests derive expected locations from it.
juce::File getConfigFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

// The framework's own parser, used to read back what the store wrote to disk.
juce::var parse (const juce::String& text)
{
    return juce::JSON::parse (text);
}

class SettingsStoreTest : public ::testing::Test
{
protected:
    // Removes the test folder before each test, so files left by an earlier test or a repeated run
    // are never seen.
    void SetUp() override { getConfigFolder().getChildFile ("KELVOR").getChildFile ("StoreTest").deleteRecursively(); }

    juce::File settingsFile() const { return store.getSettingsFile(); }

    // Writes text straight to the settings file, past the store, making the parent folder first
    // because each test starts without it. A failed ASSERT here ends only this helper, not the
    // calling test.
    void writeRaw (const juce::String& text) const
    {
        settingsFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (settingsFile().replaceWithText (text));
    }

    juce::var readRaw() const { return parse (settingsFile().loadFileAsString()); }

    SettingsStore store { "KELVOR/StoreTest" };
};

// Lists the files and folders directly inside folder, sorted, so comparisons with a fixed list do
// not depend on directory order.
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (child.getFileName());

    names.sort (false);
    return names;
}

// The returned var holds the new DynamicObject, so the raw allocation is owned by it.
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto* result = new juce::DynamicObject();

    for (auto& [key, value] : members)
        result->setProperty (key, value);

    return result;
}
} // namespace

// Backslashes, doubled separators and leading or trailing separators all reduce to the same two
// folders under the config root.
TEST_F (SettingsStoreTest, FileLivesInTheProductFolderWhateverTheSeparators)
{
    const auto expected =
        getConfigFolder().getChildFile ("KELVOR").getChildFile ("Tarnel").getChildFile ("settings.json");
    EXPECT_EQ (expected, SettingsStore ("KELVOR/Tarnel").getSettingsFile());

    for (auto* folder : { "KELVOR\\Tarnel", "/KELVOR//Tarnel/", "\\\\KELVOR\\/Tarnel\\" })
        EXPECT_EQ (expected, SettingsStore (folder).getSettingsFile()) << folder;
}

// A read creates neither folder nor file. The first write creates both and stores schema 1 beside
// the section, on one line with no byte-order mark (0xfeff).
TEST_F (SettingsStoreTest, NoFolderReadsNothingAndFirstWriteCreatesIt)
{
    EXPECT_TRUE (store.getSection ("updates").isVoid());
    EXPECT_FALSE (settingsFile().getParentDirectory().exists());

    ASSERT_TRUE (store.setSection ("updates", object ({ { "latest_version", "1.4" } })));

    const auto text = settingsFile().loadFileAsString();
    EXPECT_FALSE (text.containsChar ('\n')) << "written on one line";
    EXPECT_NE ((juce::juce_wchar) 0xfeff, text[0]);

    const auto root = parse (text);
    EXPECT_TRUE (root["schema"].isInt());
    EXPECT_EQ (1, (int) root["schema"]);
    EXPECT_EQ (juce::String ("1.4"), root["updates"]["latest_version"].toString());
    EXPECT_EQ (juce::String ("1.4"), store.getSection ("updates")["latest_version"].toString());
}

TEST_F (SettingsStoreTest, EmptyFolderPathFailsWithoutTouchingTheDisk)
{
    SettingsStore off { "" };
    const auto before = getConfigFolder().findChildFiles (juce::File::findFilesAndDirectories, true).size();

    EXPECT_EQ (juce::File(), off.getSettingsFile());
    EXPECT_TRUE (off.getSection ("ui").isVoid());
    EXPECT_FALSE (off.setSection ("ui", object ({ { "scale", 1.0 } })));
    EXPECT_FALSE (off.setValue ("ui", "scale", 1.0));
    EXPECT_EQ (2.5, off.getDouble ("ui", "scale", 2.5));
    EXPECT_EQ (before, getConfigFolder().findChildFiles (juce::File::findFilesAndDirectories, true).size());
}

TEST_F (SettingsStoreTest, DamagedFileIsTreatedAsEmptyAndReplacedOnWrite)
{
    const juce::String tooDeep = "{\"ui\":" + test::nested ("[", "]", 100000) + "}";
    const juce::String tooLarge =
        "{\"ui\":{\"scale\":2},\"pad\":\"" + juce::String::repeatedString ("x", 1100000) + "\"}";

    // On a host thread's small stack: deep nesting must not reach the recursive parser.
    test::runOnSmallStack (
        [&]
        {
            // Each of these reads as no sections at all: a top-level array, text that is not JSON,
            // empty text, a bare number, a bare string, 100,000 levels of nesting, and over
            // 1,100,000 bytes.
            for (auto damaged : { juce::String ("[1, 2, 3]"), juce::String ("not json at all {"), juce::String(),
                                  juce::String ("42"), juce::String ("\"text\""), tooDeep, tooLarge })
            {
                SCOPED_TRACE (damaged.substring (0, 40));
                writeRaw (damaged);

                EXPECT_TRUE (store.getSection ("ui").isVoid());
                EXPECT_TRUE (store.getSection ("telemetry").isVoid());
                ASSERT_TRUE (store.setValue ("ui", "scale", 1.5));

                const auto root = readRaw();
                ASSERT_TRUE (root.isObject());
                // Two members, schema and ui: the damaged content was dropped whole, not merged.
                EXPECT_EQ (2, root.getDynamicObject()->getProperties().size());
                EXPECT_EQ (1, (int) root["schema"]);
                EXPECT_EQ (1.5, (double) root["ui"]["scale"]);
            }
        });
}

// A write keeps unknown top-level members and other sections as they were, and rewrites the schema
// 7 it found as 1.
TEST_F (SettingsStoreTest, WritesKeepEverythingElseAndResetTheSchema)
{
    writeRaw (R"({"schema": 7, "future": {"a": [1, 2]}, "updates": {"latest_version": "1.3.4"}, "note": "kept"})");

    ASSERT_TRUE (store.setValue ("ui", "scale", 2.0));
    ASSERT_TRUE (store.setSection ("telemetry", object ({ { "telemetry_enabled", true } })));

    const auto root = readRaw();
    EXPECT_EQ (1, (int) root["schema"]);
    EXPECT_EQ (juce::String ("kept"), root["note"].toString());
    EXPECT_EQ (2, root["future"]["a"].size());
    EXPECT_EQ (juce::String ("1.3.4"), root["updates"]["latest_version"].toString());
    EXPECT_EQ (2.0, (double) root["ui"]["scale"]);
    EXPECT_TRUE ((bool) root["telemetry"]["telemetry_enabled"]);

    // A file without a schema is read like any other.
    writeRaw (R"({"ui": {"scale": 0.75}})");
    EXPECT_EQ (0.75, store.getDouble ("ui", "scale", 1.0));
}

// A string section reads as void. setSection refuses a number, text or array and leaves the file
// unchanged byte for byte. setValue into the string section replaces it with a new object holding
// only the one key.
TEST_F (SettingsStoreTest, SectionsThatAreNotObjects)
{
    writeRaw (R"({"ui": "big", "telemetry": {"install_id": "x"}})");
    const auto before = settingsFile().loadFileAsString();

    EXPECT_TRUE (store.getSection ("ui").isVoid());
    EXPECT_FALSE (store.setSection ("telemetry", 5));
    EXPECT_FALSE (store.setSection ("telemetry", "text"));
    EXPECT_FALSE (store.setSection ("telemetry", juce::Array<juce::var> { 1, 2 }));
    EXPECT_EQ (before, settingsFile().loadFileAsString());

    ASSERT_TRUE (store.setValue ("ui", "logicalWidth", 460));
    const auto ui = store.getSection ("ui");
    ASSERT_TRUE (ui.isObject());
    EXPECT_EQ (1, ui.getDynamicObject()->getProperties().size());
    EXPECT_EQ (460, (int) ui["logicalWidth"]);
    EXPECT_EQ (juce::String ("x"), store.getSection ("telemetry")["install_id"].toString());
}

// Changing the object that getSection returned does not change what the store reads next.
TEST_F (SettingsStoreTest, ReturnedSectionIsACopy)
{
    ASSERT_TRUE (store.setSection ("updates", object ({ { "latest_version", "1.0" } })));

    auto section = store.getSection ("updates");
    section.getDynamicObject()->setProperty ("latest_version", "9.9");

    EXPECT_EQ (juce::String ("1.0"), store.getSection ("updates")["latest_version"].toString());
}

// Only JSON numbers come back; booleans, numeric-looking strings, arrays, objects, null and
// missing keys or sections all give the fallback. 9007199254740000 is below 2^53
// (9007199254740992), so it converts to a double exactly.
TEST_F (SettingsStoreTest, GetDoubleAcceptsOnlyNumbers)
{
    writeRaw (R"({"ui": {"one": 1, "quarter": 1.25, "large": 9007199254740000, "negative": -3,
                         "flag": true, "text": "1.5", "list": [1.5], "inner": {"v": 1.5}, "null": null}})");

    const struct
    {
        const char* key;
        double expected;
    } cases[] = {
        { "one", 1.0 },       { "quarter", 1.25 }, { "large", 9007199254740000.0 },
        { "negative", -3.0 }, { "flag", -1.0 },    { "text", -1.0 },
        { "list", -1.0 },     { "inner", -1.0 },   { "null", -1.0 },
        { "missing", -1.0 },
    };

    for (auto& c : cases)
        EXPECT_EQ (c.expected, store.getDouble ("ui", c.key, -1.0)) << c.key;

    EXPECT_EQ (-1.0, store.getDouble ("nothing", "one", -1.0));
}

TEST_F (SettingsStoreTest, ReadsNeverWaitForTheLockAndWritesWaitOnlyAsLongAsTheyAreTold)
{
    ASSERT_TRUE (store.setValue ("ui", "scale", 1.5));

    // Holds the store's lock as another process would, for the length of this test.
    test::HeldSettingsLock otherHost (store.folderPath);
    ASSERT_TRUE (otherHost.isHeld());

    // The other host holds the lock for up to a minute; a read that waited for it would not
    // be back. The same with no file at all: there is nothing to wait for.
    for (const bool withFile : { true, false })
    {
        SCOPED_TRACE (withFile ? "with a file" : "without a file");

        if (! withFile)
            ASSERT_TRUE (settingsFile().deleteFile());

        // The read runs on another thread so that a read stuck on the lock fails the five-second
        // wait instead of hanging the whole test.
        auto read = std::async (std::launch::async, [this] { return store.getDouble ("ui", "scale", 0.0); });
        ASSERT_EQ (read.wait_for (std::chrono::seconds (5)), std::future_status::ready);
        EXPECT_EQ (read.get(), withFile ? 1.5 : 0.0);
    }

    // With the lock held, a write waiting 50 ms gives up with lockBusy; the file deleted in the
    // loop's second round is not recreated.
    EXPECT_EQ (SettingsStore::WriteOutcome::lockBusy, store.write ("ui", std::nullopt, { { "scale", 2.0 } }, 50));
    EXPECT_FALSE (settingsFile().exists()) << "a busy lock touches nothing";

    // Only a process that is ending writes past a busy lock.
    EXPECT_EQ (SettingsStore::WriteOutcome::written, store.write ("ui", std::nullopt, { { "scale", 2.0 } }, 50, true));
    EXPECT_EQ (store.getDouble ("ui", "scale", 0.0), 2.0);

    otherHost.release();
    EXPECT_EQ (SettingsStore::WriteOutcome::written, store.write ("ui", std::nullopt, { { "scale", 1.25 } }, 50));
    EXPECT_EQ (store.getDouble ("ui", "scale", 0.0), 1.25);
}

TEST_F (SettingsStoreTest, AFileThatCannotBeReadIsNeverWrittenOver)
{
    // Another program holds the file while a write reads it, and lets go before the write
    // would replace it: the write must fail rather than replace the file with its one section.
    writeRaw (R"({"telemetry": {"install_id": "abc"}, "ui": {"scale": 2.0}})");
    // Denies readers the settings file until release() is called.
    test::FileLockout lockout (settingsFile());

    if (! lockout.keepsReadersOut())
        GTEST_SKIP() << "this account can read any file";

    // A file that cannot be read reads as having no sections.
    EXPECT_TRUE (store.getSection ("ui").isVoid());

    std::thread letGo (
        [&lockout]
        {
            juce::Thread::sleep (150);
            lockout.release();
        });
    // The lockout ends about 150 ms into this write, yet the write still fails, leaving the
    // telemetry section in place.
    EXPECT_FALSE (store.setValue ("ui", "scale", 1.5));
    letGo.join();

    EXPECT_EQ (juce::String ("abc"), readRaw()["telemetry"]["install_id"].toString());
    EXPECT_EQ (2.0, store.getDouble ("ui", "scale", 0.0));
    // Once the file is readable, a write merges into it and keeps install_id.
    EXPECT_TRUE (store.setValue ("ui", "scale", 1.5));
    EXPECT_EQ (juce::String ("abc"), readRaw()["telemetry"]["install_id"].toString());
}

TEST_F (SettingsStoreTest, AWriteThatCannotCompleteLeavesTheFileAsItWas)
{
    // A full disk lets the temporary file be made but not filled; an empty file must not take
    // the place of the settings.
    const juce::String before (R"({"telemetry": {"install_id": "abc"}, "ui": {"scale": 2.0}})");
    writeRaw (before);

    {
        // Makes writes fail while in scope; at the end of this block writes work again.
        test::FailingWrites failing;

        if (! failing.isActive())
            GTEST_SKIP() << "writes cannot be made to fail here";

        EXPECT_FALSE (store.setValue ("ui", "scale", 1.5));
        EXPECT_FALSE (store.setSection ("updates", object ({ { "latest_version", "1.4" } })));
    }

    EXPECT_EQ (before, settingsFile().loadFileAsString());
    // Only the settings file and its lock file remain; the temporary files the failed writes made
    // are gone.
    EXPECT_EQ (juce::StringArray ({ "settings.json", "settings.json.lock" }),
               namesIn (settingsFile().getParentDirectory()))
        << "no temporary file left";
    EXPECT_TRUE (store.setValue ("ui", "scale", 1.5));
    EXPECT_EQ (juce::String ("abc"), readRaw()["telemetry"]["install_id"].toString());
}

// Three legacy files survive reads, a refused setSection and a failed final replace. They are
// removed only once a save has succeeded.
TEST_F (SettingsStoreTest, LegacyFilesGoOnlyAfterASuccessfulSave)
{
    const auto folder = settingsFile().getParentDirectory();
    folder.createDirectory();
    juce::StringArray legacy { "telemetry.json", "update-check.json", "ui_scale.json" };

    for (auto& name : legacy)
        folder.getChildFile (name).replaceWithText ("{\"old\": true}");

    store.getSection ("ui");
    store.getDouble ("ui", "scale", 1.0);
    EXPECT_FALSE (store.setSection ("ui", 1.0));

    {
        // Make the final replace fail: a directory in the file's place, or on Windows the file
        // held open by someone else.
#if JUCE_WINDOWS
        writeRaw ("{}");
        test::FileLockout lockout (settingsFile());
#else
        // A folder where the settings file belongs, with a child in it, so the replace cannot put
        // a file there.
        settingsFile().getChildFile ("blocker").create();
#endif
        EXPECT_FALSE (store.setValue ("ui", "scale", 1.5));
    }

    for (auto& name : legacy)
        EXPECT_TRUE (folder.getChildFile (name).existsAsFile()) << name;

    // Removes the blocking folder and its child so the next write can succeed.
    settingsFile().deleteRecursively();
    ASSERT_TRUE (store.setValue ("ui", "scale", 1.5));

    for (auto& name : legacy)
        EXPECT_FALSE (folder.getChildFile (name).exists()) << name;

    EXPECT_EQ (juce::StringArray ({ "settings.json", "settings.json.lock" }), namesIn (folder))
        << "no temporary file left";
}

#if ! JUCE_WINDOWS
// What may lie where the lock file belongs, left by another user, an older version or an
// attacker: none of it may block a write, send it elsewhere or survive as the lock.
TEST_F (SettingsStoreTest, ALockFileThatIsNotOursAloneIsReplacedNeverFollowed)
{
    // Each case puts something at the lock path before a write. The write must still succeed,
    // leave a regular lock file owned by the effective user with mode 0600, and leave a symlink's
    // target text as it was.
    const auto folder = settingsFile().getParentDirectory();
    const auto lockFile = store.getLockFile();
    const auto elsewhere =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tarnel-target", {});
    // Removes the outside file even when a failed assertion ends the test early.
    const juce::ScopeGuard removeElsewhere { [&] { elsewhere.deleteFile(); } };
    EXPECT_EQ (folder.getChildFile ("settings.json.lock"), lockFile);

    const struct
    {
        const char* what;
        std::function<bool()> place;
    } cases[] = {
        { "nothing", [] { return true; } },
        { "our own, readable by others",
          [&] { return lockFile.create() && ::chmod (lockFile.getFullPathName().toRawUTF8(), 0644) == 0; } },
        { "a symlink to a file elsewhere",
          [&]
          {
              return elsewhere.replaceWithText ("theirs")
                     && ::symlink (elsewhere.getFullPathName().toRawUTF8(), lockFile.getFullPathName().toRawUTF8())
                            == 0;
          } },
        { "a dangling symlink",
          [&] {
              return ::symlink (elsewhere.getFullPathName().toRawUTF8(), lockFile.getFullPathName().toRawUTF8()) == 0;
          } },
        { "a FIFO", [&] { return ::mkfifo (lockFile.getFullPathName().toRawUTF8(), 0600) == 0; } },
        { "another user's, mode 0600",
          [&]
          {
              // Only when running as root can the owner be changed; otherwise the file stays the
              // user's own, with mode 0600.
              return lockFile.create() && ::chmod (lockFile.getFullPathName().toRawUTF8(), 0600) == 0
                     && (geteuid() != 0 || ::chown (lockFile.getFullPathName().toRawUTF8(), 65534, 65534) == 0);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from an empty folder and no outside file.
        folder.deleteRecursively();
        elsewhere.deleteFile();
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (c.place());

        EXPECT_TRUE (store.setValue ("ui", "scale", 1.5));
        EXPECT_EQ (store.getDouble ("ui", "scale", 0.0), 1.5);

        struct stat info
        {
        };
        // lstat, not stat, so a symlink still at the lock path shows as a symlink, not as its
        // target.
        ASSERT_EQ (::lstat (lockFile.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_TRUE (S_ISREG (info.st_mode));
        EXPECT_EQ (info.st_uid, geteuid());
        EXPECT_EQ (info.st_mode & 0777, 0600u);
        EXPECT_EQ (juce::StringArray ({ "settings.json", "settings.json.lock" }), namesIn (folder));

        // The outside file is recreated only in the symlink case. A write that followed the
        // dangling link would create it with other text and fail this check.
        if (elsewhere.exists())
            EXPECT_EQ (elsewhere.loadFileAsString(), juce::String ("theirs"));
    }
}
#endif

//==============================================================================
// Several real processes and threads share one file.
namespace
{
// A folder apart from the fixture's, so SetUp does not clear it; the stress test removes it
// itself.
const char* const stressFolder = "KELVOR/Stress";
// Every final count in the stress test must equal this.
constexpr int writesPerWorker = 300;

// Children report that they are ready, then all start together, through files in a folder
// the parent makes and names to them.
bool waitForGo (const juce::File& meetingPoint, const juce::String& role)
{
    // Marks this role ready, then polls every 10 ms up to 1000 times, about ten seconds; false
    // means go never appeared.
    meetingPoint.getChildFile ("ready-" + role).create();
    const auto go = meetingPoint.getChildFile ("go");

    for (int i = 0; i < 1000 && ! go.exists(); ++i)
        juce::Thread::sleep (10);

    return go.exists();
}

// One writer: its own section, replaced whole, and its own key in a shared section.
bool runWriter (const juce::String& name)
{
    SettingsStore store { stressFolder };
    bool ok = true;

    for (int i = 1; i <= writesPerWorker; ++i)
    {
        // ok sits last in each && so every write and check runs even after an earlier failure.
        ok = store.setSection (juce::Identifier (name), object ({ { "count", i }, { "writer", name } })) && ok;
        ok = store.setValue ("shared", juce::Identifier (name), i) && ok;

        // Nobody else writes these, so a stale whole-file write by another writer shows here.
        ok = (int) store.getSection (juce::Identifier (name))["count"] == i && ok;
        // Only this writer sets its key in shared, so the value must be the i just written.
        ok = (int) store.getSection ("shared")[juce::Identifier (name)] == i && ok;
    }

    return ok;
}
} // namespace

// DISABLED_ keeps a normal run from executing it. The stress test starts it in child processes
// with role and meeting arguments: "reader" reads, and any other role writes under that name.
TEST (SettingsStoreChild, DISABLED_Worker)
{
    const auto role = test::getTestArgument ("role");
    ASSERT_TRUE (waitForGo (juce::File (test::getTestArgument ("meeting")), role));

    if (role == "reader")
    {
        SettingsStore store { stressFolder };
        const auto file = store.getSettingsFile();
        int readsSeen = 0;
        std::map<std::string, int> lastSeen;

        // 900 rounds, three times the writes of one writer.
        for (int i = 0; i < 3 * writesPerWorker; ++i)
        {
            // The raw file, read without any lock, must always be whole. Windows may refuse to
            // open it at the instant it is replaced; that is no read at all.
            if (juce::FileInputStream in (file); in.openedOk())
            {
                const auto text = in.readEntireStreamAsString();
                ASSERT_TRUE (parse (text).isObject()) << "torn read: " << text;
                ++readsSeen;
            }

            // With every write locked, no writer's count ever goes back.
            auto shared = store.getSection ("shared");

            for (auto* name : { "alpha", "beta", "gamma", "delta", "epsilon" })
            {
                // A key not yet written reads as 0, as does the map's default for a new name, so a
                // count may only stay or rise.
                const int count = shared[name];
                ASSERT_GE (count, lastSeen[name]) << name;
                lastSeen[name] = count;
            }
        }

        EXPECT_GT (readsSeen, 0);
        return;
    }

    EXPECT_TRUE (runWriter (role));
}

// Three writer processes, one reader process and two writer threads here all start at once.
// Afterwards each of the five sections must hold 300 with its own name, as must each shared key.
TEST_F (SettingsStoreTest, ProcessesAndThreadsWritingAtOnceLoseNothing)
{
    // Counts start from nothing, also when the test is repeated.
    SettingsStore (stressFolder).getSettingsFile().getParentDirectory().deleteRecursively();

    const auto meetingPoint =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tarnel-stress", {});
    ASSERT_TRUE (meetingPoint.createDirectory());
    const juce::ScopeGuard removeMeetingPoint { [&] { meetingPoint.deleteRecursively(); } };
    const auto go = meetingPoint.getChildFile ("go");

    juce::StringArray childWriters { "alpha", "beta", "gamma" };
    juce::OwnedArray<juce::ChildProcess> children;

    for (auto& role : juce::StringArray { "alpha", "beta", "gamma", "reader" })
    {
        juce::StringPairArray options;
        options.set ("role", role);
        options.set ("meeting", meetingPoint.getFullPathName());
        ASSERT_TRUE (test::startChildTest (*children.add (new juce::ChildProcess()),
                                           "SettingsStoreChild.DISABLED_Worker", options));
    }

    // Two writers in this process too, so the process lock is exercised alongside the file lock.
    std::atomic<bool> threadsOk { true };
    std::vector<std::thread> threads;

    for (auto* name : { "delta", "epsilon" })
        threads.emplace_back (
            [name, &meetingPoint, &threadsOk]
            {
                waitForGo (meetingPoint, name);
                if (! runWriter (name))
                    threadsOk = false;
            });

    for (int i = 0; i < 3000; ++i)
    {
        // Six ready files: four child processes plus the two threads.
        if (meetingPoint.findChildFiles (juce::File::findFiles, false, "ready-*").size() == 6)
            break;

        juce::Thread::sleep (10);
    }

    // go is made even if not everyone reported ready within about 30 seconds; a child that misses
    // it fails its own wait.
    ASSERT_TRUE (go.create());

    for (auto& thread : threads)
        thread.join();

    for (auto* child : children)
    {
        const auto output = child->readAllProcessOutput();
        EXPECT_TRUE (child->waitForProcessToFinish (60000));
        EXPECT_EQ (0u, child->getExitCode()) << output;
        // The gtest summary must show one passed test, which a skipped or failed worker would not
        // print.
        EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
    }

    EXPECT_TRUE (threadsOk);

    SettingsStore store { stressFolder };
    const auto shared = store.getSection ("shared");

    for (auto* name : { "alpha", "beta", "gamma", "delta", "epsilon" })
    {
        const auto section = store.getSection (name);
        EXPECT_EQ (writesPerWorker, (int) section["count"]) << name;
        EXPECT_EQ (juce::String (name), section["writer"].toString());
        EXPECT_EQ (writesPerWorker, (int) shared[name]) << name;
    }

    const auto folder = store.getSettingsFile().getParentDirectory();
    // Only the settings file and its lock remain after all writers finish.
    EXPECT_EQ (juce::StringArray ({ "settings.json", "settings.json.lock" }), namesIn (folder))
        << "temporary files left behind";
}
