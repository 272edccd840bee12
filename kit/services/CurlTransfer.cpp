// SPDX-License-Identifier: GPL-3.0-or-later
#include "CurlTransfer.h"
#include "LoadedLibrary.h"

// The older protocol options are the fallback for a libcurl before 7.85.
#define CURL_DISABLE_DEPRECATION 1
#include <curl/curl.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <thread>

namespace kelvor
{
namespace
{
/** Exchanges hold it while they run libcurl code; the process's exit shuts it. */
struct ExitGate
{
    std::atomic<int> inside { 0 };
    std::atomic<bool> shut { false };
    std::mutex transfersLock;
    std::set<CurlTransfer*> transfers; // to wake the ones polling when the gate shuts

    bool enter()
    {
        ++inside;

        if (! shut.load())
            return true;

        --inside;
        return false;
    }

    void leave() { --inside; }
};

ExitGate& gate()
{
    // Never destroyed: exchanges may still look at it while the process exits.
    static auto* instance = new ExitGate();
    return *instance;
}

/** Once the gate is shut the process is ending: this thread waits for that, touching nothing. */
[[noreturn]] void parkUntilExit()
{
    for (;;)
        std::this_thread::sleep_for (std::chrono::hours (1));
}

/** A function of the TLS library libcurl brought in, or null. The module may be loaded with its
    libraries kept out of the process's global scope, so the library is found among those
    loaded rather than by a global lookup. */
void* findTlsFunction (const char* name)
{
    static void* const library = openLoadedLibrary ("/libcrypto.so");

    return library != nullptr ? dlsym (library, name) : nullptr;
}

// The TLS library tears itself down from an exit handler it registers when it first starts. A
// process that exits as an exchange starts its first (a scanner, a host quitting) would run
// that handler at once, under the exchange still starting it, which then uses freed locks. The
// library is asked to leave its state to the ending process instead; a host that started it
// first keeps its own choice, and the exit gate keeps exchanges out of that teardown.
void startTlsWithoutExitTeardown()
{
    using Init = int (*) (uint64_t, const void*);
    constexpr uint64_t noExitHandler = 0x00080000; // OPENSSL_INIT_NO_ATEXIT

    if (const auto init = reinterpret_cast<Init> (findTlsFunction ("OPENSSL_init_crypto")))
        init (noExitHandler, nullptr);
}

void shutGateAtExit();

void prepareProcess()
{
    static std::once_flag once;

    std::call_once (once,
                    []
                    {
                        startTlsWithoutExitTeardown();

                        // Should the TLS library have registered its exit handler all the same, starting it
                        // here first puts ours after it, so ours runs before the teardown.
                        curl_global_init (CURL_GLOBAL_DEFAULT);
                        std::atexit (shutGateAtExit);

                        // A resolver thread that outlives its exchange runs libcurl's code: libcurl must stay
                        // loaded even once this module is gone.
                        Dl_info info {};

                        if (dladdr (reinterpret_cast<void*> (&curl_easy_init), &info) != 0 && info.dli_fname != nullptr)
                            dlopen (info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
                    });
}

struct BodySink
{
    CurlTransfer::Outcome& outcome;
    size_t limit;
};

size_t appendBody (char* data, size_t size, size_t count, void* context)
{
    auto& sink = *static_cast<BodySink*> (context);
    const auto bytes = size * count;

    if (sink.outcome.body.size() + bytes > sink.limit)
        return 0; // ends the exchange: a reply this long is no reply of the maker's

    sink.outcome.body.append (data, bytes);
    return bytes;
}

int keepSending (void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<std::atomic<bool>*> (context)->load() ? 1 : 0;
}

curl_slist* toHeaderList (const std::string& headers)
{
    curl_slist* list = curl_slist_append (nullptr, "Expect:"); // no 100-continue round trip

    for (size_t start = 0; start < headers.size();)
    {
        auto end = headers.find ('\n', start);

        if (end == std::string::npos)
            end = headers.size();

        auto line = headers.substr (start, end - start);

        if (! line.empty() && line.back() == '\r')
            line.pop_back();

        if (! line.empty())
            list = curl_slist_append (list, line.c_str());

        start = end + 1;
    }

    return list;
}

void shutGateAtExit()
{
    auto& exitGate = gate();
    exitGate.shut = true;

    {
        const std::lock_guard<std::mutex> lock (exitGate.transfersLock);

        for (auto* transfer : exitGate.transfers)
            transfer->cancel();
    }

    // Bounded by one step of libcurl's work: a step never waits for the network.
    while (exitGate.inside.load() > 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

// The TLS library keeps state per thread and frees it from a thread-exit destructor, which the
// process's exit may run into while it tears that library down. Freed here instead, inside the
// exit gate, so an exchange thread ends with nothing of it left to free.
void stopTlsForThisThread()
{
    using Stop = void (*)();
    static const auto stop = reinterpret_cast<Stop> (findTlsFunction ("OPENSSL_thread_stop"));

    if (stop != nullptr)
        stop();
}

// Only http and https, through whichever option this libcurl knows; false if it knows neither.
bool limitProtocols (CURL* easy)
{
    if (curl_easy_setopt (easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK)
        return curl_easy_setopt (easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;

    const long web = CURLPROTO_HTTP | CURLPROTO_HTTPS;
    return curl_easy_setopt (easy, CURLOPT_PROTOCOLS, web) == CURLE_OK
           && curl_easy_setopt (easy, CURLOPT_REDIR_PROTOCOLS, web) == CURLE_OK;
}

/** False when the exchange must not run. `quickExit` tells whether removing the handle leaves
    a resolver still waiting to end on its own (libcurl 7.87 on) instead of joining it. */
bool configure (CURL* easy, const CurlTransfer::Request& request, curl_slist* headerList, BodySink& sink,
                std::atomic<bool>& cancelled, bool& quickExit)
{
    const auto timeoutSeconds = std::max (1L, request.connectTimeoutMs / 1000);

    if (curl_easy_setopt (easy, CURLOPT_URL, request.url.c_str()) != CURLE_OK || ! limitProtocols (easy))
        return false;

    curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L);
    quickExit = curl_easy_setopt (easy, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK;
    curl_easy_setopt (easy, CURLOPT_FOLLOWLOCATION, request.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt (easy, CURLOPT_MAXREDIRS, request.maxRedirects);
    curl_easy_setopt (easy, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    // A reply slower than 100 bytes a second for that long is given up, as a stalled one is.
    curl_easy_setopt (easy, CURLOPT_LOW_SPEED_LIMIT, 100L);
    curl_easy_setopt (easy, CURLOPT_LOW_SPEED_TIME, timeoutSeconds);
    curl_easy_setopt (easy, CURLOPT_HTTPHEADER, headerList);
    curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt (easy, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt (easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt (easy, CURLOPT_XFERINFOFUNCTION, keepSending);
    curl_easy_setopt (easy, CURLOPT_XFERINFODATA, &cancelled);

    if (request.post)
        return curl_easy_setopt (easy, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) request.body.size()) == CURLE_OK
               && curl_easy_setopt (easy, CURLOPT_COPYPOSTFIELDS, request.body.c_str()) == CURLE_OK;

    return true;
}

// Drives the exchange until it ends or is cancelled; called and left inside the exit gate.
CURLcode runUntilDone (CURLM* multiHandle, ExitGate& exitGate, const std::atomic<bool>& cancelled)
{
    CURLcode result = CURLE_AGAIN;

    while (! cancelled.load())
    {
        int stillRunning = 0;

        if (curl_multi_perform (multiHandle, &stillRunning) != CURLM_OK)
            break;

        int queued = 0;

        while (auto* message = curl_multi_info_read (multiHandle, &queued))
            if (message->msg == CURLMSG_DONE)
                result = message->data.result;

        if (stillRunning == 0)
            break;

        // Waiting on the sockets holds no gate: the exit handler need not wait for the network.
        exitGate.leave();
        curl_multi_poll (multiHandle, nullptr, 0, 1000, nullptr);

        if (! exitGate.enter())
            parkUntilExit();
    }

    return result;
}
} // namespace

CurlTransfer::~CurlTransfer()
{
    cancel();
}

void CurlTransfer::cancel()
{
    cancelled = true;
    const std::lock_guard<std::mutex> lock (wakeLock);

    if (multi != nullptr)
        curl_multi_wakeup (static_cast<CURLM*> (multi));
}

CurlTransfer::Outcome CurlTransfer::perform (const Request& request)
{
    Outcome outcome;
    prepareProcess();

    auto& exitGate = gate();

    if (! exitGate.enter())
        parkUntilExit();

    CURL* easy = curl_easy_init();
    CURLM* multiHandle = curl_multi_init();

    if (easy == nullptr || multiHandle == nullptr)
    {
        if (easy != nullptr)
            curl_easy_cleanup (easy);

        if (multiHandle != nullptr)
            curl_multi_cleanup (multiHandle);

        exitGate.leave();
        return outcome;
    }

    BodySink sink { outcome, request.maxBodyBytes };
    auto* headerList = toHeaderList (request.headers);
    bool quickExit = false;

    if (! configure (easy, request, headerList, sink, cancelled, quickExit))
    {
        curl_easy_cleanup (easy);
        curl_multi_cleanup (multiHandle);
        curl_slist_free_all (headerList);
        stopTlsForThisThread();
        exitGate.leave();
        return outcome;
    }

    curl_multi_add_handle (multiHandle, easy);

    {
        const std::lock_guard<std::mutex> lock (wakeLock);
        multi = multiHandle;
    }

    {
        const std::lock_guard<std::mutex> lock (exitGate.transfersLock);
        exitGate.transfers.insert (this);
    }

    const auto result = runUntilDone (multiHandle, exitGate, cancelled);

    curl_easy_getinfo (easy, CURLINFO_RESPONSE_CODE, &outcome.statusCode);

    if (const char* redirect = nullptr;
        curl_easy_getinfo (easy, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK && redirect != nullptr)
        outcome.redirectUrl = redirect;

    outcome.complete = result == CURLE_OK && ! cancelled.load();

    {
        const std::lock_guard<std::mutex> lock (exitGate.transfersLock);
        exitGate.transfers.erase (this);
    }

    {
        const std::lock_guard<std::mutex> lock (wakeLock);
        multi = nullptr;
    }

    // A libcurl without quick exit joins a resolver still waiting for DNS when the handle goes,
    // inside the gate, where the process's exit would wait for it: an exchange cut short there
    // leaves its handles to the resolver (a rare, small leak) rather than wait.
    if (quickExit || ! (cancelled.load() || exitGate.shut.load()))
    {
        curl_multi_remove_handle (multiHandle, easy);
        curl_easy_cleanup (easy);
        curl_multi_cleanup (multiHandle);
        curl_slist_free_all (headerList);
    }

    stopTlsForThisThread();
    exitGate.leave();

    // The process is ending: this thread stays where it is rather than end alongside it.
    if (exitGate.shut.load())
        parkUntilExit();

    return outcome;
}
} // namespace kelvor
