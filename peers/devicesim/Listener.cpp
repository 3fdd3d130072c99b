/*
 * Accepts TCP connections from a listening socket watched on the event loop and passes each one,
 * non-blocking and with Nagle off, to the owner's handler. onReadable takes at most
 * kAcceptsPerTurn per readiness. On a shortage of descriptors or memory it either evicts the
 * quietest connection and retries, or unwatches the socket and rewatches it after kBackoffMs
 * through a timer that close cancels. The file-wide g_shortage is shared by all listeners, so an
 * episode is logged once when it starts and once when it ends.
 */
#include "Listener.h"

#include "SimLog.h"
#include "TcpConnection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

namespace {

// The process's episode of failing accepts (descriptors are a process-wide resource).
struct Shortage {
    bool active = false;
    bool lastFailed = false;   // the latest accept attempt failed (room may have been made since)
    // Counts every failed attempt of the episode, for the closing log line.
    long failures = 0;
    EventLoop::Clock::time_point since;
};
Shortage g_shortage;

bool isShortage(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

void shortageBegins(int error)
{
    ++g_shortage.failures;
    g_shortage.lastFailed = true;
    if (g_shortage.active)
        return;
    // Starting an episode resets the counter to this one failure and records the start time used
    // for the duration in the closing line.
    g_shortage = Shortage{true, true, 1, EventLoop::Clock::now()};
    simlog::line("devicesim", std::string("cannot accept connections: ") + strerror(error)
                                  + "; closing the quietest connections to make room, else "
                                  + "pausing accepts for "
                                  + std::to_string(Listener::kBackoffMs) + " ms at a time");
}

// An accept worked. The episode is over once one works without a failure just before it (one
// that needed room made is still part of it).
void acceptWorked()
{
    if (!g_shortage.active)
        return;
    // Example: a failure closes a connection and the retry works, so lastFailed is cleared here
    // and the episode goes on. Only the next accept that works with no failure before it ends the
    // episode and logs.
    if (g_shortage.lastFailed) {
        g_shortage.lastFailed = false;
        return;
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        EventLoop::Clock::now() - g_shortage.since)
                        .count();
    simlog::line("devicesim", "accepting connections again after " + std::to_string(ms) + " ms ("
                                  + std::to_string(g_shortage.failures) + " failed attempts)");
    g_shortage = Shortage{};
}

}   // namespace

void Listener::open(sim::Socket socket, AcceptHandler onAccept)
{
    // Closing first cancels any resume timer and unwatches a previous socket, so reopening never
    // leaves two watches or a stale timer.
    close();
    m_socket = std::move(socket);
    m_onAccept = std::move(onAccept);
    if (m_socket.valid())
        watch();
}

void Listener::close()
{
    if (m_resumeTimer)
        m_loop.cancel(m_resumeTimer);
    m_resumeTimer = 0;
    if (m_socket.valid()) {
        m_loop.unwatch(m_socket.fd());
        m_socket.close();
    }
}

void Listener::watch()
{
    m_loop.watch(m_socket.fd(), POLLIN, [this](short) { onReadable(); });
}

void Listener::pause()
{
    // Unwatched because a socket with a connection it cannot accept stays readable and would wake
    // the loop on every turn.
    m_loop.unwatch(m_socket.fd());
    m_resumeTimer = m_loop.after(kBackoffMs, [this] {
        m_resumeTimer = 0;
        if (m_socket.valid())
            watch();
    });
}

void Listener::onReadable()
{
    for (int i = 0; i < kAcceptsPerTurn && m_socket.valid(); ++i) {
        sockaddr_in sa{};
        socklen_t length = sizeof sa;
        const int fd = ::accept4(m_socket.fd(), reinterpret_cast<sockaddr *>(&sa), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            // Both are retried at once but still count towards the turn's limit.
            if (error == EINTR || error == ECONNABORTED)
                continue;
            if (error == EAGAIN || error == EWOULDBLOCK)
                return;   // nothing queued any more
            if (isShortage(error)) {
                // accept fails so even with nothing queued: make room only for a connection.
                pollfd queued{m_socket.fd(), POLLIN, 0};
                // A zero-timeout poll checks that a connection is really waiting; if none is, no
                // room is needed and the listener stays watched without a pause.
                if (::poll(&queued, 1, 0) <= 0 || !(queued.revents & POLLIN))
                    return;
                shortageBegins(error);
                // Closing a connection freed a descriptor for this one, so accept is tried again.
                if (TcpConnection::closeQuietest("closed to make room for a new connection"))
                    continue;
            } else {
                simlog::event("devicesim", "accept failed",
                              std::string("accept failed: ") + strerror(error));
            }
            // No room could be made, or the error was of another kind: stop polling for
            // kBackoffMs.
            return pause();
        }
        acceptWorked();
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Address and port are converted from network to host order.
        const sim::Endpoint peer{ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)};
        m_onAccept(sim::Socket(fd), peer);
    }
}
