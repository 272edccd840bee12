// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostNameFinder.h"

#include <pluginterfaces/vst/ivsthostapplication.h>

namespace kelvor
{
namespace
{
juce::String queryHostName (Steinberg::FUnknown* host)
{
    if (host == nullptr)
        return {};

    Steinberg::Vst::IHostApplication* application = nullptr;

    // The reference queryInterface hands out is released after the name is read.
    if (host->queryInterface (Steinberg::Vst::IHostApplication_iid, reinterpret_cast<void**> (&application))
            != Steinberg::kResultOk
        || application == nullptr)
        return {};

    Steinberg::Vst::String128 name {};
    juce::String result;

    if (application->getName (name) == Steinberg::kResultOk)
    {
        // Terminates the 128-unit buffer, so a host that fills it completely cannot make the
        // conversion read past its end.
        name[127] = 0;
        result =
            juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name)));
    }

    application->release();
    return result;
}
} // namespace

void HostNameFinder::setIHostApplication (Steinberg::FUnknown* host)
{
    // The query and sanitising run outside the lock. A null host, or one without the interface,
    // stores an empty name and clears any earlier one.
    const auto name = sanitiseHostName (queryHostName (host));

    const juce::ScopedLock scope (lock);
    hostName = name;
}

juce::String HostNameFinder::getHostName() const
{
    const juce::ScopedLock scope (lock);
    return hostName;
}

juce::String HostNameFinder::sanitiseHostName (const juce::String& rawName)
{
    // A path or a multi-line text is not a product name; rather use the framework's guess.
    if (rawName.containsAnyOf ("/\\\r\n\t"))
        return {};

    // Keeps only letters, digits, space and ._()+-, then strips leading punctuation and caps the
    // name at 64 characters. For example, "  (Cubase 13)" becomes "Cubase 13)".
    auto name =
        rawName.retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ._()+-").trim();
    name = name.trimCharactersAtStart ("._()+-").trim().substring (0, 64);

    // "Unknown" is rejected because it is the fallback value.
    if (name.equalsIgnoreCase ("Unknown"))
        return {};

    return name;
}
} // namespace kelvor
