// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkerExitGate.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace kelvor
{
namespace
{
// A scope holds only a few steps of work that never wait; the bound is for an `exit()` called
// from inside one.
constexpr auto exitWait = std::chrono::seconds (2);

struct Gate
{
    std::atomic<int> inside { 0 };
    std::atomic<bool> shut { false };
};

Gate& gate()
{
    // Never destroyed: parked workers may still look at it while the process exits.
    static auto* instance = new Gate();
    return *instance;
}

void shutAtExit()
{
    auto& g = gate();
    g.shut = true;

    for (const auto end = std::chrono::steady_clock::now() + exitWait;
         g.inside.load() > 0 && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

[[noreturn]] void parkUntilExit()
{
    for (;;)
        std::this_thread::sleep_for (std::chrono::hours (1));
}
} // namespace

void WorkerExitGate::prepare()
{
#if ! defined(_WIN32)
    // (Windows ends every other thread before a module's exit handlers run.)
    static std::once_flag registered;
    std::call_once (registered, [] { std::atexit (shutAtExit); });
#endif
}

WorkerExitGate::Scope::Scope()
{
    auto& g = gate();
    ++g.inside;

    if (g.shut.load())
    {
        --g.inside;
        parkUntilExit();
    }
}

WorkerExitGate::Scope::~Scope()
{
    --gate().inside;
}
} // namespace kelvor
