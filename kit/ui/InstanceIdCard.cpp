// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstanceIdCard.h"

#include "Palette.h"

#include <algorithm>

namespace kelvor
{
namespace
{
// The button flips between these two texts: "Copied" after a click, then back.
const juce::String copyIdText ("Copy ID");
const juce::String copiedText ("Copied");
constexpr float idFontHeight = 13.0f;

// Inside the card, in content pixels.
constexpr int padding = 12;
// Offsets from the card's top. The ID row comes first, and a narrow card puts the button below it
// at 56.
constexpr int idTop = 28;
constexpr int idHeight = 18;
constexpr int buttonWidth = 76;
constexpr int buttonHeight = 24;
constexpr int narrowButtonTop = 56; // under the ID
// In a wide card the button shares the ID's row and is centred against it.
constexpr int wideButtonTop = 17;   // centred in the wide card
} // namespace

InstanceIdCard::InstanceIdCard (const juce::String& productName)
{
    copyButton.setButtonText (copyIdText);
    copyButton.setTooltip ("Copy this " + productName + " MCP instance ID");
    copyButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Captures this, which is sound because the button is a member and dies with the card.
    copyButton.onClick = [this] { copy(); };

    label.setFont (juce::Font (idFontHeight, juce::Font::plain));
    label.setColour (juce::Label::textColourId, Palette::text);
    // Zero border, so the text starts exactly at the card's padding.
    label.setBorderSize ({ 0, 0, 0, 0 });
    label.setTitle ("Current instance ID");
}

void InstanceIdCard::addTo (juce::Component& holder)
{
    holder.addAndMakeVisible (copyButton);
    holder.addAndMakeVisible (label);
}

void InstanceIdCard::setVisible (bool shouldBeVisible)
{
    copyButton.setVisible (shouldBeVisible);
    label.setVisible (shouldBeVisible);
}

void InstanceIdCard::layOut (juce::Rectangle<int> card, bool narrow)
{
    // For a card 400 wide, a narrow layout gives 400 - 24 = 376, and a wide one gives 376 - 88 =
    // 288 so the ID does not run under the button. The button's left edge is at card x + 312 in
    // both.
    const auto idWidth = card.getWidth() - 2 * padding - (narrow ? 0 : buttonWidth + padding);
    label.setBounds (card.getX() + padding, card.getY() + idTop, idWidth, idHeight);
    copyButton.setBounds (card.getRight() - padding - buttonWidth,
                          card.getY() + (narrow ? narrowButtonTop : wideButtonTop), buttonWidth, buttonHeight);
}

void InstanceIdCard::setInstanceId (const juce::String& id)
{
    // Kept apart from the label, so the text copied is always the last ID set.
    instanceId = id;
    label.setText (id, juce::dontSendNotification);
}

void InstanceIdCard::copy()
{
    // With no ID, neither the clipboard nor the button text changes.
    if (instanceId.isEmpty())
        return;

    juce::SystemClipboard::copyTextToClipboard (instanceId);
    copyButton.setButtonText (copiedText);

    // Each click restores the text on its own.
    copyFeedback.restoreTimes.push_back (juce::Time::getMillisecondCounter() + (juce::uint32) copiedFeedbackMs);

    // A running timer is left alone because it is already due no later than this new, latest
    // entry, and its callback reschedules for what remains.
    if (! copyFeedback.isTimerRunning())
        copyFeedback.startTimer (copiedFeedbackMs);
}

void InstanceIdCard::CopyFeedback::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounter();
    auto& times = restoreTimes;
    // The signed difference keeps the test right when the millisecond counter wraps past 2^32.
    // Take clicks at 0 and 600 ms: the text returns at 1200 even though the second click's entry
    // stays until 1800.
    const auto due =
        std::remove_if (times.begin(), times.end(), [now] (juce::uint32 t) { return (juce::int32) (t - now) <= 0; });

    if (due != times.end())
        card.copyButton.setButtonText (copyIdText);

    times.erase (due, times.end());

    if (times.empty())
    {
        stopTimer();
        return;
    }

    // The nearest remaining restore time, compared by signed distance from now so wrapping does no
    // harm.
    const auto next = *std::min_element (times.begin(), times.end(),
                                         [now] (juce::uint32 a, juce::uint32 b)
                                         { return (juce::int32) (a - now) < (juce::int32) (b - now); });
    // The delay is at least 1 ms, so an entry that falls due between the two reads still gets a
    // tick.
    startTimer (juce::jmax (1, (int) (juce::int32) (next - now)));
}
} // namespace kelvor
