#pragma once
// The update server's front door. It accepts every connection itself and takes each request
// whole (head and body) on one thread, without a worker per connection, so clients that are
// slow or send nothing hold no worker of the HTTP server; only a complete request is passed on to
// the HTTP server behind it (listening on a loopback port of its own), and the answer relayed
// back as it comes.
//
//   - a request must have arrived whole within requestTimeMs of its connection, else the
//     connection is closed (408 when some of it came);
//   - one client address holds at most perAddress connections at once: a connection beyond
//     that is answered 503 and closed at once;
//   - a head longer than maxHeadBytes (431) or a body longer than maxBodyBytes (413) is refused.
//
// run() serves until stop() is called from another thread (or a signal handler's thread).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

struct GateSettings {
    int requestTimeMs = 10000;
    int perAddress = 16;
    size_t maxHeadBytes = 16 * 1024;
    size_t maxBodyBytes = 64 * 1024;
};

class ConnectionGate {
public:
    // listening: a bound socket, listening; backendPort: the HTTP server's port on 127.0.0.1.
    // The gate owns the socket from now on.
    ConnectionGate(int listening, uint16_t backendPort, const GateSettings &settings);
    ~ConnectionGate();
    ConnectionGate(const ConnectionGate &) = delete;
    ConnectionGate &operator=(const ConnectionGate &) = delete;

    void run();
    void stop() { m_stop = true; }
    // The client (ADDRESS:PORT) whose request reaches the HTTP server on a connection from
    // localPort; empty when none does. Any thread.
    std::string clientOf(int localPort) const;

private:
    void relayStarted(int localPort, const std::string &client);
    void relayEnded(int localPort);

    mutable std::mutex m_clientsMutex;
    std::map<int, std::string> m_clients;
    int m_listening;
    uint16_t m_backendPort;
    GateSettings m_settings;
    std::atomic<bool> m_stop{false};
};

// A listening TCP socket on host (a dotted IPv4 address) and port (0: any free one); -1 when it
// cannot be made. *boundPort receives the port.
int listenOn(const char *host, int port, int *boundPort);
