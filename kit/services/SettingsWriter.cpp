#include "SettingsWriter.h"

#include <juce_events/juce_events.h>

namespace kelvor
{
SettingsWriter::~SettingsWriter()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        stopping = true;
    }

    wakeUp.notify_one();

    // The queue is written out first: these are the user's settings.
    if (thread.joinable())
        thread.join();
}

void SettingsWriter::setValues (const SettingsStore& store, const juce::Identifier& section, Values values,
                                std::function<void (bool)> done)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        queue.push_back ({ store.folderPath, section, std::move (values), std::move (done) });

        if (! thread.joinable())
            thread = std::thread ([this] { run(); });
    }

    wakeUp.notify_one();
}

bool SettingsWriter::waitUntilIdle (int timeoutMs)
{
    std::unique_lock<std::mutex> lock (mutex);
    return idle.wait_for (lock, std::chrono::milliseconds (timeoutMs), [this] { return queue.empty() && ! writing; });
}

void SettingsWriter::run()
{
    std::unique_lock<std::mutex> lock (mutex);

    for (;;)
    {
        wakeUp.wait (lock, [this] { return stopping || ! queue.empty(); });

        if (queue.empty())
            return;

        auto write = std::move (queue.front());
        queue.pop_front();
        writing = true;
        lock.unlock();

        const SettingsStore store (write.folderPath);
        auto written = true;

        for (const auto& [key, value] : write.values)
            written = store.setValue (write.section, key, value) && written;

        if (write.done != nullptr)
            juce::MessageManager::callAsync ([done = std::move (write.done), written] { done (written); });

        lock.lock();
        writing = false;

        if (queue.empty())
            idle.notify_all();
    }
}
} // namespace kelvor
