// SPDX-License-Identifier: GPL-3.0-or-later
#include "DetachedThread.h"

#include <atomic>
#include <memory>
#include <string>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <pthread.h>
#endif

namespace kelvor
{
namespace
{
// Small stacks: these threads only run the network library and copy its bytes.
constexpr size_t stackBytes = 512 * 1024;

std::atomic<int> running { 0 };

struct Launch
{
    std::string name;
    std::function<void()> work;
#if defined(_WIN32)
    HMODULE module = nullptr;
#else
    void* module = nullptr; // taken before the thread exists, until its own hold has started
#endif
};

#if defined(_WIN32)
DWORD WINAPI threadMain (LPVOID argument)
{
    const auto module = static_cast<Launch*> (argument)->module;

    {
        std::unique_ptr<Launch> launch (static_cast<Launch*> (argument));
        launch->work();
    }

    --running;
    FreeLibraryAndExitThread (module, 0);
    return 0;
}
#else
/** Its destructor runs from the C library after the thread's function has returned; until
    then the loader keeps this module mapped. */
struct ModuleHold
{
    ~ModuleHold() { --running; }
    void take() const noexcept {}
};

void* threadMain (void* argument)
{
    thread_local const ModuleHold hold;
    hold.take();

    std::unique_ptr<Launch> launch (static_cast<Launch*> (argument));

    // The thread's own hold is in place: the one its launcher took can go.
    if (launch->module != nullptr)
        dlclose (std::exchange (launch->module, nullptr));

    pthread_setname_np (pthread_self(), launch->name.substr (0, 15).c_str());
    launch->work();
    return nullptr;
}
#endif
} // namespace

bool DetachedThread::launch (const char* name, std::function<void()> work)
{
    auto launch = std::make_unique<Launch>();
    launch->name = name;
    launch->work = std::move (work);

#if defined(_WIN32)
    if (! GetModuleHandleExW (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR> (&threadMain),
                              &launch->module))
        return false;

    const auto module = launch->module;
    ++running;
    const auto handle =
        CreateThread (nullptr, stackBytes, threadMain, launch.get(), STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);

    if (handle == nullptr)
    {
        --running;
        FreeLibrary (module);
        return false;
    }

    CloseHandle (handle);
#else
    pthread_attr_t attributes;

    if (pthread_attr_init (&attributes) != 0)
        return false;

    pthread_attr_setdetachstate (&attributes, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize (&attributes, stackBytes);

    // Pinned before the thread exists, as on Windows: a host may unload the module between
    // the thread's creation and its first statement.
    if (Dl_info info {}; dladdr (reinterpret_cast<void*> (&threadMain), &info) != 0 && info.dli_fname != nullptr)
        launch->module = dlopen (info.dli_fname, RTLD_NOW | RTLD_NOLOAD);

    ++running;
    pthread_t thread;
    const auto created = pthread_create (&thread, &attributes, threadMain, launch.get());
    pthread_attr_destroy (&attributes);

    if (created != 0)
    {
        --running;

        if (launch->module != nullptr)
            dlclose (launch->module);

        return false;
    }
#endif

    launch.release();
    return true;
}

int DetachedThread::getNumRunning()
{
    return running.load();
}
} // namespace kelvor
