/*
 * Handles one non-blocking TCP connection on the event loop. It reads either whole protocol frames
 * (start) or a raw byte stream (startStream), optionally through a TLS server session, and queues
 * answers that are written as fast as the socket accepts them. Every connection of the process
 * shares one memory budget. Each connection reports what it holds through account(), and makeRoom
 * closes the connections whose unfinished frames began earliest when new bytes would exceed the
 * budget. One check timer enforces the idle and frame time-outs, and an optional receive rate
 * pauses reading. A connection must be owned by a shared_ptr, because start and the timers use
 * shared_from_this and keep only weak references. close may run from inside almost any step, so
 * later steps test isOpen.
 */
#include "TcpConnection.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <poll.h>
#include <set>
#include <sys/socket.h>

namespace {

// A connection is inserted by the constructor when its socket is valid and removed by close and by
// the destructor, so makeRoom and closeQuietest visit only live, open objects.
std::set<TcpConnection *> g_open;   // every open connection of the process
// The sum of every connection's m_accounted; each account() adds only the change in its own share.
int64_t g_buffered = 0;             // the memory they hold (see account())
int64_t g_budget = TcpConnection::kDefaultMemoryBudget;

std::string millis(int ms)
{
    return std::to_string(ms) + " ms";
}

}   // namespace

// m_lastFrame starts at construction, so the idle time-out counts from the accept.
TcpConnection::TcpConnection(EventLoop &loop, sim::Socket socket, const sim::Endpoint &peer)
    : m_loop(loop), m_socket(std::move(socket)), m_peer(peer), m_lastFrame(Clock::now())
{
    if (m_socket.valid())
        g_open.insert(this);
}

// After close m_accounted is zero, so the subtraction matters only when the object dies open.
// Delayed sends from sendAfter are not cancelled here, but they hold only weak pointers.
TcpConnection::~TcpConnection()
{
    if (m_socket.valid())
        m_loop.unwatch(m_socket.fd());
    if (m_checkTimer)
        m_loop.cancel(m_checkTimer);
    if (m_resumeTimer)
        m_loop.cancel(m_resumeTimer);
    g_buffered -= m_accounted;
    g_open.erase(this);
}

// The socket callback holds only a weak pointer, so the event loop never keeps a connection alive.
void TcpConnection::start(FrameHandler onFrame, CloseHandler onClose)
{
    m_onFrame = std::move(onFrame);
    m_onClose = std::move(onClose);
    std::weak_ptr<TcpConnection> weak = shared_from_this();
    m_loop.watch(m_socket.fd(), POLLIN, [weak](short revents) {
        if (auto self = weak.lock())
            self->onReady(revents);
    });
    if (m_tls) {
        // The handshake is the first frame: it is owed from the accept on.
        m_inFrame = true;
        m_frameStart = Clock::now();
        // The TLS session's memory is claimed up front. When the budget cannot hold it, makeRoom
        // has already closed this connection, so start returns without accounting.
        if (!makeRoom(m_tls->memoryEstimate()))
            return;
        account();
    }
}

// In stream mode the frame handler is null; takeFrames checks m_onBytes first and passes every
// received byte to it.
void TcpConnection::startStream(StreamHandler onBytes, CloseHandler onClose)
{
    m_onBytes = std::move(onBytes);
    start(nullptr, std::move(onClose));
}

// The stream handler reports its message state here. Ending a message counts as a request for the
// idle time-out, progress inside a message restarts the frame time-out, and heldBytes is counted
// in account().
void TcpConnection::setStreamState(bool midMessage, size_t heldBytes, bool progress)
{
    const Clock::time_point now = Clock::now();
    if (m_streamMid && !midMessage)
        m_lastFrame = now;
    if (midMessage && progress)
        m_frameStart = now;
    m_streamMid = midMessage;
    m_streamHeld = heldBytes;
}

void TcpConnection::closeWhenSent(const std::string &why)
{
    if (!isOpen())
        return;
    // An empty reason gets a default text. The close itself happens in flush once the queue is
    // empty, which may be right away.
    m_closeWhenSent = why.empty() ? std::string("closed after the answer") : why;
    flush();
}

void TcpConnection::enableTls(const std::shared_ptr<sim::TlsIdentity> &identity)
{
    m_tls = std::make_unique<sim::TlsServerSession>(identity);
}

void TcpConnection::setTimeouts(int idleMs, int frameMs)
{
    // A negative value turns the time-out off, just as 0 does.
    m_idleMs = idleMs > 0 ? idleMs : 0;
    m_frameMs = frameMs > 0 ? frameMs : 0;
    if (isOpen())
        armCheck();
}

void TcpConnection::setReceiveRate(int64_t bytesPerSecond)
{
    // 0 means unlimited. The allowance starts empty, so the first rated read waits for it to grow.
    m_rate = std::max<int64_t>(0, bytesPerSecond);
    m_allowance = 0;
    m_allowanceAt = Clock::now();
}

// Bytes that may be read now: the allowance grows at the rate, up to a tenth of a second's worth
// (at least one receive buffer), so a paused connection does not catch up in one burst.
size_t TcpConnection::receiveAllowance()
{
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - m_allowanceAt).count();
    const double burst = std::max(double(m_rate) / 10, 65536.0);
    // For example, a rate of 1,250,000 B/s (10 Mbit/s) gives a burst cap of max(125000, 65536) =
    // 125000 bytes, and 20 ms after starting from zero the allowance is 25000. The returned value
    // is truncated, so under one byte gives 0.
    m_allowance = std::min(burst, m_allowance + seconds * double(m_rate));
    m_allowanceAt = now;
    return m_allowance >= 1 ? size_t(m_allowance) : 0;
}

void TcpConnection::pauseReading()
{
    m_readingPaused = true;
    updateEvents();
    // Wait for a whole receive's worth (or what the rate gives in 10 ms, when that is less), so
    // a slow port means fewer, fuller reads rather than a wake-up per millisecond.
    const double chunk = std::min(65536.0, std::max(1.0, double(m_rate) / 100));
    // Only readSome calls this, and only with a nonzero rate, so the division is defined. At
    // 1,250,000 B/s, chunk = min(65536, 12500) = 12500, and from an empty allowance ms =
    // ceil(12500 * 1000 / 1250000) = 10.
    const int ms = int(std::ceil((chunk - m_allowance) * 1000 / double(m_rate)));
    std::weak_ptr<TcpConnection> weak = shared_from_this();
    m_resumeTimer = m_loop.after(std::max(1, ms), [weak] {
        if (auto self = weak.lock()) {
            self->m_resumeTimer = 0;
            self->m_readingPaused = false;
            self->updateEvents();
        }
    });
}

void TcpConnection::onReady(short revents)
{
    // Holds a strong reference so that handlers run by flush or readSome can close the connection
    // and drop its owners without destroying it mid-call. Writing is done before reading.
    auto self = shared_from_this();
    if (revents & POLLOUT)
        flush();
    if (isOpen() && (revents & (POLLIN | POLLHUP | POLLERR)))
        readSome((revents & (POLLHUP | POLLERR)) != 0);
}

void TcpConnection::readSome(bool hungUp)
{
    char buffer[65536];
    size_t wanted = sizeof buffer;
    // A hangup or error reads at once, whatever the rate, so that recv reports the end or the
    // error.
    if (m_rate > 0 && !hungUp) {   // what a closed peer left is read at once
        wanted = std::min(wanted, receiveAllowance());
        if (wanted == 0)
            return pauseReading();
    }
    const ssize_t n = ::recv(m_socket.fd(), buffer, wanted, 0);
    if (n > 0 && m_rate > 0)
        m_allowance -= double(n);
    if (n == 0)
        return close("closed by peer");
    // EAGAIN, EWOULDBLOCK and EINTR only mean nothing can be read now; the next readiness event
    // tries again.
    if (n < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            close(std::string("receive failed: ") + strerror(errno));
        return;
    }
    // With neither handler set, received bytes are discarded.
    if (!m_onFrame && !m_onBytes)
        return;
    // Room for the bytes, and for a TLS record buffer should they begin a record.
    if (!makeRoom(size_t(n) + (m_tls ? sim::TlsServerSession::kRecordBufferBytes : 0)))
        return;
    if (!m_tls)
        return takeFrames(buffer, size_t(n));
    QByteArray plain, wire;
    std::string error;
    // The session may return bytes to send (handshake or alerts) even when it fails, and they are
    // queued before the connection closes on the error.
    const bool fine = m_tls->receive(buffer, size_t(n), &plain, &wire, &error);
    if (!wire.isEmpty())
        sendWire(wire);
    if (!fine)
        return close(error);
    if (isOpen() && !plain.isEmpty())
        return takeFrames(plain.constData(), size_t(plain.size()));
    // No plaintext came out: the bytes only advanced the TLS layer, but its pending record and its
    // memory still change the frame clock and the accounting.
    if (isOpen()) {
        updateFrameClock();
        account();
    }
}

void TcpConnection::takeFrames(const char *data, size_t size)
{
    if (m_onBytes) {
        // Keeps the connection alive while the stream handler runs, since the handler may close
        // it.
        auto self = shared_from_this();
        m_onBytes(data, size);
        if (isOpen()) {
            updateFrameClock();
            account();
        }
        return;
    }
    // Input is fed in pieces as fast as the frame buffer takes it, and each complete frame is
    // handed out, which also counts as a request for the idle time-out. The loop ends when all
    // input is fed and no whole frame remains, or when a handler closes the connection.
    size_t used = 0;
    while (isOpen()) {
        used += m_in.feed(data + used, size - used);
        proto::Frame frame;
        const auto status = m_in.next(&frame);
        if (status == proto::FrameBuffer::Status::Malformed)
            return close("malformed frame (bad start marker or length)");
        if (status == proto::FrameBuffer::Status::NeedMore && used >= size)
            break;
        if (status == proto::FrameBuffer::Status::Frame) {
            m_lastFrame = Clock::now();
            m_inFrame = false;
            m_onFrame(frame);
        }
    }
    if (!isOpen())
        return;
    updateFrameClock();
    account();
}

// Starts the frame time-out when bytes of a frame (or of a TLS record) are owed, stops it
// when none are.
void TcpConnection::updateFrameClock()
{
    // The start time is kept while bytes stay owed, so the frame time-out measures from the first
    // owed byte, not from the latest one.
    const bool owed = m_in.buffered() > 0 || m_streamMid || (m_tls && m_tls->midRecord());
    if (owed && !m_inFrame) {
        m_inFrame = true;
        m_frameStart = Clock::now();
        armCheck();
    } else if (!owed) {
        m_inFrame = false;
    }
}

// Room for bytes more in the process-wide budget: the connections whose unfinished frames
// began longest ago are closed until it fits (this one too, when its own frame is the oldest
// or no other can go).
bool TcpConnection::makeRoom(size_t bytes)
{
    // Only open connections in the middle of a frame that hold accounted memory are candidates.
    // Each close brings g_buffered down through account(), so the loop makes progress.
    while (g_buffered + int64_t(bytes) > g_budget) {
        TcpConnection *oldest = nullptr;
        for (TcpConnection *c : g_open)
            if (c->isOpen() && c->m_inFrame && c->m_accounted > 0
                && (!oldest || c->m_frameStart < oldest->m_frameStart))
                oldest = c;
        if (!oldest || oldest == this) {
            close("connection memory budget spent (unfinished frames and TLS sessions)");
            return false;
        }
        oldest->close("connection memory budget spent; this one's unfinished frame began first");
    }
    return true;
}

void TcpConnection::account()
{
    // Counts the capacity of the send queue, not its length, since that is the memory it holds. A
    // closed connection counts zero.
    const int64_t now = isOpen() ? int64_t(m_in.memoryHeld()) + int64_t(m_out.capacity()) + int64_t(m_streamHeld)
                                       + int64_t(m_tls ? m_tls->memoryEstimate() : 0)
                                 : 0;
    g_buffered += now - m_accounted;
    m_accounted = now;
}

void TcpConnection::armCheck()
{
    // The due time is the earlier of the idle and frame deadlines, and max means neither applies.
    // A set timer that is due later than needed, or is no longer needed, is cancelled and
    // replaced.
    Clock::time_point due = Clock::time_point::max();
    if (m_idleMs)
        due = m_lastFrame + std::chrono::milliseconds(m_idleMs);
    if (m_frameMs && m_inFrame)
        due = std::min(due, m_frameStart + std::chrono::milliseconds(m_frameMs));
    if (m_checkTimer && (due == Clock::time_point::max() || due < m_checkDue)) {
        m_loop.cancel(m_checkTimer);
        m_checkTimer = 0;
    }
    if (m_checkTimer || due == Clock::time_point::max())
        return;   // a check due no later than needed is set already (it re-arms itself)
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now());
    std::weak_ptr<TcpConnection> weak = shared_from_this();
    m_checkDue = due;
    // A deadline already past gives 0 ms, so the check runs on the loop's next turn.
    m_checkTimer = m_loop.after(int(std::max<int64_t>(0, left.count())), [weak] {
        if (auto self = weak.lock()) {
            self->m_checkTimer = 0;
            self->check();
        }
    });
}

void TcpConnection::check()
{
    if (!isOpen())
        return;
    const Clock::time_point now = Clock::now();
    // The frame time-out is tested first; while the TLS session is not yet established, the
    // message names the handshake instead.
    if (m_frameMs && m_inFrame && now - m_frameStart >= std::chrono::milliseconds(m_frameMs))
        return close(std::string(m_tls && !m_tls->established() ? "TLS handshake" : "frame")
                     + " unfinished after " + millis(m_frameMs));
    if (m_idleMs && now - m_lastFrame >= std::chrono::milliseconds(m_idleMs))
        return close("no request for " + millis(m_idleMs));
    // Neither deadline has passed, so the timer is set for whichever comes next.
    armCheck();
}

void TcpConnection::send(const QByteArray &bytes)
{
    if (!isOpen())
        return;
    if (!m_tls)
        return sendWire(bytes);
    QByteArray wire;
    std::string error;
    if (!m_tls->send(bytes, &wire, &error))
        return close(error);
    if (!wire.isEmpty())
        sendWire(wire);
}

void TcpConnection::sendWire(const QByteArray &bytes)
{
    if (!isOpen())
        return;
    // This per-connection cap on queued answers applies whatever the shared budget holds, and
    // exceeding it closes the connection.
    if (m_out.size() + bytes.size() > kMaxQueuedBytes)
        return close("peer does not read its answers");
    // Answers are held only until the socket takes them; room for them comes, like room for
    // what arrives, from the connections stalled longest.
    if (!makeRoom(size_t(bytes.size())))
        return;
    m_out.append(bytes);
    flush();
}

void TcpConnection::sendAfter(int ms, const QByteArray &bytes)
{
    if (ms <= 0)
        return send(bytes);
    std::weak_ptr<TcpConnection> weak = shared_from_this();
    // The delayed send holds only a weak pointer, and send checks isOpen, so nothing is sent when
    // the connection is gone or closed by then.
    m_loop.after(ms, [weak, bytes] {
        if (auto self = weak.lock())
            self->send(bytes);
    });
}

void TcpConnection::flush()
{
    while (isOpen() && !m_out.isEmpty()) {
        // MSG_NOSIGNAL makes a write to a vanished peer fail with an error instead of raising
        // SIGPIPE.
        const ssize_t n = ::send(m_socket.fd(), m_out.constData(), size_t(m_out.size()),
                                 MSG_NOSIGNAL);
        if (n > 0) {
            m_out.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        return close(std::string("send failed: ") + strerror(errno));
    }
    if (m_out.isEmpty())
        m_out = QByteArray();   // give the memory back
    if (isOpen() && m_out.isEmpty() && !m_closeWhenSent.empty())
        return close(m_closeWhenSent);
    account();
    updateEvents();
}

void TcpConnection::updateEvents()
{
    if (isOpen())
        m_loop.setEvents(m_socket.fd(),
                         short((m_readingPaused ? 0 : POLLIN) | (m_out.isEmpty() ? 0 : POLLOUT)));
}

void TcpConnection::close(const std::string &why)
{
    if (!isOpen())
        return;
    // Clearing the buffers before account() brings this connection's share to zero. The close
    // handler is moved out before it runs, so it is called at most once, and self keeps the object
    // alive while the handler drops its owners.
    auto self = shared_from_this();
    m_loop.unwatch(m_socket.fd());
    m_socket.close();
    m_out = QByteArray();
    m_in = proto::FrameBuffer();
    m_tls.reset();
    m_inFrame = false;
    m_streamMid = false;
    m_streamHeld = 0;
    account();
    g_open.erase(this);
    if (m_checkTimer) {
        m_loop.cancel(m_checkTimer);
        m_checkTimer = 0;
    }
    if (m_onClose) {
        CloseHandler onClose = std::move(m_onClose);
        m_onClose = nullptr;
        onClose(why);
    }
}

// Closes the evictable open connection whose last frame is the oldest, and returns false when
// there is none.
bool TcpConnection::closeQuietest(const std::string &why)
{
    TcpConnection *quietest = nullptr;
    for (TcpConnection *c : g_open)
        if (c->isOpen() && c->m_evictable && (!quietest || c->m_lastFrame < quietest->m_lastFrame))
            quietest = c;
    if (!quietest)
        return false;
    quietest->close(why);
    return true;
}

int64_t TcpConnection::bufferedBytes()
{
    return g_buffered;
}

void TcpConnection::setMemoryBudget(int64_t bytes)
{
    // The new budget is first applied at the next makeRoom; lowering it closes nothing by itself.
    g_budget = bytes;
}
