// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EditorScale.h"
#include "services/SettingsStore.h"
#include "services/SettingsWriter.h"

#include <juce_events/juce_events.h>

namespace kelvor
{
/**
    The editor's size as the user left it, per user in the "ui" section of the settings file:
    the scale factor and, for a resizable logical size, that size.

    A change is saved once it has been left alone for a quarter of a second, so a corner drag
    writes the file once; a failed write is tried again on every following timer tick and, at
    the latest, on destruction. The writes are made by the process's settings writer, so the
    message thread never waits for the settings file's locks or the disk.
*/
class RememberedEditorSize : private juce::Timer
{
public:
    explicit RememberedEditorSize (const juce::String& settingsFolder);
    ~RememberedEditorSize() override;

    /** What was stored, including a write still waiting from a window closed a moment ago. */
    EditorScale::Remembered read() const;

    /** Takes the scale's current size, to be written once it is left alone, when the user
        chose it; a size the host imposed is left out. */
    void remember (const EditorScale& scale);

private:
    friend class RememberedEditorSizeTestAccess;

    double readStoredNumber (const juce::Identifier& key) const;
    void save();
    void timerCallback() override;

    SettingsStore settings;
    juce::SharedResourcePointer<SettingsWriter> writer;
    SettingsWriter::Values pending;
    bool dirty = false;
    juce::uint32 lastChangeMs = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RememberedEditorSize)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RememberedEditorSize)
};
} // namespace kelvor
