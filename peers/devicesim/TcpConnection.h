#pragma once
// One accepted TCP connection on the event loop: frames in (reassembled by proto::FrameBuffer),
// bytes out through a send queue. Owners hold it by shared_ptr; it keeps itself alive while one
// of its own callbacks runs.
#include "EventLoop.h"
#include "devices/protocol/Frame.h"
#include "devices/protocol/Socket.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <string>

class TcpConnection : public std::enable_shared_from_this<TcpConnection> {
public:
    using FrameHandler = std::function<void(const proto::Frame &)>;
    using CloseHandler = std::function<void(const std::string &why)>;

    TcpConnection(EventLoop &loop, proto::Socket socket, const proto::Endpoint &peer);
    ~TcpConnection();

    // Starts reading. Without a frame handler, whatever arrives is read and thrown away.
    void start(FrameHandler onFrame, CloseHandler onClose);
    void send(const QByteArray &bytes);
    // Sends after ms milliseconds (0: now); nothing happens if the connection closed meanwhile.
    void sendAfter(int ms, const QByteArray &bytes);
    // Closes once; the close handler learns why.
    void close(const std::string &why);
    bool isOpen() const { return m_socket.valid(); }
    const proto::Endpoint &peer() const { return m_peer; }

private:
    void onReady(short revents);
    void readSome();
    void flush();
    void updateEvents();

    EventLoop &m_loop;
    proto::Socket m_socket;
    proto::Endpoint m_peer;
    proto::FrameBuffer m_in;
    QByteArray m_out;
    FrameHandler m_onFrame;
    CloseHandler m_onClose;
};
