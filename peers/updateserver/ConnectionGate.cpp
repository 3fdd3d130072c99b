/*
 * Sits in front of a local HTTP server as a single-threaded poll loop. Each accepted client must
 * deliver one whole request (head up to its blank line plus Content-Length body) within the size
 * and time limits. The request is then sent over a new loopback connection to the backend port,
 * and the answer is relayed back through a bounded buffer. Refusals get a bodyless status, and
 * whatever the client still sends is read and dropped for a short drain time. Per-address counts
 * cap concurrent clients. A mutex-guarded map from the backend connection's local port to the
 * client's ADDRESS:PORT is the state shared outside run(), so clientOf can be called from other
 * threads; run() checks m_stop once per loop turn.
 */
#include "ConnectionGate.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// poll never waits longer than this, so a set stop flag ends run() within about one tick.
constexpr int kTickMs = 200;                  // the stop flag is read at least this often
// Reading from the backend pauses once this many answer bytes wait for the client.
constexpr size_t kRelayBuffer = 256 * 1024;   // answer bytes held for a slow client
// A relayed connection in which nothing has moved either way for this long is closed.
constexpr auto kRelayIdle = std::chrono::seconds(60);
// After a refusal, what the client still sends is read and dropped for this long, so that the
// refusal is not lost to a reset.
constexpr auto kDrainTime = std::chrono::seconds(1);

// With O_NONBLOCK on the listening socket, the accept loop ends on EAGAIN instead of blocking.
void setNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Sends a short answer without waiting, and ends the sending side.
void answer(int fd, const char *statusLine)
{
    // MSG_DONTWAIT makes this best effort; SHUT_WR sends the end of stream while reads can
    // continue, which the drain relies on.
    const std::string text = std::string("HTTP/1.1 ") + statusLine
                           + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    [[maybe_unused]] const ssize_t sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(fd, SHUT_WR);
}

bool equalNoCase(const std::string &a, const char *b)
{
    return ::strcasecmp(a.c_str(), b) == 0;
}

// The whole request in text, when it is all there: the head up to its blank line, then
// Content-Length bytes. 0: more is needed; -1: malformed or too large (*status says how to answer).
long requestLength(const std::string &text, const GateSettings &settings, const char **status)
{
    // Example: "POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello" has its blank line at 34, so
    // the head is 38 bytes and the result is 43 once 43 bytes are there, else 0.
    const size_t end = text.find("\r\n\r\n");
    if (end == std::string::npos) {
        // Without a blank line yet, a text already past the head limit is refused rather than
        // waiting for more.
        if (text.size() > settings.maxHeadBytes) {
            *status = "431 Request Header Fields Too Large";
            return -1;
        }
        return 0;
    }
    const size_t headLength = end + 4;
    if (headLength > settings.maxHeadBytes) {
        *status = "431 Request Header Fields Too Large";
        return -1;
    }
    size_t bodyLength = 0;
    // Skips the request line; header lines are scanned up to the blank line.
    size_t at = text.find("\r\n") + 2;
    while (at < end) {
        const size_t lineEnd = text.find("\r\n", at);
        const std::string line = text.substr(at, lineEnd - at);
        at = lineEnd + 2;
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string name = line.substr(0, colon);
        std::string value = line.substr(colon + 1);
        // Trims spaces and tabs at both ends; a value of only blanks becomes empty and is refused
        // below.
        value.erase(0, value.find_first_not_of(" \t"));
        value.erase(value.find_last_not_of(" \t") + 1);
        // Only Content-Length bodies are framed, so a request with any Transfer-Encoding is
        // refused with 411.
        if (equalNoCase(name, "Transfer-Encoding")) {
            *status = "411 Length Required";
            return -1;
        }
        if (equalNoCase(name, "Content-Length")) {
            // At most nine digits keeps stoul in range and the length under one billion.
            if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos) {
                *status = "400 Bad Request";
                return -1;
            }
            bodyLength = size_t(std::stoul(value));
        }
    }
    if (bodyLength > settings.maxBodyBytes) {
        *status = "413 Payload Too Large";
        return -1;
    }
    // Bytes past the request stay in text; the caller cuts them off.
    return text.size() >= headLength + bodyLength ? long(headLength + bodyLength) : 0;
}

struct Connection {
    int client = -1;
    int backend = -1;
    int backendPort = 0;   // our side of the connection to the HTTP server
    // Host-order IPv4 address, the key of the per-address count.
    uint32_t address = 0;
    std::string name;              // ADDRESS:PORT of the client
    Clock::time_point deadline;    // the request must be whole by then
    Clock::time_point lastRelay;   // the last byte relayed either way
    std::string request;           // as received, until passed on
    size_t requestSent = 0;        // bytes of request the backend took
    bool passedOn = false;
    bool draining = false;   // refused: what comes is dropped until the deadline
    std::string answer;      // from the backend, not yet taken by the client
    bool backendDone = false;
};

}   // namespace

// Returns the listening descriptor or -1; with port 0 the system picks one, and *boundPort always
// receives the port actually bound.
int listenOn(const char *host, int port, int *boundPort)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    if (::inet_pton(AF_INET, host, &address.sin_addr) != 1)
        return -1;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 1024) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    *boundPort = ntohs(address.sin_port);
    return fd;
}

// The gate takes the listening descriptor and closes it when destroyed.
ConnectionGate::ConnectionGate(int listening, uint16_t backendPort, const GateSettings &settings)
    : m_listening(listening), m_backendPort(backendPort), m_settings(settings)
{
    setNonBlocking(m_listening);
}

ConnectionGate::~ConnectionGate()
{
    ::close(m_listening);
}

// Empty when no relay is using that local port.
std::string ConnectionGate::clientOf(int localPort) const
{
    std::lock_guard<std::mutex> lock(m_clientsMutex);
    const auto it = m_clients.find(localPort);
    return it == m_clients.end() ? std::string() : it->second;
}

void ConnectionGate::relayStarted(int localPort, const std::string &client)
{
    std::lock_guard<std::mutex> lock(m_clientsMutex);
    m_clients[localPort] = client;
}

void ConnectionGate::relayEnded(int localPort)
{
    std::lock_guard<std::mutex> lock(m_clientsMutex);
    m_clients.erase(localPort);
}

void ConnectionGate::run()
{
    std::vector<std::unique_ptr<Connection>> connections;
    std::map<uint32_t, int> openOf;   // connections per client address
    std::vector<char> buffer(64 * 1024);

    // Closes a connection once: client at -1 makes the sweep after the pass drop it, and the
    // per-address count is erased at zero so the map only holds addresses in use.
    auto close = [&](Connection &c) {
        if (c.client >= 0)
            ::close(c.client);
        if (c.backend >= 0)
            ::close(c.backend);
        if (c.backendPort != 0)
            relayEnded(c.backendPort);
        c.client = c.backend = -1;
        c.backendPort = 0;
        if (--openOf[c.address] == 0)
            openOf.erase(c.address);
    };
    // The client socket stays open to drain, and the drain deadline replaces the request deadline.
    auto refuse = [&](Connection &c, const char *status) {
        answer(c.client, status);
        if (c.backend >= 0)
            ::close(c.backend);
        c.backend = -1;
        c.draining = true;
        c.deadline = Clock::now() + kDrainTime;
    };
    // The connect is non-blocking: EINPROGRESS counts as started, and its outcome shows up later
    // as POLLOUT or an error on send.
    auto passOn = [&](Connection &c) {
        c.backend = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(m_backendPort);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (c.backend < 0
            || (::connect(c.backend, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
            refuse(c, "503 Service Unavailable");
            return;
        }
        sockaddr_in local{};
        socklen_t length = sizeof local;
        // If the local port cannot be read, no mapping is made and backendPort stays 0.
        if (::getsockname(c.backend, reinterpret_cast<sockaddr *>(&local), &length) == 0) {
            c.backendPort = ntohs(local.sin_port);
            relayStarted(c.backendPort, c.name);
        }
        c.passedOn = true;
        c.lastRelay = Clock::now();
    };

    while (!m_stop) {
        // Entry 0 is the listening socket; each connection then adds one or two entries in the
        // same order the pass below reads them with at, so both loops must stay in step.
        std::vector<pollfd> polled{{m_listening, POLLIN, 0}};
        const Clock::time_point now = Clock::now();
        int waitMs = kTickMs;
        for (const auto &c : connections) {
            if (c->draining || !c->passedOn) {
                polled.push_back({c->client, POLLIN, 0});
                // The +1 ms makes the wait end just after the deadline rather than just before it
                // through rounding down; a past deadline gives 0.
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(c->deadline - now).count();
                waitMs = int(std::max<long long>(0, std::min<long long>(waitMs, left + 1)));
            } else {
                const bool toBackend = c->requestSent < c->request.size();
                polled.push_back({c->client, short(c->answer.empty() ? 0 : POLLOUT), 0});
                // An events mask of 0 still reports errors and hang-ups, which poll always
                // returns.
                polled.push_back({c->backend, short((toBackend ? POLLOUT : 0) | (!c->backendDone && c->answer.size() < kRelayBuffer ? POLLIN : 0)), 0});
            }
        }
        // EINTR falls through with no events set; any other poll error ends run().
        if (::poll(polled.data(), nfds_t(polled.size()), waitMs) < 0 && errno != EINTR)
            break;

        size_t at = 1;
        for (const auto &owned : connections) {
            Connection &c = *owned;
            if (c.draining) {
                const short events = polled[at++].revents;
                // A drain reads and drops; n is -1 when there was nothing to read, and only EOF, a
                // real error or the deadline close it.
                const ssize_t n = (events & (POLLIN | POLLHUP | POLLERR)) ? ::recv(c.client, buffer.data(), buffer.size(), 0) : -1;
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR && (events & (POLLIN | POLLHUP | POLLERR)))
                    || Clock::now() >= c.deadline)
                    close(c);
                continue;
            }
            if (!c.passedOn) {
                const short events = polled[at++].revents;
                if (events & (POLLIN | POLLHUP | POLLERR)) {
                    const ssize_t n = ::recv(c.client, buffer.data(), buffer.size(), 0);
                    // End of stream or an error before the request is whole closes without an
                    // answer.
                    if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR))) {
                        close(c);
                        continue;
                    }
                    if (n > 0)
                        c.request.append(buffer.data(), size_t(n));
                    const char *status = nullptr;
                    const long length = requestLength(c.request, m_settings, &status);
                    if (length < 0) {
                        refuse(c, status);
                        continue;
                    }
                    if (length > 0) {
                        // Anything sent after the first request is dropped, since each connection
                        // relays one.
                        c.request.resize(size_t(length));   // one request per connection
                        passOn(c);
                        continue;
                    }
                }
                // A client that sent nothing is closed silently; one with part of a request gets
                // 408.
                if (Clock::now() >= c.deadline) {
                    if (c.request.empty())
                        close(c);
                    else
                        refuse(c, "408 Request Timeout");
                }
                continue;
            }
            const short clientEvents = polled[at++].revents;
            const short backendEvents = polled[at++].revents;
            // Backend errors surface through recv below and end the backend side instead.
            bool failed = (clientEvents & (POLLERR | POLLNVAL)) != 0;
            // POLLOUT is also how the finished non-blocking connect shows; a failed connect makes
            // this send fail.
            if (!failed && (backendEvents & POLLOUT) && c.requestSent < c.request.size()) {
                const ssize_t n = ::send(c.backend, c.request.data() + c.requestSent, c.request.size() - c.requestSent,
                                         MSG_NOSIGNAL);
                if (n > 0) {
                    c.requestSent += size_t(n);
                    c.lastRelay = Clock::now();
                } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                    failed = true;
                }
            }
            if (!failed && (backendEvents & (POLLIN | POLLHUP | POLLERR)) && !c.backendDone
                && c.answer.size() < kRelayBuffer) {
                // The read is capped at the room left, so the buffered answer never exceeds
                // kRelayBuffer.
                const ssize_t n = ::recv(c.backend, buffer.data(), std::min(buffer.size(), kRelayBuffer - c.answer.size()), 0);
                if (n > 0) {
                    c.answer.append(buffer.data(), size_t(n));
                    c.lastRelay = Clock::now();
                } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                    c.backendDone = true;
                }
            }
            if (!failed && (clientEvents & POLLOUT) && !c.answer.empty()) {
                const ssize_t n = ::send(c.client, c.answer.data(), c.answer.size(), MSG_NOSIGNAL);
                if (n > 0) {
                    c.answer.erase(0, size_t(n));
                    c.lastRelay = Clock::now();
                } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                    failed = true;
                }
            }
            // The relay ends on failure, once the backend is done and the client has taken
            // everything, or after kRelayIdle without movement.
            if (failed || (c.backendDone && c.answer.empty()) || Clock::now() - c.lastRelay > kRelayIdle)
                close(c);
        }
        // The sweep runs only after the pass, so the indices into polled stayed valid throughout
        // it.
        connections.erase(std::remove_if(connections.begin(), connections.end(),
                                         [](const std::unique_ptr<Connection> &c) { return c->client < 0; }),
                          connections.end());

        // New clients are accepted until EAGAIN and are first polled on the next turn.
        if (polled[0].revents & POLLIN) {
            for (;;) {
                sockaddr_in from{};
                socklen_t length = sizeof from;
                const int fd = ::accept4(m_listening, reinterpret_cast<sockaddr *>(&from), &length,
                                         SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0)
                    break;
                const uint32_t address = ntohl(from.sin_addr.s_addr);
                // Over the per-address cap, the client gets 503 and is closed at once, with no
                // drain.
                if (openOf[address] >= m_settings.perAddress) {
                    answer(fd, "503 Service Unavailable");
                    ::close(fd);
                    continue;
                }
                ++openOf[address];
                auto c = std::make_unique<Connection>();
                c->client = fd;
                c->address = address;
                char text[INET_ADDRSTRLEN] = {};
                ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
                c->name = std::string(text) + ':' + std::to_string(ntohs(from.sin_port));
                // The whole request must arrive within requestTimeMs of the accept.
                c->deadline = Clock::now() + std::chrono::milliseconds(m_settings.requestTimeMs);
                connections.push_back(std::move(c));
            }
        }
    }
    // On stop every remaining connection is closed, which also removes its relay mapping.
    for (const auto &c : connections)
        close(*c);
}
