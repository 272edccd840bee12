// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BoundedJson.h"

#include <juce_core/juce_core.h>

namespace kelvor
{
/**
    The name of one value in a section of the settings file, with the type it holds, so that a
    key is spelt once and read and written only as its type. Constants: any thread.

    @code
    constexpr SettingKey<bool> enabledKey { "enabled" };
    const bool enabled = readSetting (section, enabledKey);
    @endcode
*/
template <typename Value>
struct SettingKey
{
    const char* name;
};

/** A text value, or an empty text when it is missing or not a text (the file is the user's). */
inline juce::String readSetting (const juce::var& section, SettingKey<juce::String> key)
{
    return BoundedJson::stringOrEmpty (section[key.name]);
}

inline bool readSetting (const juce::var& section, SettingKey<bool> key)
{
    return (bool) section[key.name];
}

/** A value kept as it is, such as an object the caller reads further. */
inline juce::var readSetting (const juce::var& section, SettingKey<juce::var> key)
{
    return section[key.name];
}

template <typename Value>
void writeSetting (juce::DynamicObject& record, SettingKey<Value> key, const Value& value)
{
    record.setProperty (key.name, value);
}
} // namespace kelvor
