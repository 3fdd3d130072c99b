/*
 * Sends one ICMP echo request and waits for its answer. probeHost resolves the host, opens a raw
 * or unprivileged datagram ICMP socket, sends a 40-byte request with sequence 0, then polls until
 * a deadline. Each received message goes through echoAnswerMatches. Every line printed passes
 * through out and err, which the thread-local quiet flag silences for probeHostQuietly. The
 * outcome tells an answer, a time-out and a probe that could not run apart.
 */
#include "network/addressing/PingHost.h"

#include "base/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdarg>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// An 8-byte ICMP header plus the 32 data bytes announced in the "Pinging" line.
constexpr size_t kRequestSize = 40;
constexpr size_t kReceiveBufferSize = 1024;
constexpr uint8_t kEchoReply = 0;
constexpr uint8_t kEchoRequest = 8;
constexpr uint8_t kTimeExceeded = 11;

using proto::Socket;

// Set by probeHostQuietly for the probe running on this thread.
thread_local bool tQuiet = false;

void out(const char *format, ...) __attribute__((format(printf, 1, 2)));
void out(const char *format, ...)
{
    // Quiet probes skip the formatting as well as the output.
    if (tQuiet)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
}

void err(const char *format, ...) __attribute__((format(printf, 1, 2)));
void err(const char *format, ...)
{
    if (tQuiet)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

uint16_t readWire16(const uint8_t *p)
{
    uint16_t value;
    // memcpy reads the two bytes in memory order, without byte swapping or an alignment
    // requirement. The checksum sums words this way and stores its result back the same way, so it
    // comes out right on either byte order.
    std::memcpy(&value, p, 2);
    return value;
}

uint32_t readAddress(const uint8_t *p)
{
    // A big-endian read, giving the same host-order word as ntohl does for the target.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Resolves host to an IPv4 address and prints the "Pinging" line.
bool resolve(const QByteArray &host, in_addr *address)
{
    // A dotted address skips the name lookup; only the resolved case shows the address in
    // brackets.
    if (inet_pton(AF_INET, host.constData(), address) == 1) {
        out("Pinging %s with 32 bytes of data:\n", host.constData());
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo *found = nullptr;
    // Only AF_INET results are asked for, and the first one is taken.
    if (getaddrinfo(host.constData(), nullptr, &hints, &found) != 0 || !found) {
        out("Ping request could not find host %s. Please check the name and try again.\n",
            host.constData());
        return false;
    }
    *address = reinterpret_cast<sockaddr_in *>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, address, text, sizeof text);
    out("\nPinging %s [%s] with 32 bytes of data:\n", host.constData(), text);
    return true;
}

// A raw socket needs CAP_NET_RAW; the datagram socket needs the group in ping_group_range.
int openEchoSocket(bool *datagram)
{
    // datagram records which kind was opened. Replies on a datagram socket come without an IP
    // header and carry a kernel-chosen identifier.
    int fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    *datagram = false;
    if (fd < 0) {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
        *datagram = true;
    }
    return fd;
}

bool setTimeouts(int fd, int timeoutMs)
{
    timeval tv{};
    tv.tv_sec = timeoutMs / 1000;
    // Example: 1500 ms gives 1 s and 500000 microseconds.
    tv.tv_usec = (timeoutMs % 1000) * 1000;
    if (setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) {
        err("failed to set recv timeout: %d\n", errno);
        return false;
    }
    if (setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0) {
        err("failed to set send timeout: %d\n", errno);
        return false;
    }
    return true;
}

void buildRequest(uint8_t request[kRequestSize])
{
    // The fill makes up the data bytes; the header fields are overwritten just below.
    std::memset(request, 0x45, kRequestSize);
    // Every probe of one process uses the same identifier. Only the sender and target checks in
    // echoAnswerMatches keep replies to parallel probes of other hosts apart.
    const uint16_t id = uint16_t(::getpid() & 0xFFFF);
    request[0] = kEchoRequest;
    request[1] = 0;
    request[2] = request[3] = 0;
    request[4] = uint8_t(id & 0xFF);   // identifier, little-endian
    request[5] = uint8_t(id >> 8);
    request[6] = request[7] = 0;   // sequence number 0
    // The checksum is taken while its own field is zero, then stored in memory order, matching
    // readWire16.
    const uint16_t sum = internetChecksum(request, kRequestSize);
    std::memcpy(request + 2, &sum, 2);
}

void printStatistics(const char *address, bool answered)
{
    // Only one request is sent, so the loss is 0% or 100%.
    const int received = answered ? 1 : 0;
    out("\n\nPing statistics for %s:\n\tPackets: Sent = 1, Received = %d, Lost = %d (%d%% loss),\n\n",
        address, received, 1 - received, (1 - received) * 100);
}

}   // namespace

uint16_t internetChecksum(const uint8_t *data, size_t length)
{
    uint32_t sum = 0;
    // An odd trailing byte is added as a word padded with a zero byte.
    for (size_t i = 0; i + 1 < length; i += 2)
        sum += readWire16(data + i);
    if (length & 1) {
        uint16_t last = 0;
        std::memcpy(&last, data + length - 1, 1);
        sum += last;
    }
    // Carries are folded back in: 0x1FFFE becomes 0xFFFE + 1 = 0xFFFF.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return uint16_t(~sum);
}

bool echoAnswerMatches(const uint8_t *data, size_t length, bool withIpHeader, uint32_t sender,
                       uint32_t target, const uint8_t idBytes[2], size_t *payloadBytes)
{
    // The header length is the low nibble of the first byte, counted in 32-bit words: a first byte
    // of 0x45 gives 5 × 4 = 20 bytes. Datagram sockets have no IP header, so h is 0.
    const size_t h = withIpHeader && length > 0 ? size_t(data[0] & 0x0F) * 4 : 0;
    // The full 8-byte ICMP header must follow the IP header.
    if (length < h + 8)
        return false;
    const uint8_t *icmp = data + h;
    const uint8_t *idAndSequence = nullptr;
    if (icmp[0] == kEchoReply) {
        // A late reply of an earlier probe to another host must not count for this one.
        if (sender != target)
            return false;
        idAndSequence = icmp + 4;
    } else if (icmp[0] == kTimeExceeded && withIpHeader) {
        // Quotes our request: its IPv4 header, then the first 8 bytes of the echo request.
        const uint8_t *quoted = icmp + 8;
        const size_t q = size_t(quoted[0] & 0x0F) * 4;
        // q < 20 refuses a quoted header too short to hold its destination address at offset 16.
        // The length check covers the quoted header plus the 8 quoted ICMP bytes.
        if (q < 20 || length < h + 8 + q + 8 || readAddress(quoted + 16) != target)
            return false;
        idAndSequence = quoted + q + 4;
    } else {
        return false;
    }
    // The identifier bytes must match as sent, and the sequence must be 0, the only one
    // buildRequest uses.
    if (idAndSequence[0] != idBytes[0] || idAndSequence[1] != idBytes[1] || idAndSequence[2] != 0
        || idAndSequence[3] != 0)
        return false;
    *payloadBytes = length - h - 8;
    // For a time-exceeded message, payloadBytes counts the quoted header and bytes, not echo data.
    return true;
}

PingOutcome probeHost(const QString &host, int timeoutMs)
{
    // An empty host fails before anything is printed.
    if (host.isEmpty())
        return PingOutcome::Failed;
    const QByteArray name = host.toLocal8Bit();
    in_addr address{};
    if (!resolve(name, &address))
        return PingOutcome::Failed;
    char addressText[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &address, addressText, sizeof addressText);
    // target is in host order, as readAddress and ntohl(from) produce it.
    const uint32_t target = ntohl(address.s_addr);

    bool datagram = false;
    Socket socket(openEchoSocket(&datagram));
    if (socket.fd() < 0) {
        out("Create socket error\n");
        return PingOutcome::Failed;
    }
    if (!setTimeouts(socket.fd(), timeoutMs))
        return PingOutcome::Failed;

    uint8_t request[kRequestSize];
    buildRequest(request);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = address;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point sentAt = Clock::now();
    // A short or failed send is reported as unreachable and returns without statistics.
    if (::sendto(socket.fd(), request, kRequestSize, 0, reinterpret_cast<sockaddr *>(&to), sizeof to)
        != ssize_t(kRequestSize)) {
        out("\nDestination host unreachable.");
        return PingOutcome::Failed;
    }

    // The datagram socket's identifier is chosen by the kernel (its local "port"), which also
    // rewrites it in the request: replies carry that one, not ours.
    uint8_t idBytes[2] = {request[4], request[5]};
    if (datagram) {
        sockaddr_in local{};
        socklen_t localLength = sizeof local;
        // If getsockname fails, the identifier from the request stays in use.
        if (getsockname(socket.fd(), reinterpret_cast<sockaddr *>(&local), &localLength) == 0)
            std::memcpy(idBytes, &local.sin_port, 2);
    }

    // Other hosts' ICMP traffic reaches a raw socket too; it is skipped, but the whole wait
    // stays within the time-out.
    const Clock::time_point deadline = sentAt + std::chrono::milliseconds(timeoutMs);
    bool answered = false;
    for (;;) {
        // The time left is recomputed on each pass, so skipped messages and EINTR retries shrink
        // the wait instead of restarting it.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd pfd{socket.fd(), POLLIN, 0};
        // With no time left, poll is not called and ready 0 ends the wait as a time-out.
        const int ready = left.count() > 0 ? ::poll(&pfd, 1, int(left.count())) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            out("\nRequest time out.");
            break;
        }
        uint8_t buffer[kReceiveBufferSize];
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        // Any other poll error becomes -1 here, so it reaches the errno check below with poll's
        // errno.
        const ssize_t received = ready < 0 ? -1
                                           : ::recvfrom(socket.fd(), buffer, sizeof buffer, MSG_DONTWAIT,
                                                        reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (received < 0) {
            // With MSG_DONTWAIT, a readiness that yields no message returns EAGAIN and goes back
            // to poll instead of blocking past the deadline.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            err("\nFailed to call recvfrom\nerror code:%d\n", errno);
            return PingOutcome::Failed;
        }
        size_t payload = 0;
        // Datagram sockets deliver the ICMP message without its IP header, hence !datagram.
        if (!echoAnswerMatches(buffer, size_t(received), !datagram, ntohl(from.sin_addr.s_addr),
                               target, idBytes, &payload))
            continue;
        const long long elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sentAt).count();
        char sender[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &from.sin_addr, sender, sizeof sender);
        // A reply under 1 ms rounds to 0 and is printed as time<1 ms.
        if (elapsed != 0)
            out("\nReplay from %s: bytes=%zu time=%lldms", sender, payload, elapsed);
        else
            out("\nReplay from %s: bytes=%zu time<1 ms", sender, payload);
        // Flushed because the reply line ends without a newline.
        std::fflush(stdout);
        answered = true;
        break;
    }
    printStatistics(addressText, answered);
    std::fflush(stdout);
    // Statistics are printed for an answer and for a time-out alike; the Failed paths return
    // before them.
    return answered ? PingOutcome::Answered : PingOutcome::NoAnswer;
}

PingOutcome probeHostQuietly(const QString &host, int timeoutMs)
{
    // The flag is per thread, so a quiet probe on a worker thread does not silence a probe
    // printing on another thread.
    tQuiet = true;
    const PingOutcome outcome = probeHost(host, timeoutMs);
    tQuiet = false;
    return outcome;
}

bool pingHost(const QString &host, int timeoutMs)
{
    // NoAnswer and Failed both give false.
    return probeHost(host, timeoutMs) == PingOutcome::Answered;
}
