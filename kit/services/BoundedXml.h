// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace kelvor
{
/**
    XML parsing for text the kit did not write itself, such as a plug-in state block from a
    project file: small documents of one element with a few children.

    The framework's parser recurses once per element level, entities declared in a document
    type expand into further elements, some malformed texts cost it time in proportion to depth
    times length, and a processing instruction followed by text inside an element sends it round
    in circles for ever. Text that is larger than such a document ever is, has a document type,
    more elements, an instruction anywhere but at the start, or breaks `StrictUtf8`, is taken as
    damaged and yields nothing.
*/
struct BoundedXml
{
    static constexpr int maxTags = 256;
    static constexpr int maxBytes = 64 * 1024;

    /** The parsed document, or nothing. Reads up to the length or the first zero byte. */
    static std::unique_ptr<juce::XmlElement> parse (const char* utf8, int length);
};
} // namespace kelvor
