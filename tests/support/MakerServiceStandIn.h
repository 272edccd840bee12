#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace test
{
/**
    A small real HTTP/1.1 server on 127.0.0.1 that stands in for the maker's web service.

    It answers the update feed, the heartbeat and the support endpoint, records every request,
    and can be told per path to answer with another status or body, after a delay, never
    (hang), or by dropping the connection. Each connection gets its own thread; the destructor
    stops and joins them all, releasing any hanging answer.
*/
class MakerServiceStandIn
{
public:
    struct Request
    {
        juce::String method, path, body;
        juce::StringPairArray headers; // names in lower case
        juce::String rawHeaders;       // the header lines exactly as received
    };

    struct Response
    {
        int status = 200;
        juce::String body;
        juce::String contentType = "application/json";
        int delayMs = 0;
        bool hang = false;
        bool dropConnection = false;

        // Faults of a misbehaving service or network:
        bool resetConnection = false; // the request is read, then the connection is reset (RST)
        int trickleBytes = 0;         // the reply goes out this many bytes at a time...
        int trickleDelayMs = 0;       // ...with this pause before each piece
    };

    /** Listens at once on a free port of a loopback address (127.0.0.1 unless told). */
    explicit MakerServiceStandIn (const juce::String& loopbackAddress = "127.0.0.1");
    ~MakerServiceStandIn();

    /** "http://<address>:<port>" */
    juce::String getBaseUrl() const;
    int getPort() const noexcept { return port; }

    /** Scripts the answer for one path (the query is ignored). */
    void setResponse (const juce::String& path, const Response& response);

    std::vector<Request> getRequests() const;
    std::vector<Request> getRequests (const juce::String& path) const;
    void clearRequests();

    /** While refusing, every connection is reset as soon as it is accepted, before a request
        is read, as a server that is going down does. */
    void setRefusing (bool shouldRefuse) { refusing = shouldRefuse; }

    /** Waits until at least this many requests for the path have arrived. */
    bool waitForRequests (const juce::String& path, size_t count, int timeoutMs) const;

    /** Connections that were accepted (including dropped and hanging ones). */
    int getConnectionCount() const noexcept { return connections.load(); }

    static constexpr const char* feedPath = "/api/updates/tarnel.json";
    static constexpr const char* heartbeatPath = "/api/telemetry/heartbeat";
    static constexpr const char* supportPath = "/api/plugin-support";

private:
    // A POSIX descriptor or a Winsock SOCKET; -1 when there is none.
    using SocketHandle = std::intptr_t;

    void acceptLoop();
    void serve (SocketHandle socket);
    Response getResponseFor (const juce::String& path) const;
    void sendReply (SocketHandle socket, const Response& response);
    bool pause (int milliseconds);

    juce::String address;
    SocketHandle listener = -1;
    int port = 0;
    std::atomic<bool> stopping { false };
    std::atomic<bool> refusing { false };
    std::atomic<int> connections { 0 };

    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::map<juce::String, Response> responses;
    std::vector<Request> requests;
    std::vector<SocketHandle> openSockets;
    struct Worker
    {
        std::thread thread;
        std::atomic<bool> done { false };
    };

    std::list<Worker> workers;
    std::thread acceptThread;
};
} // namespace test
