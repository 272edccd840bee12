// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The project snapshot a support message can carry: the processor's saved state wrapped in a
    small one-line JSON document, so that support can restore exactly what the user has.
*/
class SupportSnapshot
{
public:
    static constexpr const char* format = "kelvor-plugin-project";
    static constexpr int layoutVersion = 1;
    static constexpr const char* name = "Tarnel Support Snapshot";
    static constexpr const char* description = "Optional in-app support snapshot";

    /** The snapshot of the processor's current state taken at the given time; empty when the
        processor has no state to give. */
    static juce::String createSupportProjectJson (juce::AudioProcessor& processor,
                                                  juce::Time capturedAt = juce::Time::getCurrentTime());
};
