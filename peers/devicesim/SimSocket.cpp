/*
 * Wraps POSIX IPv4 sockets. An Endpoint holds address and port in host byte order, and they are
 * converted at each system call. Each Socket holds one descriptor, created non-blocking and
 * close-on-exec. Move assignment closes the target's own descriptor before taking the other's.
 * sendTo and receiveFrom repeat a call interrupted by EINTR.
 */
#include "SimSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

namespace {

sockaddr_in toSockaddr(const Endpoint &e)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(e.address);
    sa.sin_port = htons(e.port);
    return sa;
}

// Any failure in creation, bind or listen returns an invalid Socket, which callers test with
// valid().
Socket boundSocket(int type, const Endpoint &at, bool reuseAddress)
{
    Socket s(::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!s.valid())
        return Socket();
    const int one = 1;
    // Only the TCP listener asks for SO_REUSEADDR.
    if (reuseAddress)
        ::setsockopt(s.fd(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const sockaddr_in sa = toSockaddr(at);
    if (::bind(s.fd(), reinterpret_cast<const sockaddr *>(&sa), sizeof sa) != 0)
        return Socket();
    return s;
}

}   // namespace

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

Endpoint Socket::localEndpoint() const
{
    sockaddr_in sa{};
    socklen_t length = sizeof sa;
    // Returns a zero Endpoint when there is no descriptor or getsockname fails.
    if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&sa), &length) != 0)
        return Endpoint{};
    return Endpoint{ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)};
}

Socket udpBind(const Endpoint &at)
{
    return boundSocket(SOCK_DGRAM, at, false);
}

Socket tcpListen(const Endpoint &at, int backlog)
{
    Socket s = boundSocket(SOCK_STREAM, at, true);
    if (s.valid() && ::listen(s.fd(), backlog) != 0)
        return Socket();
    return s;
}

bool sendTo(const Socket &socket, const void *data, size_t size, const Endpoint &to)
{
    const sockaddr_in sa = toSockaddr(to);
    for (;;) {
        const ssize_t n = ::sendto(socket.fd(), data, size, MSG_NOSIGNAL,
                                   reinterpret_cast<const sockaddr *>(&sa), sizeof sa);
        // Succeeds only if the whole datagram was sent; a short count or any error other than
        // EINTR gives false.
        if (n >= 0 || errno != EINTR)
            return n == ssize_t(size);
    }
}

bool receiveFrom(const Socket &socket, void *data, size_t capacity, size_t *received, Endpoint *from)
{
    *received = 0;
    for (;;) {
        sockaddr_in sa{};
        socklen_t length = sizeof sa;
        // On Linux, MSG_TRUNC makes recvfrom return the datagram's real length. A *received larger
        // than capacity therefore shows the datagram was cut.
        const ssize_t n = ::recvfrom(socket.fd(), data, capacity, MSG_TRUNC,
                                     reinterpret_cast<sockaddr *>(&sa), &length);
        if (n >= 0) {
            *received = size_t(n);
            if (from)
                *from = Endpoint{ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)};
            return true;
        }
        // EINTR tries again; a refused earlier datagram (ECONNREFUSED) is not this one.
        if (errno != EINTR && errno != ECONNREFUSED)
            return false;
    }
}

}   // namespace sim
