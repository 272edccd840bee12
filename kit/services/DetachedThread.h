// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace kelvor
{
/**
    Runs work on a thread nobody joins, and keeps this module's code mapped until that thread
    has fully ended.

    A host unloads the module right after it destroys the last instance, and an exchange that
    was cut short may still be waiting for a resolver or a socket for seconds after that. Such
    a thread must never return into code that is gone, and nobody on the host's side may wait
    for it: so the thread itself holds the module. On Linux a thread-local object of this
    module, whose destructor the C library runs after the thread's function has returned,
    holds it (the loader unloads no module with thread-local destructors still to run), and a
    reference taken before the thread is created covers the moment until that hold starts; on
    Windows the launcher takes a reference on the module before creating the thread, which
    drops it as it exits (`FreeLibraryAndExitThread`).
*/
class DetachedThread
{
public:
    /** Starts `work` on a new thread; false, with nothing started, when no thread can be made. */
    static bool launch (const char* name, std::function<void()> work);

    /** Threads started here that have not yet left this module's code. */
    static int getNumRunning();

    DetachedThread() = delete;
};
} // namespace kelvor
