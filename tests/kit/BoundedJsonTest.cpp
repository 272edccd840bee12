// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/BoundedJson.h"
#include "support/SmallStack.h"

#include <gtest/gtest.h>

#include <random>

using kelvor::BoundedJson;

namespace
{
int depthOf (const juce::var& value)
{
    int deepest = 0;

    if (auto* array = value.getArray())
        for (auto& element : *array)
            deepest = juce::jmax (deepest, depthOf (element));
    else if (auto* object = value.getDynamicObject())
        for (auto& property : object->getProperties())
            deepest = juce::jmax (deepest, depthOf (property.value));
    else
        return 0;

    return deepest + 1;
}
} // namespace

TEST (BoundedJson, CountsNestingAsTheParserDoes)
{
    struct Case
    {
        juce::String text;
        int depth;
        bool within;
    };

    const Case cases[] = {
        { "{}", 1, true },
        { "{\"a\":[]}", 1, false },
        { "{\"a\":[]}", 2, true },
        { "[\"[[[[\", '{{{{', \"\\\"[[\", '\\'{{']", 1, true }, // brackets inside either quote
        { "[\"\\\\\"[[]]", 1, false },                          // an escaped backslash ends nothing
        { "[[]][[]][[]]", 2, true },                            // siblings do not add up
        { "]]]]][[[", 2, false },                               // stray closes earn no credit
        { "[\"unterminated [[[[", 1, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (c.within, BoundedJson::nestsWithin (c.text, c.depth));
    }
}

TEST (BoundedJson, TheLimitAndBeyond)
{
    const auto atLimit = test::nested ("[", "]", BoundedJson::maxDepth);
    EXPECT_EQ (BoundedJson::maxDepth, depthOf (BoundedJson::parse (atLimit)));
    EXPECT_TRUE (BoundedJson::parse ("[" + atLimit + "]").isVoid());

    // Bytes as a damaged file or a reply may hold them: the framework's text functions can step
    // past the end of malformed UTF-8, so such text is damaged too.
    const char malformed[] = "{\"latest_version\": \"1.\xf8\xf8\", \"a\": 1}";
    EXPECT_TRUE (BoundedJson::parse (juce::String::fromUTF8 (malformed)).isVoid());
    EXPECT_FALSE (BoundedJson::parse (juce::String::fromUTF8 ("{\"name\": \"Caf\xc3\xa9\"}")).isVoid());

    // The same strict rule as a saved state: the longest legal forms pass, an overlong form, an
    // encoded surrogate or a value past U+10FFFF does not.
    const struct
    {
        const char* name;
        const char* text;
        bool valid;
    } forms[] = {
        { "U+FFFF and U+10FFFF", "{\"n\": \"\xef\xbf\xbf\xf4\x8f\xbf\xbf\"}", true },
        { "overlong slash", "{\"n\": \"\xc0\xaf\"}", false },
        { "surrogate", "{\"n\": \"\xed\xa0\x80\"}", false },
        { "past U+10FFFF", "{\"n\": \"\xf4\x90\x80\x80\"}", false },
    };

    for (const auto& form : forms)
        EXPECT_EQ (form.valid, ! BoundedJson::parse (juce::String (juce::CharPointer_UTF8 (form.text))).isVoid())
            << form.name;

    const auto large = "[\"" + juce::String::repeatedString ("x", BoundedJson::maxBytes) + "\"]";
    EXPECT_TRUE (BoundedJson::parse (large).isVoid());

    test::runOnSmallStack (
        []
        {
            EXPECT_TRUE (BoundedJson::parse (test::nested ("{\"a\":", "}", 200000)).isVoid());
            EXPECT_TRUE (BoundedJson::parse (test::nested ("[", "]", 300000)).isVoid());
        });
}

// Whatever the text, when the scan says it nests within a depth, the parser's result does too.
TEST (BoundedJson, ScanNeverUnderCountsTheParser)
{
    const char alphabet[] = "[]{}\"'\\ ,:1a";
    std::mt19937 random (20261213);

    for (int round = 0; round < 20000; ++round)
    {
        juce::String text;
        const auto length = 1 + (int) (random() % 40);

        for (int i = 0; i < length; ++i)
            text += juce::String::charToString ((juce::juce_wchar) alphabet[random() % (sizeof (alphabet) - 1)]);

        for (int depth = 1; depth <= 4; ++depth)
            if (BoundedJson::nestsWithin (text, depth))
                ASSERT_LE (depthOf (juce::JSON::parse (text)), depth) << "text: " << text;
    }
}
