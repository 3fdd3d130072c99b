#pragma once
// A listening TCP socket on the event loop that hands each accepted connection to its owner.
//
// When accept fails for want of descriptors or memory (EMFILE, ENFILE, ENOBUFS, ENOMEM) the
// pending connection stays queued and the socket stays readable: polling it on would spin. So
// the quietest evictable connection of the process is closed to make room (see
// TcpConnection::closeQuietest); when there is none, this listener is not polled for
// kBackoffMs and then tried again. The process logs one line when such an episode begins and
// one when accepting works again, not one per attempt.
#include "EventLoop.h"
#include "SimSocket.h"

#include <functional>

class Listener {
public:
    using AcceptHandler = std::function<void(sim::Socket, const sim::Endpoint &peer)>;
    static constexpr int kBackoffMs = 250;
    static constexpr int kAcceptsPerTurn = 16;   // then the loop serves others first

    explicit Listener(EventLoop &loop) : m_loop(loop) {}
    ~Listener() { close(); }
    Listener(const Listener &) = delete;
    Listener &operator=(const Listener &) = delete;

    // Takes a listening socket (an invalid one just closes) and starts accepting.
    void open(sim::Socket socket, AcceptHandler onAccept);
    void close();
    bool isOpen() const { return m_socket.valid(); }
    sim::Endpoint localEndpoint() const { return m_socket.localEndpoint(); }

private:
    void watch();
    void onReadable();
    void pause();

    EventLoop &m_loop;
    sim::Socket m_socket;
    AcceptHandler m_onAccept;
    uint64_t m_resumeTimer = 0;
};
