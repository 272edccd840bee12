// SPDX-License-Identifier: GPL-3.0-or-later
#include "SavedStateReader.h"

#include "services/BoundedXml.h"

namespace
{
// The framework's mark at the start of a block written by copyXmlToBinary.
constexpr juce::uint32 stateMagic = 0x21324356;
} // namespace

std::optional<juce::ValueTree> SavedStateReader::read (const void* data, int sizeInBytes,
                                                       juce::AudioProcessorValueTreeState& parameters)
{
    const auto xml = parseBlock (data, sizeInBytes);

    if (xml == nullptr)
        return {};

    auto state = juce::ValueTree::fromXml (*xml);
    keepValuesLegal (state, parameters);
    return state;
}

std::unique_ptr<juce::XmlElement> SavedStateReader::parseBlock (const void* data, int sizeInBytes)
{
    // The framework's block layout, read as getXmlFromBinary reads it.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != stateMagic)
        return {};

    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (storedLength <= 0)
        return {};

    return kelvor::BoundedXml::parse (static_cast<const char*> (data) + 8, juce::jmin (sizeInBytes - 8, storedLength));
}

void SavedStateReader::keepValuesLegal (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters)
{
    keepFirstOfEachProperty (state);

    // A parameter takes an out-of-range or unreadable value as its nearest legal one, but the tree
    // would keep the text it was given and save that again, so a project would not save what it
    // plays. The framework matches a parameter by the "id" of any child of the root, whatever its
    // type.
    for (auto child : state)
    {
        if (! child.hasProperty ("value"))
            continue;

        if (auto* parameter = parameters.getParameter (child.getProperty ("id").toString()))
        {
            const auto given = (float) child.getProperty ("value");
            child.setProperty ("value", parameter->convertFrom0to1 (parameter->convertTo0to1 (given)), nullptr);
        }
    }
}

void SavedStateReader::keepFirstOfEachProperty (juce::ValueTree tree)
{
    // XML may give an attribute twice, and the tree then holds both: the framework reads the
    // first, a save writes the last.
    juce::NamedValueSet first;

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);

        if (! first.contains (name))
            first.set (name, tree.getProperty (name));
    }

    if (first.size() != tree.getNumProperties())
    {
        tree.removeAllProperties (nullptr);

        for (const auto& property : first)
            tree.setProperty (property.name, property.value, nullptr);
    }

    for (auto child : tree)
        keepFirstOfEachProperty (child);
}
