// SPDX-License-Identifier: GPL-3.0-or-later
#include "RememberedEditorSize.h"

namespace kelvor
{
namespace
{
const juce::Identifier uiSection { "ui" };
const juce::Identifier scaleKey { "scale" };
const juce::Identifier logicalWidthKey { "logicalWidth" };
const juce::Identifier logicalHeightKey { "logicalHeight" };

// A change is written once it has been left alone this long; the timer checks at the same rate.
constexpr int saveDelayMs = 250;
} // namespace

RememberedEditorSize::RememberedEditorSize (const juce::String& settingsFolder) : settings (settingsFolder) {}

RememberedEditorSize::~RememberedEditorSize()
{
    stopTimer();
    save();
}

EditorScale::Remembered RememberedEditorSize::read() const
{
    return { readStoredNumber (scaleKey), readStoredNumber (logicalWidthKey), readStoredNumber (logicalHeightKey) };
}

void RememberedEditorSize::remember (const EditorScale& scale)
{
    // A size the host imposed is for its window only.
    if (! scale.isUsersChoice())
        return;

    pending = { { scaleKey, scale.getScale() } };

    if (scale.getConfig().resizableLogicalSize)
    {
        pending.push_back ({ logicalWidthKey, scale.getLogicalWidth() });
        pending.push_back ({ logicalHeightKey, scale.getLogicalHeight() });
    }

    dirty = true;
    lastChangeMs = juce::Time::getMillisecondCounter();

    if (! isTimerRunning())
        startTimer (saveDelayMs);
}

double RememberedEditorSize::readStoredNumber (const juce::Identifier& key) const
{
    // A window closed a moment ago may not have had its size written yet.
    if (const auto waiting = writer->getPendingValue (settings, uiSection, key))
        if (waiting->isDouble() || waiting->isInt() || waiting->isInt64())
            return (double) *waiting;

    // Nothing usable reads as zero, which the scale refuses.
    return settings.getDouble (uiSection, key, 0.0);
}

void RememberedEditorSize::timerCallback()
{
    if (juce::Time::getMillisecondCounter() - lastChangeMs >= (juce::uint32) saveDelayMs)
        save();
}

void RememberedEditorSize::save()
{
    if (! dirty)
        return;

    // Unsaved again if the write fails, so that the next tick tries again.
    dirty = false;
    writer->setValues (settings, uiSection, pending,
                       [safeThis = juce::WeakReference<RememberedEditorSize> (this)] (bool written)
                       {
                           if (! written && safeThis != nullptr)
                               safeThis->dirty = true;
                       });
}
} // namespace kelvor
