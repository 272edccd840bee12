// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SettingsStore.h"

#include <functional>
#include <optional>

namespace kelvor
{
/**
    Writes to the settings file on a thread of its own, in the order the writes were asked for.

    A write waits for the settings file's lock, which another instance's process may be
    holding for as long as it likes (a host stuck in a write, a suspended scanner), and for the
    disk, which now and then takes a good part of a second to rename a file. Nobody who asks
    for a write waits for either: the message thread, the services' threads and their owners
    queue it here and carry on. Readers ask for what is still queued before they read the file,
    so nothing reads older than what this process has already written.

    The queue and its thread belong to the process, not to any one holder of a writer: the
    thread takes the lock with a short wait, and when the lock stays busy it tries again a
    little later, for as long as it takes, so no write is lost and no holder has to stay for
    it. The thread is detached (`DetachedThread`), so a module unloaded meanwhile stays mapped
    until the queue has been written; it ends when the queue is empty.

    A process that exits with writes still queued: its exit handler gives the thread a few
    seconds to write them, then with the lock or, when another process keeps it busy, without
    (the file is still replaced whole), before the framework's statics are torn down.
*/
class SettingsWriter
{
public:
    using Values = SettingsStore::Values;

    /** How long one attempt waits for the lock, and how long until the next attempt. */
    static constexpr int lockWaitMs = 100;
    static constexpr int retryMs = 250;

    SettingsWriter() = default;

    /** Queues the keys of one section. `done`, if given, is called on the message thread with
        whether they were written. */
    void setValues (const SettingsStore& store, const juce::Identifier& section, Values values,
                    std::function<void (bool written)> done = {});

    /** Queues a whole section; the object is copied, so the caller may go on changing its own. */
    void setSection (const SettingsStore& store, const juce::Identifier& section, const juce::var& object,
                     std::function<void (bool written)> done = {});

    /** A copy of the section as the writes still queued for it will leave it, if a whole
        section is among them; otherwise nothing, and the file tells. */
    std::optional<juce::var> getPendingSection (const SettingsStore& store, const juce::Identifier& section);

    /** The value most recently queued for the key and not yet written, if any: what a reader
        of the settings is about to find there. */
    std::optional<juce::var> getPendingValue (const SettingsStore& store, const juce::Identifier& section,
                                              const juce::Identifier& key);

    /** Waits until every write queued so far has been made; false if that took too long. */
    bool waitUntilIdle (int timeoutMs);

private:
    JUCE_DECLARE_NON_COPYABLE (SettingsWriter)
};
} // namespace kelvor
