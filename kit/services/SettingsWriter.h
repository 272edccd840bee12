#pragma once

#include "SettingsStore.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace kelvor
{
/**
    Writes to the settings file on a thread of its own, in the order the writes were asked for.

    A write waits for the settings file's locks, which another instance or another host process
    may be holding, and for the disk, which now and then takes a good part of a second to
    rename a file. The message thread hands its writes here instead of waiting, and so do the
    services' threads, which their owners stop and wait for on the message thread. Readers
    ask for what is still queued before they read the file, so nothing reads older than what
    this process has already written.

    One writer serves the whole process, shared through a `juce::SharedResourcePointer`:
    whoever holds one keeps it alive, and the last to let go waits for the writes still
    queued, so none is lost. The thread starts with the first write.

    A process that exits with instances still alive (a scanner, a host quitting in a hurry)
    never destroys the writer: its exit handler writes out the queue and stops the thread
    before the framework's statics are torn down under it.
*/
class SettingsWriter
{
public:
    using Values = std::vector<std::pair<juce::Identifier, juce::var>>;

    SettingsWriter() = default;
    ~SettingsWriter();

    /** Queues the keys of one section, each written with `SettingsStore::setValue`. `done`, if
        given, is called on the message thread with whether every key was written. */
    void setValues (const SettingsStore& store, const juce::Identifier& section, Values values,
                    std::function<void (bool written)> done = {});

    /** Queues a whole section, replaced with `SettingsStore::setSection`; the object is copied,
        so the caller may go on changing its own. */
    void setSection (const SettingsStore& store, const juce::Identifier& section, const juce::var& object);

    /** The same, waiting for this write (and those queued before it); true if it was made. */
    bool setSectionAndWait (const SettingsStore& store, const juce::Identifier& section, const juce::var& object);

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
    struct Write
    {
        juce::String folderPath;
        juce::Identifier section;
        std::optional<juce::var> wholeSection; // replaces the section first, when set
        Values values;
        std::function<void (bool)> done;        // called on the message thread
        std::shared_ptr<std::promise<bool>> finished;
    };

    void enqueue (Write write);
    void run();
    void stop (bool processExiting);

    static void stopAtExit();

    std::mutex mutex;
    std::condition_variable wakeUp, idle;
    std::deque<Write> queue; // the front one is being written while `writing`
    bool writing = false;
    bool stopping = false;
    std::atomic<bool> exiting { false }; // the process is ending: nobody is left to tell
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (SettingsWriter)
};
} // namespace kelvor
