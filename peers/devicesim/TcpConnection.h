#pragma once
// One accepted TCP connection on the event loop: frames in (reassembled by proto::FrameBuffer),
// bytes out through a send queue. Owners hold it by shared_ptr; it keeps itself alive while one
// of its own callbacks runs.
//
// What a peer can make it hold is bounded: a connection that sends no whole frame for the idle
// time-out, or stays inside one frame for the frame time-out, is closed; a frame is at most
// the protocol's largest. With TLS, the handshake (from the accept) and a record not yet whole
// count as being inside a frame, so a peer that connects and stalls, or stops halfway through
// a record, meets the frame time-out too. The memory of all connections together (the bytes
// of unfinished frames and unsent answers, and each TLS session's estimated share, see
// sim::TlsServerSession::memoryEstimate) stays within the budget (setMemoryBudget): the connection whose
// unfinished frame is the oldest is closed to make room, and a new connection is refused when
// none can be. Every open connection is known process-wide, so when descriptors run out the
// quietest one can make room for a new one (closeQuietest()).
#include "EventLoop.h"
#include "SimSocket.h"
#include "devices/protocol/Frame.h"
#include "DeviceTls.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <string>

class TcpConnection : public std::enable_shared_from_this<TcpConnection> {
public:
    using FrameHandler = std::function<void(const proto::Frame &)>;
    using CloseHandler = std::function<void(const std::string &why)>;
    using Clock = EventLoop::Clock;

    static constexpr qsizetype kMaxQueuedBytes = 1024 * 1024;           // per connection, unsent
    static constexpr int64_t kDefaultMemoryBudget = 64 * 1024 * 1024;   // all connections

    TcpConnection(EventLoop &loop, sim::Socket socket, const sim::Endpoint &peer);
    ~TcpConnection();

    // Speaks TLS as the device's end with this identity: frames in and out travel inside it.
    // Call before start().
    void enableTls(const std::shared_ptr<sim::TlsIdentity> &identity);
    // The TLS session's exported key material for log-in proofs (empty before the handshake).
    QByteArray tlsBinding() const { return m_tls ? m_tls->binding() : QByteArray(); }

    // Starts reading. Without a frame handler, whatever arrives is read and thrown away.
    void start(FrameHandler onFrame, CloseHandler onClose);
    // Starts reading a byte stream instead of frames (HTTP): onBytes gets what arrives (after
    // TLS). The owner tells, from inside onBytes, where its messages stand (setStreamState),
    // so the idle and frame time-outs and the memory budget work as for frames.
    using StreamHandler = std::function<void(const char *data, size_t size)>;
    void startStream(StreamHandler onBytes, CloseHandler onClose);
    // midMessage: part of a message is held (the frame time-out runs; progress restarts it);
    // heldBytes: what the owner keeps of it. A message that just ended counts as a whole frame.
    void setStreamState(bool midMessage, size_t heldBytes, bool progress = false);
    // Closes once everything queued has been sent.
    void closeWhenSent(const std::string &why);
    // 0 turns a time-out off. The idle time-out counts from the last whole frame (or the
    // accept); the frame time-out from the first byte of a frame not yet complete.
    void setTimeouts(int idleMs, int frameMs);
    void setIdleTimeout(int idleMs) { setTimeouts(idleMs, m_frameMs); }
    // At most bytesPerSecond are read (0: no limit); the sender waits, as behind a slow port.
    void setReceiveRate(int64_t bytesPerSecond);
    // Whether closeQuietest() and an owner's own eviction may pick this connection.
    void setEvictable(bool evictable) { m_evictable = evictable; }
    bool evictable() const { return m_evictable; }
    // When the last whole frame arrived (or the connection was accepted).
    Clock::time_point quietSince() const { return m_lastFrame; }

    void send(const QByteArray &bytes);
    // Sends after ms milliseconds (0: now); nothing happens if the connection closed meanwhile.
    void sendAfter(int ms, const QByteArray &bytes);
    // Closes once; the close handler learns why.
    void close(const std::string &why);
    bool isOpen() const { return m_socket.valid(); }
    const sim::Endpoint &peer() const { return m_peer; }

    // Closes the evictable open connection that has been quiet longest, anywhere in the
    // process. False when there is none.
    static bool closeQuietest(const std::string &why);
    // Memory held by all connections together, as accounted against the budget.
    static int64_t bufferedBytes();
    static void setMemoryBudget(int64_t bytes);

private:
    void onReady(short revents);
    void readSome(bool hungUp);
    void takeFrames(const char *data, size_t size);
    void updateFrameClock();
    void sendWire(const QByteArray &bytes);
    bool makeRoom(size_t bytes);
    void flush();
    void updateEvents();
    size_t receiveAllowance();
    void pauseReading();
    void account();
    void armCheck();
    void check();

    EventLoop &m_loop;
    sim::Socket m_socket;
    sim::Endpoint m_peer;
    proto::FrameBuffer m_in;
    std::unique_ptr<sim::TlsServerSession> m_tls;
    QByteArray m_out;
    FrameHandler m_onFrame;
    StreamHandler m_onBytes;
    CloseHandler m_onClose;
    bool m_streamMid = false;
    size_t m_streamHeld = 0;
    std::string m_closeWhenSent;   // non-empty: close with this reason once m_out is sent

    int m_idleMs = 0;
    int m_frameMs = 0;
    bool m_evictable = true;
    Clock::time_point m_lastFrame;
    Clock::time_point m_frameStart;   // valid while m_inFrame
    bool m_inFrame = false;
    int64_t m_accounted = 0;   // this connection's share of bufferedBytes()
    uint64_t m_checkTimer = 0;
    int64_t m_rate = 0;       // bytes a second, 0: unlimited
    double m_allowance = 0;   // bytes that may be read now
    Clock::time_point m_allowanceAt;
    bool m_readingPaused = false;
    uint64_t m_resumeTimer = 0;
    Clock::time_point m_checkDue;
};
