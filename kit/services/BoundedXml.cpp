// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoundedXml.h"

#include "StrictUtf8.h"

namespace kelvor
{
namespace
{
int countOf (const juce::String& text, juce::juce_wchar character)
{
    int count = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (p.getAndAdvance() == character)
            ++count;

    return count;
}
} // namespace

std::unique_ptr<juce::XmlElement> BoundedXml::parse (const char* utf8, int length)
{
    if (utf8 == nullptr || length <= 0 || ! StrictUtf8::isValid (utf8, length))
        return {};

    const auto text = juce::String::fromUTF8 (utf8, length);

    // Counting every '<' bounds the depth whatever the text's quoting, comments or entities.
    if (text.getNumBytesAsUTF8() > (size_t) maxBytes || text.contains ("<!DOCTYPE") || countOf (text, '<') > maxTags)
        return {};

    // One leading declaration at most.
    const auto instruction = text.indexOf ("<?");

    if (instruction >= 0
        && (text.substring (0, instruction).trim().isNotEmpty() || text.indexOf (instruction + 2, "<?") >= 0))
        return {};

    return juce::parseXML (text);
}
} // namespace kelvor
