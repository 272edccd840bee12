// SPDX-License-Identifier: GPL-3.0-or-later
#include "SupportSnapshot.h"

#include "ProductInfo.h"

// Asks the processor for its state first and builds the JSON only when some bytes came back; an
// empty block gives an empty string, which callers take as no snapshot.
juce::String SupportSnapshot::createSupportProjectJson (juce::AudioProcessor& processor, juce::Time capturedAt)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    if (state.isEmpty())
        return {};

    // The var takes the new object at once and holds it by reference count, so the object lives as
    // long as the snapshot var.
    auto* object = new juce::DynamicObject();
    const juce::var snapshot (object);

    object->setProperty ("format", format);
    object->setProperty ("version", layoutVersion);
    object->setProperty ("plugin", ProductInfo::productName);
    object->setProperty ("name", name);
    object->setProperty ("description", description);
    object->setProperty ("savedAt", capturedAt.toISO8601 (true));
    // Base64 turns the binary state block into text that a JSON string can carry.
    object->setProperty ("stateBase64", state.toBase64Encoding());

    // True writes the whole document on one line; 15 caps the decimal places of any number
    // written.
    return juce::JSON::toString (snapshot, true, 15);
}
