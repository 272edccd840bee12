/*
 * Runs a loopback HTTP server for tests. The constructor binds a listening socket to a free port,
 * seeds default answers for three paths and starts an accept thread; that thread polls every 50
 * ms, accepts each connection and gives it a worker thread running serve. serve reads one request,
 * records it, looks up the scripted answer for its path, may wait or hang, then replies, resets or
 * drops, and closes. The responses, requests, openSockets and workers are shared under one mutex,
 * and the condition variable wakes any waiting worker when the destructor sets stopping.
 */
#include "MakerServiceStandIn.h"

#if JUCE_WINDOWS
 #ifndef _WIN32_WINNT
  // Sets the minimum Windows version macro only when the build has not set one, before the Winsock
  // headers read it.
  #define _WIN32_WINNT 0x0601
 #endif
 #include <winsock2.h>
 #include <ws2tcpip.h>
#else
 #include <arpa/inet.h>
 #include <netinet/in.h>
 #include <poll.h>
 #include <sys/socket.h>
 #include <unistd.h>
#endif

#include <algorithm>
#include <chrono>

namespace test
{
namespace
{
// The few calls whose names differ between POSIX sockets and Winsock.
#if JUCE_WINDOWS
using NativeSocket = SOCKET;
using AddressLength = int;
constexpr int noSignal = 0;
constexpr int shutBoth = SD_BOTH;

// Waits up to timeoutMs for the socket to be readable, or for the listener to have a connection
// pending; returns the number of ready sockets, 0 on timeout and a negative value on error.
int pollOne (std::intptr_t socket, int timeoutMs)
{
    WSAPOLLFD waiting { (SOCKET) socket, POLLRDNORM, 0 };
    return WSAPoll (&waiting, 1, timeoutMs);
}

void closeSocket (std::intptr_t socket) { ::closesocket ((SOCKET) socket); }

// Winsock must be started before any socket call; the constructor keeps one static instance, so
// startup happens once per process.
struct SocketLibrary
{
    SocketLibrary() { WSADATA data; WSAStartup (MAKEWORD (2, 2), &data); }
    ~SocketLibrary() { WSACleanup(); }
};
#else
using NativeSocket = int;
using AddressLength = socklen_t;
// MSG_NOSIGNAL makes a send on a closed connection return an error instead of raising SIGPIPE,
// which would end the test process.
constexpr int noSignal = MSG_NOSIGNAL;
constexpr int shutBoth = SHUT_RDWR;

int pollOne (std::intptr_t socket, int timeoutMs)
{
    pollfd waiting { (int) socket, POLLIN, 0 };
    return ::poll (&waiting, 1, timeoutMs);
}

void closeSocket (std::intptr_t socket) { ::close ((int) socket); }

struct SocketLibrary
{
};
#endif

// Reason phrase for the status line; any other status gets the generic word, e.g. 418 gives
// "HTTP/1.1 418 Status".
juce::String statusText (int status)
{
    switch (status)
    {
        case 200: return "OK";
        case 204: return "No Content";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default:  return "Status";
    }
}

// Loops because send may take only part of the buffer; it stops quietly at the first error or
// closed connection, so a client that went away just receives less.
void sendAll (std::intptr_t socket, const juce::MemoryBlock& data)
{
    size_t sent = 0;

    while (sent < data.getSize())
    {
        auto n = ::send ((NativeSocket) socket, static_cast<const char*> (data.getData()) + sent,
                         (int) (data.getSize() - sent), noSignal);

        if (n <= 0)
            return;

        sent += (size_t) n;
    }
}
// Lingering for no time makes close() send a reset instead of an orderly end.
void resetOnClose (std::intptr_t socket)
{
    linger immediate {};
    immediate.l_onoff = 1;
    immediate.l_linger = 0;
    ::setsockopt ((NativeSocket) socket, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*> (&immediate), sizeof (immediate));
}
} // namespace

MakerServiceStandIn::MakerServiceStandIn (const juce::String& loopbackAddress)
    : address (loopbackAddress)
{
    // Only ever the loopback range: no test may reach another machine.
    jassert (address.startsWith ("127."));

    static SocketLibrary library;

    const auto created = ::socket (AF_INET, SOCK_STREAM, 0);
    // Kept as intptr_t so one type fits both platforms; a failed socket call leaves the listener
    // at -1.
    listener = created == (NativeSocket) -1 ? -1 : (SocketHandle) created;
    // SO_REUSEADDR lets a new listener bind while connections from earlier tests still linger in
    // TIME_WAIT.
    int yes = 1;
    ::setsockopt ((NativeSocket) listener, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*> (&yes), sizeof (yes));

    sockaddr_in socketAddress {};
    socketAddress.sin_family = AF_INET;
    ::inet_pton (AF_INET, address.toRawUTF8(), &socketAddress.sin_addr);
    // Port 0 asks the system for any free port, which getsockname reads back below, so tests
    // running side by side do not collide; if bind or listen fails, port stays 0.
    socketAddress.sin_port = 0;

    if (::bind ((NativeSocket) listener, reinterpret_cast<sockaddr*> (&socketAddress), sizeof (socketAddress)) == 0
        && ::listen ((NativeSocket) listener, 64) == 0)
    {
        AddressLength length = sizeof (socketAddress);
        ::getsockname ((NativeSocket) listener, reinterpret_cast<sockaddr*> (&socketAddress), &length);
        port = ntohs (socketAddress.sin_port);
    }

    // Default answers, each with status 200 and a JSON body, so a test scripts only the paths that
    // must differ; setResponse replaces them.
    Response feed;
    feed.body = R"({"latest_version": "1.3.4", "download_url": "https://kelvor.example/tarnel/download/", "release_notes_url": "https://kelvor.example/tarnel/notes/"})";
    responses[feedPath] = feed;

    Response heartbeat;
    heartbeat.body = R"({"ok": true})";
    responses[heartbeatPath] = heartbeat;

    Response support;
    support.body = R"({"ok": true, "requestId": "stand-in-1", "message": "Thanks"})";
    responses[supportPath] = support;

    // Started last, after the listener and the default answers are ready.
    acceptThread = std::thread ([this] { acceptLoop(); });
}

MakerServiceStandIn::~MakerServiceStandIn()
{
    {
        // Held while stopping is set and the sockets are shut down, so the accept loop, which
        // rechecks stopping under this lock, cannot add a socket that escapes the shutdown.
        std::lock_guard<std::mutex> guard (lock);
        stopping = true;

        // Shutting down rather than closing wakes any worker blocked in send and makes its recv
        // return 0, while each worker still closes its own descriptor.
        for (auto socket : openSockets)
            ::shutdown ((NativeSocket) socket, shutBoth);
    }

    // Wakes workers waiting out a delay, a hang or a trickle pause, so they see stopping at once
    // instead of after up to a day.
    changed.notify_all();
    // The accept thread is joined before the workers, so no worker is added to the list while it
    // is iterated.
    acceptThread.join();

    for (auto& worker : workers)
        worker.thread.join();

    // Closed only after the accept thread that polls it has ended.
    closeSocket (listener);
}

juce::String MakerServiceStandIn::getBaseUrl() const
{
    return "http://" + address + ":" + juce::String (port);
}

void MakerServiceStandIn::setResponse (const juce::String& path, const Response& response)
{
    std::lock_guard<std::mutex> guard (lock);
    responses[path] = response;
}

MakerServiceStandIn::Response MakerServiceStandIn::getResponseFor (const juce::String& path) const
{
    std::lock_guard<std::mutex> guard (lock);
    auto found = responses.find (path);

    if (found != responses.end())
        return found->second;

    // An unscripted path gets a 404 with a JSON error body.
    Response missing;
    missing.status = 404;
    missing.body = R"({"error": "not found"})";
    return missing;
}

std::vector<MakerServiceStandIn::Request> MakerServiceStandIn::getRequests() const
{
    std::lock_guard<std::mutex> guard (lock);
    return requests;
}

// Compares with the query cut off, so "/api/x?a=1" counts for "/api/x"; it filters a copy taken
// under the lock.
std::vector<MakerServiceStandIn::Request> MakerServiceStandIn::getRequests (const juce::String& path) const
{
    std::vector<Request> result;

    for (auto& request : getRequests())
        if (request.path.upToFirstOccurrenceOf ("?", false, false) == path)
            result.push_back (request);

    return result;
}

void MakerServiceStandIn::clearRequests()
{
    std::lock_guard<std::mutex> guard (lock);
    requests.clear();
}

bool MakerServiceStandIn::waitForRequests (const juce::String& path, size_t count, int timeoutMs) const
{
    // For example, timeoutMs 1000 at counter 5000 gives up once the counter passes 6000; reaching
    // the count first returns true, even on the last check.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (getRequests (path).size() < count)
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::Thread::sleep (5);
    }

    return true;
}

void MakerServiceStandIn::acceptLoop()
{
    while (! stopping)
    {
        // The 50 ms timeout lets the loop notice stopping at least that often; a timeout or an
        // error just polls again.
        if (pollOne (listener, 50) <= 0)
            continue;

        const auto accepted = ::accept ((NativeSocket) listener, nullptr, nullptr);

        if (accepted == (NativeSocket) -1)
            continue;

        const auto socket = (SocketHandle) accepted;
        // Counted before serve checks refusing, so refused, dropped and hanging connections all
        // count.
        ++connections;
        std::lock_guard<std::mutex> guard (lock);

        // Stopping was set after the poll; the destructor has already shut down the sockets it
        // knew of, so this one is closed here and the loop ends.
        if (stopping)
        {
            closeSocket (socket);
            break;
        }

        openSockets.push_back (socket);

        // Threads that have served their connection are joined, so a long run of requests
        // does not pile them up.
        for (auto w = workers.begin(); w != workers.end();)
        {
            if (w->done)
            {
                // done is set only after serve has returned, so this join waits at most for the
                // thread's final return.
                w->thread.join();
                w = workers.erase (w);
            }
            else
            {
                ++w;
            }
        }

        // std::list keeps each Worker at a fixed address, so the reference the thread captures
        // stays valid while other entries are erased.
        auto& worker = workers.emplace_back();
        worker.thread = std::thread ([this, socket, &worker] { serve (socket); worker.done = true; });
    }
}

// Waits the given time or until the destructor signals, and returns false when stopping, so a
// trickling reply stops at once.
bool MakerServiceStandIn::pause (int milliseconds)
{
    std::unique_lock<std::mutex> guard (lock);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
    changed.wait_until (guard, until, [this] { return stopping.load(); });
    return ! stopping;
}

void MakerServiceStandIn::sendReply (SocketHandle socket, const Response& response)
{
    juce::MemoryBlock out;
    const auto body = response.body.toStdString();
    juce::String head;
    // Content-Length counts UTF-8 bytes, so a body of "é" is sent with length 2; "Connection:
    // close" matches serving one request per connection.
    head << "HTTP/1.1 " << response.status << " " << statusText (response.status) << "\r\n"
         << "Content-Type: " << response.contentType << "\r\n"
         << "Content-Length: " << (int) body.size() << "\r\n"
         << "Connection: close\r\n\r\n";
    out.append (head.toRawUTF8(), head.getNumBytesAsUTF8());
    out.append (body.data(), body.size());

    // Zero or a negative trickleBytes sends the whole reply in one go.
    if (response.trickleBytes <= 0)
    {
        sendAll (socket, out);
        return;
    }

    // For example, a 250-byte reply with trickleBytes 100 goes out as 100, 100 and 50 bytes, each
    // after trickleDelayMs.
    for (size_t sent = 0; sent < out.getSize(); sent += (size_t) response.trickleBytes)
    {
        if (! pause (response.trickleDelayMs))
            return;

        const auto piece = std::min ((size_t) response.trickleBytes, out.getSize() - sent);
        sendAll (socket, juce::MemoryBlock (static_cast<const char*> (out.getData()) + sent, piece));
    }
}

void MakerServiceStandIn::serve (SocketHandle socket)
{
    // Checked before any read, so the client sees a reset without a reply even if it has already
    // sent its request.
    if (refusing)
    {
        resetOnClose (socket);
        std::lock_guard<std::mutex> guard (lock);
        closeSocket (socket);
        openSockets.erase (std::remove (openSockets.begin(), openSockets.end(), socket), openSockets.end());
        return;
    }

    // Reads one request (header block, then Content-Length bytes of body).
    juce::MemoryBlock received;
    Request request;
    bool complete = false;
    bool reset = false;
    char buffer[4096];

    while (! stopping && ! complete)
    {
        // Polling first keeps recv from blocking, so the loop can notice stopping every 50 ms.
        if (pollOne (socket, 50) <= 0)
            continue;

        const auto n = ::recv ((NativeSocket) socket, buffer, (int) sizeof (buffer), 0);

        // 0 means the client closed and a negative value an error; the request stays incomplete
        // and is neither recorded nor answered.
        if (n <= 0)
            break;

        received.append (buffer, (size_t) n);
        // The whole buffer is parsed again after each read, so a header block split across reads
        // is still found.
        const auto text = received.toString();
        const int headerEnd = text.indexOf ("\r\n\r\n");

        if (headerEnd < 0)
            continue;

        const auto head = text.substring (0, headerEnd);
        auto lines = juce::StringArray::fromLines (head);
        auto requestLine = juce::StringArray::fromTokens (lines[0], " ", {});
        request.method = requestLine[0];
        request.path = requestLine[1];
        // rawHeaders keeps the lines after the request line as received, with the last line break
        // put back.
        request.rawHeaders = head.fromFirstOccurrenceOf ("\r\n", false, false) + "\r\n";
        request.headers.clear();

        // Names are lower-cased so lookups such as "content-length" match whatever case the client
        // sent; a repeated header keeps its last value.
        for (int i = 1; i < lines.size(); ++i)
            request.headers.set (lines[i].upToFirstOccurrenceOf (":", false, false).trim().toLowerCase(),
                                 lines[i].fromFirstOccurrenceOf (":", false, false).trim());

        // Sends 100 Continue only while no body byte has arrived yet; 25 is the byte length of
        // that status line and its blank line.
        if (request.headers["expect"].equalsIgnoreCase ("100-continue") && received.getSize() == (size_t) headerEnd + 4)
            sendAll (socket, juce::MemoryBlock ("HTTP/1.1 100 Continue\r\n\r\n", 25));

        // A missing Content-Length reads as 0, so a request made only of headers completes at
        // once.
        const auto bodyLength = (size_t) request.headers["content-length"].getLargeIntValue();
        // For example, a 120-byte header block puts the body at byte 124, after the blank line;
        // bytes past the body length are ignored.
        const auto bodyStart = (size_t) head.getNumBytesAsUTF8() + 4;

        if (received.getSize() >= bodyStart + bodyLength)
        {
            request.body = juce::String::fromUTF8 (static_cast<const char*> (received.getData()) + bodyStart, (int) bodyLength);
            complete = true;
        }
    }

    if (complete)
    {
        {
            std::lock_guard<std::mutex> guard (lock);
            requests.push_back (request);
        }

        // The scripted answer is looked up with the query cut off, as for recorded requests.
        const auto response = getResponseFor (request.path.upToFirstOccurrenceOf ("?", false, false));

        if (response.hang || response.delayMs > 0)
        {
            std::unique_lock<std::mutex> guard (lock);
            // A hang waits a full day; only stopping ends it early.
            auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (response.hang ? 24 * 3600 * 1000 : response.delayMs);
            changed.wait_until (guard, until, [this] { return stopping.load(); });
        }

        // A reset takes precedence over a drop and over the reply; a drop sends nothing and closes
        // the connection orderly.
        if (response.resetConnection)
        {
            resetOnClose (socket);
            reset = true;
        }
        else if (! stopping && ! response.dropConnection)
        {
            sendReply (socket, response);
        }
    }

    // Closing under the lock keeps the destructor's shutdown loop from acting on a descriptor that
    // has already been closed and possibly reused.
    std::lock_guard<std::mutex> guard (lock);

    // An orderly shutdown first would send a FIN and spoil the reset.
    if (! reset)
        ::shutdown ((NativeSocket) socket, shutBoth);

    closeSocket (socket);
    openSockets.erase (std::remove (openSockets.begin(), openSockets.end(), socket), openSockets.end());
}
} // namespace test
