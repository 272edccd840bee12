#include "SettingsStore.h"

#include "BoundedJson.h"

namespace kelvor
{
namespace
{
const char* const settingsFileName = "settings.json";
const char* const legacyFileNames[] = { "telemetry.json", "update-check.json", "ui_scale.json" };
const juce::Identifier schemaKey ("schema");

juce::CriticalSection& getProcessLock()
{
    static juce::CriticalSection lock;
    return lock;
}

// The framework's replaceWithText ignores a failed write (a full disk, a size limit) and would
// then put a short or empty file in place of the settings, so the write is checked here. Like
// replaceWithText it does not wait for the disk (no flush to the device): that can take a
// second on a busy disk, while every other instance waits for the locks.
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

// var counts arrays as objects too; only a JSON object will do here.
bool isJsonObject (const juce::var& value)
{
    return value.getDynamicObject() != nullptr;
}
} // namespace

SettingsStore::SettingsStore (const juce::String& folder)
    : folderPath (folder)
{
}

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

juce::String SettingsStore::getLockName (const juce::File& settingsFile)
{
    auto hash = (juce::uint64) settingsFile.getFullPathName().hashCode64();
    juce::String hex;

    do
    {
        hex = juce::String::charToString ((juce::juce_wchar) "0123456789abcdef"[hash & 15]) + hex;
        hash >>= 4;
    } while (hash != 0);

    return "kelvor-settings-" + hex;
}

template <typename Result, typename Work>
Result SettingsStore::withLocks (Result failure, Work&& work) const
{
    if (folderPath.isEmpty())
        return failure;

    const auto file = getSettingsFile();
    const auto lockName = getLockName (file);

    // The system-wide lock is per process on POSIX (a file lock), so threads of one process
    // must be serialised by the process lock before they reach it.
    const juce::ScopedLock processLock (getProcessLock());

    Result result = failure;
    {
        juce::InterProcessLock fileLock (lockName);

        if (! fileLock.enter (-1))
            return failure;

        result = work (file);
        fileLock.exit();
    }

    return result;
}

juce::var SettingsStore::load (const juce::File& file) const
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

bool SettingsStore::save (const juce::File& file, const juce::var& root) const
{
    auto* object = root.getDynamicObject();

    if (object == nullptr)
        return false;

    const auto folder = file.getParentDirectory();

    if (! folder.createDirectory())
        return false;

    object->setProperty (schemaKey, 1);

    juce::TemporaryFile temporary (file);
    const auto text = juce::JSON::toString (root, true, 15);

    if (! writeCompletely (temporary.getFile(), text))
        return false;

    if (! temporary.overwriteTargetFileWithTemporary())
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

   #if ! JUCE_WINDOWS
    // A writer replaces the file whole in one rename, so a read without the locks finds one
    // complete version and does not wait behind a write held up by a busy disk (the message
    // thread reads here). Only when that finds no readable object (no file yet, held open
    // elsewhere, damaged) is the file read again under the locks. On Windows a replace is not
    // one step for readers, so reads keep the locks there.
    if (const auto file = getSettingsFile(); file.existsAsFile())
    {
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
    }
   #endif

    return withLocks (juce::var(), [&] (const juce::File& file)
    {
        auto value = load (file).getProperty (section, {});
        return isJsonObject (value) ? value : juce::var();
    });
}

bool SettingsStore::setSection (const juce::Identifier& section, const juce::var& value) const
{
    if (! isJsonObject (value))
        return false;

    return withLocks (false, [&] (const juce::File& file)
    {
        auto root = load (file);

        if (! isJsonObject (root))
            return false;

        root.getDynamicObject()->setProperty (section, value);
        return save (file, root);
    });
}

bool SettingsStore::setValue (const juce::Identifier& section, const juce::Identifier& key,
                              const juce::var& value) const
{
    return withLocks (false, [&] (const juce::File& file)
    {
        auto root = load (file);

        if (! isJsonObject (root))
            return false;

        auto sectionValue = root.getProperty (section, {});

        if (! isJsonObject (sectionValue))
        {
            sectionValue = new juce::DynamicObject();
            root.getDynamicObject()->setProperty (section, sectionValue);
        }

        sectionValue.getDynamicObject()->setProperty (key, value);
        return save (file, root);
    });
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
