/*
 * Wraps IPv4 TCP and UDP sockets for use with timeouts. Every socket is non-blocking, so each call
 * tries the operation and, when it would block, waits with poll until the Deadline and tries
 * again; a Waker's eventfd can be polled alongside to cut a wait short. Endpoint holds address and
 * port in host order and converts only at the sockaddr boundary.
 */
#include "base/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace proto {

namespace {

sockaddr_in toSockaddr(const Endpoint &e)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(e.address);
    sa.sin_port = htons(e.port);
    return sa;
}

Endpoint fromSockaddr(const sockaddr_in &sa)
{
    return Endpoint{ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)};
}

int newSocket(int type)
{
    return ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

// 1 ready, 0 deadline passed, -1 error.
int waitFor(int fd, short events, const Deadline &deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        // poll is restarted on EINTR with the time left recomputed; a remainingMs of -1 waits
        // without limit.
        const int r = ::poll(&p, 1, deadline.remainingMs());
        if (r > 0)
            return 1;
        if (r == 0)
            return 0;
        if (errno != EINTR)
            return -1;
    }
}

bool wouldBlock()
{
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

// Waits for events on fd or for the waker (when given): 1 ready, 2 woken, 0 deadline passed, -1
// error (errno tells).
int waitForUnlessWoken(int fd, short events, const Waker *waker, const Deadline &deadline)
{
    if (!waker)
        return waitFor(fd, events, deadline);
    for (;;) {
        pollfd p[2] = {{fd, events, 0}, {waker->fd(), POLLIN, 0}};
        const int r = ::poll(p, 2, deadline.remainingMs());
        // When both are ready the wake wins and 2 is returned. poll does not read the eventfd, so
        // a wake stays visible to later waits until its counter is read.
        if (r > 0)
            return p[1].revents != 0 ? 2 : 1;
        if (r == 0)
            return 0;
        if (errno != EINTR)
            return -1;
    }
}

// After a call that would block: Ok once fd is ready for events, else Timeout or Error.
IoStatus waitReady(int fd, short events, const Deadline &deadline)
{
    const int ready = waitFor(fd, events, deadline);
    return ready > 0 ? IoStatus::Ok : ready == 0 ? IoStatus::Timeout
                                                 : IoStatus::Error;
}

}   // namespace

bool Endpoint::parse(const std::string &text, uint16_t defaultPort, Endpoint *out)
{
    std::string host = text;
    uint32_t port = defaultPort;
    const size_t colon = text.find(':');
    if (colon != std::string::npos) {
        host = text.substr(0, colon);
        const std::string portText = text.substr(colon + 1);
        // At most five digits keeps stoul from throwing or overflowing; "host:" and "host:+1" are
        // refused.
        if (portText.empty() || portText.size() > 5
            || portText.find_first_not_of("0123456789") != std::string::npos)
            return false;
        port = uint32_t(std::stoul(portText));
        if (port == 0 || port > 65535)
            return false;
    }
    in_addr a{};
    // inet_pton for AF_INET accepts only the four-part dotted decimal form; out is written only on
    // success.
    if (host.empty() || ::inet_pton(AF_INET, host.c_str(), &a) != 1)
        return false;
    out->address = ntohl(a.s_addr);
    out->port = uint16_t(port);
    return true;
}

Endpoint Endpoint::fromOctets(const uint8_t o[4], uint16_t port)
{
    return Endpoint{uint32_t(o[0]) << 24 | uint32_t(o[1]) << 16 | uint32_t(o[2]) << 8 | o[3], port};
}

std::string Endpoint::addressText() const
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 255,
                  (address >> 8) & 255, address & 255);
    return text;
}

std::string Endpoint::toString() const
{
    return addressText() + ":" + std::to_string(port);
}

// A negative timeout counts as zero, so the deadline has already passed.
Deadline::Deadline(int timeoutMs)
    : m_end(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs))
{
}

Deadline Deadline::never()
{
    Deadline d;
    d.m_never = true;
    return d;
}

int Deadline::remainingMs() const
{
    if (m_never)
        return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          m_end - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0)
        return 0;
    // Clamped so poll's int timeout never overflows; a passed deadline gives 0, which makes poll
    // only check.
    return left > 0x7fffffff ? 0x7fffffff : int(left);
}

Socket::~Socket() { close(); }

// The moved-from socket is left at -1 so its destructor closes nothing.
Socket::Socket(Socket &&other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }

Socket &Socket::operator=(Socket &&other) noexcept
{
    if (this != &other) {
        close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

void Socket::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void Socket::shutdown()
{
    // Ends both directions but keeps the descriptor; close is still needed to release it.
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

Endpoint Socket::localEndpoint() const
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    // An invalid or unnamed socket gives a default Endpoint.
    if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&sa), &len) != 0)
        return Endpoint{};
    return fromSockaddr(sa);
}

Socket tcpConnect(const Endpoint &to, int timeoutMs, IoStatus *status, int *systemError,
                  const Waker *waker)
{
    IoStatus dummy;
    // Null status or systemError write into locals, so the body can set them unconditionally.
    IoStatus &result = status ? *status : dummy;
    int noError;
    int &error = systemError ? *systemError : noError;
    result = IoStatus::Error;
    error = 0;
    Socket s(newSocket(SOCK_STREAM));
    if (!s.valid()) {
        error = errno;
        return Socket();
    }
    // TCP_NODELAY sends small writes at once instead of collecting them.
    const int one = 1;
    ::setsockopt(s.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const sockaddr_in sa = toSockaddr(to);
    if (::connect(s.fd(), reinterpret_cast<const sockaddr *>(&sa), sizeof sa) != 0) {
        error = errno;
        if (errno == ECONNREFUSED) {
            result = IoStatus::Refused;
            return Socket();
        }
        // A non-blocking connect normally reports EINPROGRESS; any other error ends here as Error
        // with errno. A connect that succeeds at once skips the wait.
        if (errno != EINPROGRESS)
            return Socket();
        // The timeout starts counting here, after the socket is made.
        const int ready = waitForUnlessWoken(s.fd(), POLLOUT, waker, Deadline(timeoutMs));
        if (ready == 0 || ready == 2) {
            // A wake is reported as Timeout with error 0, a passed deadline as Timeout with
            // ETIMEDOUT.
            error = ready == 0 ? ETIMEDOUT : 0;
            result = IoStatus::Timeout;
            return Socket();
        }
        int err = 0;
        socklen_t len = sizeof err;
        // SO_ERROR holds the result of the connect that was in progress.
        if (ready < 0 || ::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &err, &len) != 0) {
            error = errno;
            return Socket();
        }
        if (err != 0) {
            error = err;
            result = err == ECONNREFUSED ? IoStatus::Refused
                   : err == ETIMEDOUT    ? IoStatus::Timeout
                                         : IoStatus::Error;
            return Socket();
        }
    }
    error = 0;
    result = IoStatus::Ok;
    return s;
}

Socket tcpListen(const Endpoint &at, int backlog)
{
    Socket s(newSocket(SOCK_STREAM));
    if (!s.valid())
        return Socket();
    // SO_REUSEADDR lets a restarted listener bind the port while old connections linger.
    const int one = 1;
    ::setsockopt(s.fd(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const sockaddr_in sa = toSockaddr(at);
    if (::bind(s.fd(), reinterpret_cast<const sockaddr *>(&sa), sizeof sa) != 0
        || ::listen(s.fd(), backlog) != 0)
        return Socket();
    return s;
}

Socket tcpAccept(const Socket &listener, const Deadline &deadline, Endpoint *from)
{
    for (;;) {
        sockaddr_in sa{};
        socklen_t len = sizeof sa;
        const int fd = ::accept4(listener.fd(), reinterpret_cast<sockaddr *>(&sa), &len,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            if (from)
                *from = fromSockaddr(sa);
            return Socket(fd);
        }
        // ECONNABORTED means a connection was dropped before it was accepted; the next one is
        // tried.
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (!wouldBlock())
            return Socket();
        // One deadline covers all retries; on a timeout or error an invalid socket is returned.
        if (waitFor(listener.fd(), POLLIN, deadline) <= 0)
            return Socket();
    }
}

IoStatus sendAll(const Socket &socket, const void *data, size_t size, const Deadline &deadline)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into EPIPE instead of SIGPIPE.
        const ssize_t n = ::send(socket.fd(), p, size, MSG_NOSIGNAL);
        if (n > 0) {
            p += n;
            size -= size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && wouldBlock()) {
            const IoStatus ready = waitReady(socket.fd(), POLLOUT, deadline);
            if (ready != IoStatus::Ok)
                return ready;
            continue;
        }
        return (errno == EPIPE || errno == ECONNRESET) ? IoStatus::Closed : IoStatus::Error;
    }
    return IoStatus::Ok;
}

IoStatus receiveSome(const Socket &socket, void *data, size_t capacity, size_t *received,
                     const Deadline &deadline, int *systemError)
{
    *received = 0;
    if (systemError)
        *systemError = 0;
    for (;;) {
        const ssize_t n = ::recv(socket.fd(), data, capacity, 0);
        if (n > 0) {
            *received = size_t(n);
            return IoStatus::Ok;
        }
        // 0 from recv is the peer's orderly close.
        if (n == 0)
            return IoStatus::Closed;
        if (errno == EINTR)
            continue;
        if (wouldBlock()) {
            const IoStatus ready = waitReady(socket.fd(), POLLIN, deadline);
            if (ready != IoStatus::Ok)
                return ready;
            continue;
        }
        if (systemError)
            *systemError = errno;
        // A reset is reported as Closed like an orderly end, with its errno in systemError.
        return errno == ECONNRESET ? IoStatus::Closed : IoStatus::Error;
    }
}

IoStatus receiveExact(const Socket &socket, void *data, size_t size, const Deadline &deadline)
{
    char *p = static_cast<char *>(data);
    while (size > 0) {
        size_t got = 0;
        // Every piece waits on the same deadline, so it bounds the whole read; on Closed, Timeout
        // or Error the bytes already received stay in data.
        const IoStatus s = receiveSome(socket, p, size, &got, deadline);
        if (s != IoStatus::Ok)
            return s;
        p += got;
        size -= got;
    }
    return IoStatus::Ok;
}

Socket udpBind(const Endpoint &at)
{
    Socket s(newSocket(SOCK_DGRAM));
    if (!s.valid())
        return Socket();
    // SO_BROADCAST lets sendTo reach broadcast addresses.
    const int one = 1;
    ::setsockopt(s.fd(), SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    const sockaddr_in sa = toSockaddr(at);
    if (::bind(s.fd(), reinterpret_cast<const sockaddr *>(&sa), sizeof sa) != 0)
        return Socket();
    return s;
}

bool setReceiveBufferSize(const Socket &socket, int bytes)
{
    return ::setsockopt(socket.fd(), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) == 0;
}

IoStatus sendTo(const Socket &socket, const void *data, size_t size, const Endpoint &to)
{
    const sockaddr_in sa = toSockaddr(to);
    for (;;) {
        const ssize_t n = ::sendto(socket.fd(), data, size, MSG_NOSIGNAL,
                                   reinterpret_cast<const sockaddr *>(&sa), sizeof sa);
        // A datagram goes whole or not at all, so any other count is an Error.
        if (n == ssize_t(size))
            return IoStatus::Ok;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && wouldBlock()) {
            // The wait for buffer space is a fixed second, independent of any caller's deadline.
            if (waitFor(socket.fd(), POLLOUT, Deadline(1000)) <= 0)
                return IoStatus::Timeout;
            continue;
        }
        return IoStatus::Error;
    }
}

IoStatus receiveFrom(const Socket &socket, void *data, size_t capacity, size_t *received,
                     Endpoint *from, const Deadline &deadline)
{
    *received = 0;
    for (;;) {
        sockaddr_in sa{};
        socklen_t len = sizeof sa;
        // MSG_TRUNC makes recvfrom return the datagram's full length even when it was cut to
        // capacity, so a *received above capacity shows a truncated datagram.
        const ssize_t n = ::recvfrom(socket.fd(), data, capacity, MSG_TRUNC,
                                     reinterpret_cast<sockaddr *>(&sa), &len);
        if (n >= 0) {
            *received = size_t(n);
            if (from)
                *from = fromSockaddr(sa);
            return IoStatus::Ok;
        }
        if (errno == EINTR)
            continue;
        // A refused earlier datagram reports here on Linux: not this socket's failure.
        if (errno == ECONNREFUSED)
            continue;
        if (wouldBlock()) {
            const IoStatus ready = waitReady(socket.fd(), POLLIN, deadline);
            if (ready != IoStatus::Ok)
                return ready;
            continue;
        }
        return IoStatus::Error;
    }
}

bool waitReadable(const Socket &socket, const Deadline &deadline)
{
    // Timeout and error both give false.
    return waitFor(socket.fd(), POLLIN, deadline) > 0;
}

WaitStatus waitReadable(const Socket &socket, const Waker &waker, const Deadline &deadline,
                        int *systemError)
{
    if (systemError)
        *systemError = 0;
    const int ready = waitForUnlessWoken(socket.fd(), POLLIN, &waker, deadline);
    if (ready == 1)
        return WaitStatus::Ready;
    if (ready == 2)
        return WaitStatus::Woken;
    if (ready == 0)
        return WaitStatus::Timeout;
    if (systemError)
        *systemError = errno;
    return WaitStatus::Error;
}

// The eventfd counter starts at zero and is non-blocking; a failed eventfd leaves m_fd at -1.
Waker::Waker() : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

Waker::~Waker()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void Waker::wake()
{
    const uint64_t one = 1;
    // Non-blocking: a counter already at its maximum is woken anyway.
    [[maybe_unused]] const ssize_t n = ::write(m_fd, &one, sizeof one);
}

bool Waker::woken() const
{
    pollfd p{m_fd, POLLIN, 0};
    // Polls with no wait and does not read the counter, so woken stays true after a wake until the
    // counter is read.
    return ::poll(&p, 1, 0) > 0;
}

}   // namespace proto
