// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsWriter.h"

#include "DetachedThread.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace kelvor
{
namespace
{
// At exit: how long the handler gives the queue, and how long a write then waits for the lock
// before it is made without it.
constexpr int exitWaitMs = 3000;
constexpr int exitLockWaitMs = 1000;

struct Write
{
    juce::String folderPath;
    juce::Identifier section;
    std::optional<juce::var> wholeSection; // replaces the section first, when set
    SettingsStore::Values values;
    std::function<void (bool)> done; // called on the message thread
};

struct Queue
{
    std::mutex mutex;
    std::condition_variable wakeUp, idle;
    std::deque<Write> writes; // the front one is being written while `writing`
    bool writing = false;
    bool threadRunning = false;
    bool exiting = false; // the exit handler waits: write even past a busy lock, tell nobody
    bool exited = false;  // the exit handler has returned: the thread touches nothing more
};

Queue& queue()
{
    // Never destroyed: the thread may still look at it while the process exits.
    static auto* instance = new Queue();
    return *instance;
}

SettingsStore::WriteOutcome perform (const Write& write, bool exiting)
{
    return SettingsStore (write.folderPath)
        .write (write.section, write.wholeSection, write.values, exiting ? exitLockWaitMs : SettingsWriter::lockWaitMs,
                exiting);
}

[[noreturn]] void parkUntilExit()
{
    for (;;)
        std::this_thread::sleep_for (std::chrono::hours (1));
}

void run()
{
    auto& q = queue();
    std::unique_lock<std::mutex> lock (q.mutex);

    for (;;)
    {
        if (q.exited)
        {
            lock.unlock();
            parkUntilExit();
        }

        if (q.writes.empty())
        {
            q.threadRunning = false;
            q.idle.notify_all();
            return;
        }

        // Stays queued while it is written, so that it is still found as pending; only this
        // thread removes entries, and adding more keeps it where it is.
        const auto& write = q.writes.front();
        const auto exiting = q.exiting;
        q.writing = true;
        lock.unlock();

        const auto outcome = perform (write, exiting);

        lock.lock();
        q.writing = false;

        if (outcome == SettingsStore::WriteOutcome::lockBusy)
        {
            // Another process keeps the lock: later, or at once when the process starts to exit.
            q.wakeUp.wait_for (lock, std::chrono::milliseconds (SettingsWriter::retryMs),
                               [&q] { return q.exiting || q.exited; });
            continue;
        }

        auto done = std::move (q.writes.front().done);
        q.writes.pop_front();

        if (done != nullptr && ! q.exiting)
            juce::MessageManager::callAsync (
                [done = std::move (done), written = outcome == SettingsStore::WriteOutcome::written]
                { done (written); });

        if (q.writes.empty())
            q.idle.notify_all();
    }
}

void writeOutAtExit()
{
    auto& q = queue();
    std::unique_lock<std::mutex> lock (q.mutex);
    q.exiting = true;
    q.wakeUp.notify_all();
    q.idle.wait_for (lock, std::chrono::milliseconds (exitWaitMs), [&q] { return ! q.threadRunning; });
    q.exited = true;
}

void enqueue (Write write)
{
    auto& q = queue();
    std::unique_lock<std::mutex> lock (q.mutex);

    if (q.exited)
    {
        // Asked for during static destruction, after the exit handler: no thread may start
        // now, so the write is made here, without waiting long for the lock.
        lock.unlock();
        perform (write, true);
        return;
    }

    q.writes.push_back (std::move (write));

    if (! q.threadRunning)
    {
#if ! JUCE_WINDOWS
        // Registered after the framework's statics in use by now, so it runs before their
        // destructors. (Windows ends every other thread before a module's exit handlers run.)
        static std::once_flag registered;
        std::call_once (registered, [] { std::atexit (writeOutAtExit); });
#endif

        // Without a thread the write stays queued; the next one tries again.
        q.threadRunning = DetachedThread::launch ("KelvorSettings", [] { run(); });
    }

    q.wakeUp.notify_one();
}
} // namespace

void SettingsWriter::setValues (const SettingsStore& store, const juce::Identifier& section, Values values,
                                std::function<void (bool)> done)
{
    enqueue ({ store.folderPath, section, {}, std::move (values), std::move (done) });
}

void SettingsWriter::setSection (const SettingsStore& store, const juce::Identifier& section, const juce::var& object,
                                 std::function<void (bool)> done)
{
    enqueue ({ store.folderPath, section, object.clone(), {}, std::move (done) });
}

std::optional<juce::var> SettingsWriter::getPendingSection (const SettingsStore& store, const juce::Identifier& section)
{
    auto& q = queue();
    const std::lock_guard<std::mutex> lock (q.mutex);
    std::optional<juce::var> pending;

    for (const auto& write : q.writes)
    {
        if (write.folderPath != store.folderPath || write.section != section)
            continue;

        if (write.wholeSection.has_value())
            pending = write.wholeSection->clone();

        if (pending.has_value())
            for (const auto& [key, value] : write.values)
                if (auto* object = pending->getDynamicObject())
                    object->setProperty (key, value.clone());
    }

    return pending;
}

std::optional<juce::var> SettingsWriter::getPendingValue (const SettingsStore& store, const juce::Identifier& section,
                                                          const juce::Identifier& key)
{
    auto& q = queue();
    const std::lock_guard<std::mutex> lock (q.mutex);

    for (auto write = q.writes.rbegin(); write != q.writes.rend(); ++write)
    {
        if (write->folderPath != store.folderPath || write->section != section)
            continue;

        for (auto value = write->values.rbegin(); value != write->values.rend(); ++value)
            if (value->first == key)
                return value->second.clone();

        if (write->wholeSection.has_value() && write->wholeSection->hasProperty (key))
            return (*write->wholeSection)[key].clone();
    }

    return {};
}

bool SettingsWriter::waitUntilIdle (int timeoutMs)
{
    auto& q = queue();
    std::unique_lock<std::mutex> lock (q.mutex);
    return q.idle.wait_for (lock, std::chrono::milliseconds (timeoutMs),
                            [&q] { return q.writes.empty() && ! q.writing; });
}
} // namespace kelvor
