// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/LoadedLibrary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <thread>

namespace
{
TEST (LoadedLibrary, FindsALoadedLibraryAndNeverLoadsOne)
{
    void* curl = kelvor::openLoadedLibrary ("/libcurl.so");
    ASSERT_NE (curl, nullptr) << "the kit links libcurl, so it is loaded";
    EXPECT_NE (dlsym (curl, "curl_easy_init"), nullptr);
    dlclose (curl);

    EXPECT_EQ (kelvor::openLoadedLibrary ("/libthread_db.so"), nullptr);
    EXPECT_EQ (kelvor::openLoadedLibrary ("/no-such-library.so"), nullptr);
}

// A host loads plug-ins and their libraries on its own threads while an exchange looks for the
// TLS library. The search ran into such a load and both threads waited on each other for good.
// The race runs in a child process, which is killed if it has not finished in time.
TEST (LoadedLibrary, SearchesWhileAnotherThreadLoadsLibraries)
{
    if (std::getenv ("TARNEL_UNDER_QEMU") != nullptr)
        GTEST_SKIP() << "qemu's user mode can hang a child forked from a process with threads";

    const auto child = fork();
    ASSERT_NE (child, -1);

    if (child == 0)
    {
        std::atomic<bool> searching { true };

        std::thread loader (
            [&searching]
            {
                // A library of glibc's that nothing here links, so each round maps it anew.
                while (searching.load())
                    if (void* library = dlopen ("libthread_db.so.1", RTLD_LAZY | RTLD_LOCAL))
                        dlclose (library);
            });

        for (int round = 0; round < 3000; ++round)
            if (void* curl = kelvor::openLoadedLibrary ("/libcurl.so"))
                dlclose (curl);

        searching = false;
        loader.join();
        _exit (0);
    }

    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);

    while (waitpid (child, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            kill (child, SIGKILL);
            waitpid (child, &status, 0);
            FAIL() << "the search and a library load waited on each other";
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
}
} // namespace
