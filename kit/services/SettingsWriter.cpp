#include "SettingsWriter.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdlib>

namespace kelvor
{
namespace
{
// The writer whose thread runs, for the exit handler.
std::atomic<SettingsWriter*> runningWriter { nullptr };
} // namespace

SettingsWriter::~SettingsWriter()
{
    auto* self = this;
    runningWriter.compare_exchange_strong (self, nullptr);
    stop (false);
}

void SettingsWriter::stop (bool processExiting)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        stopping = true;
        if (processExiting)
            exiting = true;
    }

    wakeUp.notify_one();

    // The queue is written out first: these are the user's settings.
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
}

void SettingsWriter::stopAtExit()
{
    if (auto* writer = runningWriter.exchange (nullptr))
        writer->stop (true);
}

void SettingsWriter::setValues (const SettingsStore& store, const juce::Identifier& section, Values values,
                                std::function<void (bool)> done)
{
    enqueue ({ store.folderPath, section, {}, std::move (values), std::move (done), {} });
}

void SettingsWriter::setSection (const SettingsStore& store, const juce::Identifier& section, const juce::var& object)
{
    enqueue ({ store.folderPath, section, object.clone(), {}, {}, {} });
}

bool SettingsWriter::setSectionAndWait (const SettingsStore& store, const juce::Identifier& section,
                                        const juce::var& object)
{
    auto finished = std::make_shared<std::promise<bool>>();
    auto result = finished->get_future();
    enqueue ({ store.folderPath, section, object.clone(), {}, {}, finished });
    return result.get();
}

void SettingsWriter::enqueue (Write write)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        queue.push_back (std::move (write));

        if (! thread.joinable())
        {
            thread = std::thread ([this] { run(); });
            runningWriter = this;

           #if ! JUCE_WINDOWS
            // Registered after the framework's statics in use by now, so it runs before their
            // destructors. (Windows ends every other thread before a module's exit handlers run.)
            static std::once_flag registered;
            std::call_once (registered, [] { std::atexit (stopAtExit); });
           #endif
        }
    }

    wakeUp.notify_one();
}

std::optional<juce::var> SettingsWriter::getPendingSection (const SettingsStore& store, const juce::Identifier& section)
{
    const std::lock_guard<std::mutex> lock (mutex);
    std::optional<juce::var> pending;

    for (const auto& write : queue)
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

bool SettingsWriter::waitUntilIdle (int timeoutMs)
{
    std::unique_lock<std::mutex> lock (mutex);
    return idle.wait_for (lock, std::chrono::milliseconds (timeoutMs), [this] { return queue.empty() && ! writing; });
}

std::optional<juce::var> SettingsWriter::getPendingValue (const SettingsStore& store, const juce::Identifier& section,
                                                          const juce::Identifier& key)
{
    const std::lock_guard<std::mutex> lock (mutex);

    for (auto write = queue.rbegin(); write != queue.rend(); ++write)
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

void SettingsWriter::run()
{
    std::unique_lock<std::mutex> lock (mutex);

    for (;;)
    {
        wakeUp.wait (lock, [this] { return stopping || ! queue.empty(); });

        if (queue.empty())
            return;

        // Stays queued while it is written, so that it is still found as pending; only this
        // thread removes entries, and adding more keeps it where it is.
        const auto& write = queue.front();
        auto done = std::move (queue.front().done);
        writing = true;
        lock.unlock();

        const SettingsStore store (write.folderPath);
        auto written = ! write.wholeSection.has_value() || store.setSection (write.section, *write.wholeSection);

        for (const auto& [key, value] : write.values)
            written = store.setValue (write.section, key, value) && written;

        if (write.finished != nullptr)
            write.finished->set_value (written);

        if (done != nullptr && ! exiting)
            juce::MessageManager::callAsync ([done = std::move (done), written] { done (written); });

        lock.lock();
        queue.pop_front();
        writing = false;

        if (queue.empty())
            idle.notify_all();
    }
}
} // namespace kelvor
