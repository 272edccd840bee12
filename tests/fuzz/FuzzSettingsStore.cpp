// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as settings.json, then one section written: the file must be valid JSON
// again, hold the new section, and keep every other top-level value that the old file had,
// as the store itself read it.

#include "FuzzSupport.h"
#include "services/BoundedJson.h"
#include "services/SettingsStore.h"

namespace
{
juce::String serialised (const juce::var& value)
{
    return juce::JSON::toString (value, true, 15);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzz::prepareProcess();

    static const kelvor::SettingsStore store ("KELVOR/FuzzedSettings");
    static const auto file = store.getSettingsFile();
    static const bool folderMade = file.getParentDirectory().createDirectory().wasOk();

    if (! folderMade || ! file.replaceWithData (data, size))
        fuzz::fail ("cannot write the settings file");

    // What the old file held, read as the store reads it.
    juce::NamedValueSet before;

    if (size <= (size_t) kelvor::BoundedJson::maxBytes)
    {
        const auto parsed = kelvor::BoundedJson::parse (fuzz::textOf (data, size));

        if (auto* object = parsed.getDynamicObject())
            before = object->getProperties();
    }

    auto* ui = new juce::DynamicObject();
    ui->setProperty ("scale", 1.5);

    if (! store.setSection ("ui", juce::var (ui)))
        fuzz::fail ("a readable settings file was not written");

    juce::var after;

    if (juce::JSON::parse (file.loadFileAsString(), after).failed() || after.getDynamicObject() == nullptr)
        fuzz::fail ("settings.json is not a JSON object after a write");

    if ((double) after["ui"]["scale"] != 1.5 || (int) after["schema"] != 1)
        fuzz::fail ("the written section or the schema is missing");

    for (auto& entry : before)
    {
        if (entry.name == juce::Identifier ("ui") || entry.name == juce::Identifier ("schema"))
            continue;

        if (! after.getDynamicObject()->hasProperty (entry.name)
            || serialised (after[entry.name]) != serialised (entry.value))
            fuzz::fail ("a section of the old file was lost or changed");
    }

    return 0;
}
