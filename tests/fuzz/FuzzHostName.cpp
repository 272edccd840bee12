// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary host-reported names, as UTF-8 and as the 128-unit UTF-16 buffer a VST3 host fills:
// the sanitised name is valid UTF-8, at most 64 characters of the allowed set, never starts
// with white space, and is never "Unknown".

#include "FuzzSupport.h"
#include "services/HostNameFinder.h"

#include <cstring>

namespace
{
const juce::String allowed ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ._()+-");

void check (const juce::String& raw)
{
    const auto name = kelvor::HostNameFinder::sanitiseHostName (raw);
    const auto* utf8 = name.toRawUTF8();

    if (! juce::CharPointer_UTF8::isValidString (utf8, (int) std::strlen (utf8) + 1))
        fuzz::fail ("the sanitised name is not valid UTF-8");

    if (name.length() > 64)
        fuzz::fail ("the sanitised name is longer than 64 characters");

    if (! name.containsOnly (allowed))
        fuzz::fail ("the sanitised name keeps a character outside the allowed set");

    // Leading punctuation is removed once, before white space is trimmed again, so "- .x"
    // keeps ".x"; only white space can never lead.
    if (name.isNotEmpty() && juce::CharacterFunctions::isWhitespace (name[0]))
        fuzz::fail ("the sanitised name starts with white space");

    if (name.equalsIgnoreCase ("Unknown"))
        fuzz::fail ("the sanitised name is Unknown");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    check (juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size));

    // The host's String128, its last unit forced to zero as the host context does.
    juce::uint16 units[128] = {};
    std::memcpy (units, data, juce::jmin (size, sizeof (units)));
    units[127] = 0;
    check (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (units))));

    return 0;
}
