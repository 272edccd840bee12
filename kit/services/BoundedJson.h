// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace kelvor
{
/**
    JSON parsing for text the kit did not write itself: settings.json, the update feed and the
    maker's replies.

    The framework's parser recurses once per nesting level, so a damaged or hostile text of a
    few tens of kilobytes ("[[[[…") can exhaust a host thread's stack. Text nested deeper than
    any of the kit's documents ever are, longer than they ever are, or not valid UTF-8 is taken
    as damaged and yields a void var, like any other text that is not JSON.
*/
struct BoundedJson
{
    static constexpr int maxDepth = 64;
    static constexpr int maxBytes = 1024 * 1024;

    /** The parsed object or array, or a void var. */
    static juce::var parse (const juce::String& text);

    /** A stream's whole text when it is no longer than maxBytes; otherwise nothing, and no
        more than that is read. For replies and files the kit did not write. */
    static juce::String readText (juce::InputStream& in);

    /** A parsed member's text; anything that is not a string reads as empty. */
    static juce::String stringOrEmpty (const juce::var& value);

    /** False for text that breaks `StrictUtf8`, as bytes read from a file or the network can. */
    static bool isValidUtf8 (const juce::String& text);

    /** True when no object or array of the text lies deeper than the given depth, counted
        exactly as the framework's parser nests them (strings in either quote skipped). */
    static bool nestsWithin (const juce::String& text, int depth);
};
} // namespace kelvor
