// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace kelvor
{
/**
    The controls of the MCP block's instance-ID card: the ID and "Copy ID", which copies it and
    reads "Copied" for a moment after each click. Its controls join the component that holds
    the card, which paints the card and its heading. Message thread.
*/
class InstanceIdCard
{
public:
    static constexpr int copiedFeedbackMs = 1200;

    explicit InstanceIdCard (const juce::String& productName);

    /** Adds the controls to the holder, in reading order. */
    void addTo (juce::Component& holder);

    void setVisible (bool shouldBeVisible);

    /** Places the controls in the card's area; a narrow card puts "Copy ID" under the ID. */
    void layOut (juce::Rectangle<int> card, bool narrow);

    /** The text shown and copied; empty: "Copy ID" does nothing. */
    void setInstanceId (const juce::String& id);
    const juce::String& getInstanceId() const noexcept { return instanceId; }

    juce::Label label;
    juce::TextButton copyButton;

private:
    // The timer belongs to the card, so a card destroyed meanwhile leaves nothing pending
    // (the framework's callAfterDelay would).
    struct CopyFeedback : public juce::Timer
    {
        explicit CopyFeedback (InstanceIdCard& c) : card (c) {}
        void timerCallback() override;

        InstanceIdCard& card;
        std::vector<juce::uint32> restoreTimes;
    };

    void copy();

    juce::String instanceId;
    CopyFeedback copyFeedback { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstanceIdCard)
};
} // namespace kelvor
