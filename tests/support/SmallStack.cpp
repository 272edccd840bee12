// SPDX-License-Identifier: GPL-3.0-or-later
#include "SmallStack.h"

namespace test
{
namespace
{
// 1 MB, passed as the thread's stack size in place of the platform default.
constexpr size_t windowsMainThreadStack = 1024 * 1024;

struct WorkThread : juce::Thread
{
    explicit WorkThread (std::function<void()> w)
        : juce::Thread ("SmallStack", windowsMainThreadStack), work (std::move (w))
    {
    }

    void run() override { work(); }

    std::function<void()> work;
};
} // namespace

void runOnSmallStack (std::function<void()> work)
{
    // Waiting with -1 blocks until the work returns, so the thread object is never destroyed while
    // it runs.
    WorkThread thread (std::move (work));
    thread.startThread();
    thread.waitForThreadToExit (-1);
}

juce::String nested (const juce::String& open, const juce::String& close, int levels)
{
    juce::MemoryOutputStream out;

    // Zero or negative levels give an empty string; "[", "]", 2 gives "[[]]".
    for (int i = 0; i < levels; ++i)
        out << open;

    for (int i = 0; i < levels; ++i)
        out << close;

    return out.toString();
}
} // namespace test
