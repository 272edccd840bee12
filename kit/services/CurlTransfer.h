// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <mutex>
#include <string>

namespace kelvor
{
/**
    One HTTP exchange through libcurl (Linux), made so that nobody ever waits for it.

    The framework's own curl stream cannot be left alone: cancelling it removes the handle from
    its multi stack on the cancelling thread, which joins a resolver thread still waiting for
    DNS, under a lock every other stream of the process shares. Here the exchange runs on its
    own thread and everything it does there stays there: `cancel` only wakes it, removing the
    handle never joins the resolver (a resolver still waiting finishes on its own), and libcurl
    stays loaded for that resolver's sake.

    A process that exits while exchanges run: the exiting thread tears down the TLS library
    right after this module's exit handler, so that handler shuts a gate that every exchange
    holds while it runs libcurl code (not while it only waits on its sockets) and waits until
    none is inside; an exchange that finds the gate shut never touches libcurl again, and one
    that leaves it frees the TLS library's state of its thread first, inside, so that no
    thread-exit destructor of that library runs while the exit tears it down. A libcurl too
    old to leave a resolver behind (before 7.87) keeps the handles of an exchange cut short
    rather than wait for that resolver.
*/
class CurlTransfer
{
public:
    struct Request
    {
        std::string url;
        bool post = false;
        std::string body;
        std::string headers; // "Name: value" lines, each ended by CR LF
        long connectTimeoutMs = 10000;
        long maxRedirects = 5;
        size_t maxBodyBytes = 1024 * 1024;
    };

    struct Outcome
    {
        long statusCode = 0; // 0: no status line arrived
        std::string body;
        bool complete = false;   // the whole reply arrived, within maxBodyBytes
        std::string redirectUrl; // a 3xx reply's Location, resolved; only when not following
    };

    CurlTransfer() = default;
    ~CurlTransfer();

    /** Runs the exchange on the calling thread until it ends or is cancelled. */
    Outcome perform (const Request& request);

    /** Makes `perform` give up as soon as it can. Never blocks; safe from any thread. */
    void cancel();

private:
    std::mutex wakeLock;   // held only around a wake-up, never while waiting
    void* multi = nullptr; // CURLM*, set while `perform` polls
    std::atomic<bool> cancelled { false };

    CurlTransfer (const CurlTransfer&) = delete;
    CurlTransfer& operator= (const CurlTransfer&) = delete;
};
} // namespace kelvor
