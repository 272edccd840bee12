// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoundedJson.h"

#include "StrictUtf8.h"

namespace kelvor
{
juce::var BoundedJson::parse (const juce::String& text)
{
    // The checks run from cheapest to dearest: the byte count, then the UTF-8 scan, then the
    // nesting scan. Failing any of them gives the same void var the parser gives for text that is
    // not JSON.
    if (text.getNumBytesAsUTF8() > (size_t) maxBytes || ! isValidUtf8 (text) || ! nestsWithin (text, maxDepth))
        return {};

    return juce::JSON::parse (text);
}

juce::String BoundedJson::readText (juce::InputStream& in)
{
    juce::MemoryOutputStream text;

    // At most maxBytes + 1 bytes are copied, so a count above maxBytes shows the stream was longer
    // without reading the rest of it. A stream of exactly maxBytes bytes still returns its text.
    if (text.writeFromInputStream (in, (juce::int64) maxBytes + 1) > maxBytes)
        return {};

    return text.toString();
}

bool BoundedJson::isValidUtf8 (const juce::String& text)
{
    return StrictUtf8::isValid (text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
}

juce::String BoundedJson::stringOrEmpty (const juce::var& value)
{
    return value.isString() ? value.toString() : juce::String();
}

bool BoundedJson::nestsWithin (const juce::String& text, int depth)
{
    int level = 0;
    juce::juce_wchar quote = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (quote != 0)
        {
            // The parser takes the character after a backslash as part of the string.
            if (c == '\\')
            {
                if (p.isEmpty())
                    break;

                // Skips the escaped character, so \" or \' does not end the string.
                ++p;
            }
            else if (c == quote)
            {
                quote = 0;
            }

            continue;
        }

        if (c == '"' || c == '\'')
            quote = c;
        else if ((c == '[' || c == '{') && ++level > depth)
            return false;
        else if ((c == ']' || c == '}') && level > 0)
            --level;
    }

    // Unbalanced or unterminated text still passes; only the depth is judged here.
    return true;
}
} // namespace kelvor
