#pragma once
// A small IPv4 socket layer (POSIX sockets, non-blocking, waits with poll) for the device
// protocol. Every wait ends at a deadline; nothing here blocks without one.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace proto {

// An IPv4 address and port. address is in host order: 127.0.0.1 is 0x7f000001.
struct Endpoint {
    uint32_t address = 0;
    uint16_t port = 0;

    // "a.b.c.d" or "a.b.c.d:port" (the port given wins over defaultPort). False when malformed.
    static bool parse(const std::string &text, uint16_t defaultPort, Endpoint *out);
    static Endpoint fromOctets(const uint8_t octets[4], uint16_t port);
    std::string addressText() const;   // "a.b.c.d"
    std::string toString() const;      // "a.b.c.d:port"
    bool operator==(const Endpoint &o) const { return address == o.address && port == o.port; }
    bool operator!=(const Endpoint &o) const { return !(*this == o); }
};

// A point in time by which an operation must end.
class Deadline {
public:
    explicit Deadline(int timeoutMs);
    static Deadline never();
    // Milliseconds left, 0 when expired, -1 for never (poll's "no limit").
    int remainingMs() const;
    bool expired() const { return remainingMs() == 0; }

private:
    Deadline() = default;
    std::chrono::steady_clock::time_point m_end;
    bool m_never = false;
};

enum class IoStatus { Ok,
                      Timeout,
                      Closed,
                      Refused,
                      Error };

// Owns one socket descriptor; move-only.
class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket();
    Socket(Socket &&other) noexcept;
    Socket &operator=(Socket &&other) noexcept;
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;

    bool valid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    void close();
    // Stops both directions at once; a thread blocked in a wait on this socket wakes up.
    void shutdown();
    Endpoint localEndpoint() const;

private:
    int m_fd = -1;
};

// Wakes, from another thread, a thread waiting in the waits below that take it. Once woken it
// stays woken: it is meant for ending a worker, not for one-off signals.
class Waker {
public:
    Waker();
    ~Waker();
    Waker(const Waker &) = delete;
    Waker &operator=(const Waker &) = delete;

    void wake();
    bool woken() const;
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

// TCP. *status (when given) tells Refused (nothing listens), Timeout or Error; *systemError (when
// given) the system's error code of a failure. With a waker, a wake ends the wait for the
// connection at once (an invalid socket, status Timeout, system error 0).
Socket tcpConnect(const Endpoint &to, int timeoutMs, IoStatus *status = nullptr,
                  int *systemError = nullptr, const Waker *waker = nullptr);
// A listening socket (address reuse on); port 0 picks a free one.
Socket tcpListen(const Endpoint &at, int backlog = 64);
// Waits for one connection; an invalid socket on time-out or error.
Socket tcpAccept(const Socket &listener, const Deadline &deadline, Endpoint *from = nullptr);
IoStatus sendAll(const Socket &socket, const void *data, size_t size, const Deadline &deadline);
// Exactly size bytes, or Closed / Timeout / Error.
IoStatus receiveExact(const Socket &socket, void *data, size_t size, const Deadline &deadline);
// Between 1 and capacity bytes into *received, or Closed / Timeout / Error (the system's error
// code in *systemError when given).
IoStatus receiveSome(const Socket &socket, void *data, size_t capacity, size_t *received,
                     const Deadline &deadline, int *systemError = nullptr);

// UDP. A socket bound to the endpoint (port 0: any free port) with broadcast allowed.
Socket udpBind(const Endpoint &at);
// Asks for a receive queue of bytes; the system grants at most its own limit. False when refused.
bool setReceiveBufferSize(const Socket &socket, int bytes);
IoStatus sendTo(const Socket &socket, const void *data, size_t size, const Endpoint &to);
// One datagram, cut to capacity; *received is its full length (> capacity when it was cut).
IoStatus receiveFrom(const Socket &socket, void *data, size_t capacity, size_t *received,
                     Endpoint *from, const Deadline &deadline);

// Waits until the socket is readable (true) or the deadline passes (false).
bool waitReadable(const Socket &socket, const Deadline &deadline);

enum class WaitStatus { Ready,
                        Woken,
                        Timeout,
                        Error };
// Waits until the socket is readable, the waker is woken or the deadline passes; Error with the
// system's error code in *systemError when given.
WaitStatus waitReadable(const Socket &socket, const Waker &waker, const Deadline &deadline,
                        int *systemError = nullptr);

}   // namespace proto
