// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/**
    Reads a saved state block back into a parameter tree: what is restored, and what is refused.

    A block comes from a project file that may be damaged, hand-edited or hostile. It is read as
    the framework writes it (`copyXmlToBinary`), through the kit's bounded XML reading, so no
    block can exhaust the host thread's stack or time. The state then keeps the first of a
    doubled attribute, as the framework reads it, and every parameter value becomes the legal
    value the parameter plays, so a project saves back what it plays.
*/
struct SavedStateReader
{
    /** The state to put in place, or nothing when the block is refused and the current state
        stays. The root's name is not checked: the tree keeps the name it came with. */
    static std::optional<juce::ValueTree> read (const void* data, int sizeInBytes,
                                                juce::AudioProcessorValueTreeState& parameters);

    /** The XML of a block in the framework's binary layout, or nothing. */
    static std::unique_ptr<juce::XmlElement> parseBlock (const void* data, int sizeInBytes);

    /** Replaces each parameter's value with the legal one it stands for. */
    static void keepValuesLegal (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters);

    /** Drops the later ones of an attribute given twice, in the tree and all its children. */
    static void keepFirstOfEachProperty (juce::ValueTree tree);
};
