// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsStore.h"

#include "BoundedJson.h"
#include "SettingsFileLock.h"

#if JUCE_WINDOWS
#include <windows.h>
#endif

namespace kelvor
{
namespace
{
const char* const settingsFileName = "settings.json";
const char* const legacyFileNames[] = { "telemetry.json", "update-check.json", "ui_scale.json" };
const juce::Identifier schemaKey ("schema");

// A read that finds no whole object tries again a few times: on Windows a reader can be
// refused for the instant a writer replaces the file. Kept short, as reads run on the
// message thread.
constexpr int readAttempts = 3;
constexpr int readRetryMs = 2;

// The framework's replaceWithText ignores a failed write (a full disk, a size limit) and would
// then put a short or empty file in place of the settings, so the write is checked here. Like
// replaceWithText it does not wait for the disk (no flush to the device): that can take a
// second on a busy disk, while every other process waits for the lock.
bool writeCompletely (const juce::File& target, const juce::String& text)
{
    // Written from the start, not appended to.
    if (target.exists() && ! target.deleteFile())
        return false;

    juce::int64 expected = 0;
    {
        juce::FileOutputStream out (target);

        if (! out.openedOk() || ! out.writeText (text, false, false, "\r\n"))
            return false;

        expected = out.getPosition();
    }

    return target.getSize() == expected;
}

// Puts the written file in the settings' place in one step, so that a reader, which takes no
// lock, finds either the old file or the new one, never none. The framework's replace uses
// ReplaceFile on Windows, which removes the old file before the new one takes its name.
bool replaceWith (const juce::TemporaryFile& temporary, const juce::File& target)
{
#if JUCE_WINDOWS
    // A rename over a file that is open (a reader, a virus scanner) is refused for that
    // instant, so it is tried again for up to a second; this runs on the writer's thread.
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        if (MoveFileExW (temporary.getFile().getFullPathName().toWideCharPointer(),
                         target.getFullPathName().toWideCharPointer(), MOVEFILE_REPLACE_EXISTING))
            return true;

        juce::Thread::sleep (20);
    }

    return false;
#else
    return temporary.overwriteTargetFileWithTemporary();
#endif
}

// Two writers may make the folder at once (two instances on a first run): the one that finds
// it made by the other has it all the same.
bool makeFolder (const juce::File& folder)
{
    return folder.createDirectory().wasOk() || folder.isDirectory();
}

// var counts arrays as objects too; only a JSON object will do here.
bool isJsonObject (const juce::var& value)
{
    return value.getDynamicObject() != nullptr;
}
} // namespace

SettingsStore::SettingsStore (const juce::String& folder) : folderPath (folder) {}

juce::File SettingsStore::getSettingsFile() const
{
    if (folderPath.isEmpty())
        return {};

    auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

    for (auto& token : juce::StringArray::fromTokens (folderPath, "/\\", {}))
        if (token.isNotEmpty())
            folder = folder.getChildFile (token);

    return folder.getChildFile (settingsFileName);
}

juce::File SettingsStore::getLockFile() const
{
    const auto file = getSettingsFile();
    return file == juce::File() ? juce::File() : SettingsFileLock::forSettingsFile (file);
}

juce::var SettingsStore::load (const juce::File& file)
{
    if (file.existsAsFile())
    {
        juce::FileInputStream in (file);

        // Held open elsewhere for a moment (a virus scanner, a backup): the content is fine but
        // unknown, so it must not be taken for empty and written over.
        if (! in.openedOk())
            return {};

        // A file larger than any settings ever are reads as nothing: damaged.
        auto parsed = BoundedJson::parse (BoundedJson::readText (in));

        if (isJsonObject (parsed))
            return parsed;
    }

    return new juce::DynamicObject();
}

bool SettingsStore::save (const juce::File& file, const juce::var& root)
{
    auto* object = root.getDynamicObject();

    if (object == nullptr)
        return false;

    const auto folder = file.getParentDirectory();

    if (! makeFolder (folder))
        return false;

    object->setProperty (schemaKey, 1);

    juce::TemporaryFile temporary (file);
    const auto text = juce::JSON::toString (root, true, 15);

    if (! writeCompletely (temporary.getFile(), text))
        return false;

    if (! replaceWith (temporary, file))
        return false;

    for (auto* name : legacyFileNames)
    {
        auto legacy = folder.getChildFile (name);

        if (legacy.existsAsFile())
            legacy.deleteFile();
    }

    return true;
}

juce::var SettingsStore::getSection (const juce::Identifier& section) const
{
    if (folderPath.isEmpty())
        return {};

    const auto file = getSettingsFile();

    for (int attempt = 1;; ++attempt)
    {
        if (! file.existsAsFile())
            return {};

        juce::FileInputStream in (file);

        if (in.openedOk())
        {
            const auto parsed = BoundedJson::parse (BoundedJson::readText (in));

            if (isJsonObject (parsed))
            {
                auto value = parsed.getProperty (section, {});
                return isJsonObject (value) ? value : juce::var();
            }
        }

        if (attempt >= readAttempts)
            return {};

        juce::Thread::sleep (readRetryMs);
    }
}

SettingsStore::WriteOutcome SettingsStore::write (const juce::Identifier& section,
                                                  const std::optional<juce::var>& wholeSection, const Values& values,
                                                  int lockWaitMs, bool writeWhenBusy) const
{
    if (folderPath.isEmpty() || (wholeSection.has_value() && ! isJsonObject (*wholeSection)))
        return WriteOutcome::failed;

    const auto file = getSettingsFile();

    // The lock file lives in the folder.
    if (! makeFolder (file.getParentDirectory()))
        return WriteOutcome::failed;

    SettingsFileLock lock (SettingsFileLock::forSettingsFile (file));
    const auto locking = lock.enter (lockWaitMs);

    if (locking == SettingsFileLock::Outcome::unusable)
        return WriteOutcome::failed;

    if (locking == SettingsFileLock::Outcome::busy && ! writeWhenBusy)
        return WriteOutcome::lockBusy;

    auto root = load (file);

    if (! isJsonObject (root))
        return WriteOutcome::failed;

    auto* rootObject = root.getDynamicObject();

    if (wholeSection.has_value())
        rootObject->setProperty (section, wholeSection->clone());

    if (! values.empty())
    {
        auto sectionValue = root.getProperty (section, {});

        if (! isJsonObject (sectionValue))
        {
            sectionValue = new juce::DynamicObject();
            rootObject->setProperty (section, sectionValue);
        }

        for (const auto& [key, value] : values)
            sectionValue.getDynamicObject()->setProperty (key, value);
    }

    return save (file, root) ? WriteOutcome::written : WriteOutcome::failed;
}

bool SettingsStore::setSection (const juce::Identifier& section, const juce::var& value) const
{
    if (! isJsonObject (value))
        return false;

    return write (section, value, {}, defaultLockWaitMs) == WriteOutcome::written;
}

bool SettingsStore::setValue (const juce::Identifier& section, const juce::Identifier& key,
                              const juce::var& value) const
{
    return write (section, std::nullopt, { { key, value } }, defaultLockWaitMs) == WriteOutcome::written;
}

double SettingsStore::getDouble (const juce::Identifier& section, const juce::Identifier& key,
                                 double defaultValue) const
{
    auto sectionValue = getSection (section);

    if (auto* object = sectionValue.getDynamicObject())
    {
        auto value = object->getProperty (key);

        if (value.isDouble() || value.isInt() || value.isInt64())
            return (double) value;
    }

    return defaultValue;
}
} // namespace kelvor
