#pragma once
// The simulator's sockets: IPv4, non-blocking, for the event loop (nothing here waits). The
// simulator keeps its own, apart from the product's socket layer: the two share only the wire
// format (the protocol library).
#include <cstddef>
#include <cstdint>
#include <string>

namespace sim {

// An IPv4 address and port, both in host order (127.0.0.1 is 0x7f000001).
struct Endpoint {
    uint32_t address = 0;
    uint16_t port = 0;

    std::string addressText() const;   // "a.b.c.d"
    std::string toString() const;      // "a.b.c.d:port"
    bool operator==(const Endpoint &o) const { return address == o.address && port == o.port; }
    bool operator!=(const Endpoint &o) const { return !(*this == o); }
};

// Owns one socket descriptor; move-only.
class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket() { close(); }
    Socket(Socket &&other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Socket &operator=(Socket &&other) noexcept;
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;

    bool valid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    void close();
    Endpoint localEndpoint() const;

private:
    int m_fd = -1;
};

// A UDP socket bound to the endpoint (port 0: any free one). Invalid on failure (errno tells).
Socket udpBind(const Endpoint &at);
// A listening TCP socket (address reuse on; port 0: any free one). Invalid on failure.
Socket tcpListen(const Endpoint &at, int backlog);
// Sends one datagram; false when the system refused it (a full queue drops it, as a network
// would).
bool sendTo(const Socket &socket, const void *data, size_t size, const Endpoint &to);
// One waiting datagram, cut to capacity; *received is its full length (> capacity when it was
// cut). False when none waits.
bool receiveFrom(const Socket &socket, void *data, size_t capacity, size_t *received, Endpoint *from);

}   // namespace sim
