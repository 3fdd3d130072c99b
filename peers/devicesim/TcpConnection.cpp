#include "TcpConnection.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

namespace {
constexpr qsizetype kMaxQueued = 8 * 1024 * 1024;   // a peer that reads nothing is dropped
}

TcpConnection::TcpConnection(EventLoop &loop, proto::Socket socket, const proto::Endpoint &peer)
    : m_loop(loop), m_socket(std::move(socket)), m_peer(peer)
{
}

TcpConnection::~TcpConnection()
{
    if (m_socket.valid())
        m_loop.unwatch(m_socket.fd());
}

void TcpConnection::start(FrameHandler onFrame, CloseHandler onClose)
{
    m_onFrame = std::move(onFrame);
    m_onClose = std::move(onClose);
    std::weak_ptr<TcpConnection> weak = shared_from_this();
    m_loop.watch(m_socket.fd(), POLLIN, [weak](short revents) {
        if (auto self = weak.lock())
            self->onReady(revents);
    });
}

void TcpConnection::onReady(short revents)
{
    auto self = shared_from_this();
    if (revents & POLLOUT)
        flush();
    if (isOpen() && (revents & (POLLIN | POLLHUP | POLLERR)))
        readSome();
}

void TcpConnection::readSome()
{
    char buffer[65536];
    const ssize_t n = ::recv(m_socket.fd(), buffer, sizeof buffer, 0);
    if (n == 0)
        return close("closed by peer");
    if (n < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            close(std::string("receive failed: ") + strerror(errno));
        return;
    }
    if (!m_onFrame)
        return;
    size_t used = 0;
    while (isOpen()) {
        used += m_in.feed(buffer + used, size_t(n) - used);
        proto::Frame frame;
        const auto status = m_in.next(&frame);
        if (status == proto::FrameBuffer::Status::Malformed)
            return close("malformed frame (bad start marker or length)");
        if (status == proto::FrameBuffer::Status::NeedMore && used >= size_t(n))
            return;
        if (status == proto::FrameBuffer::Status::Frame)
            m_onFrame(frame);
    }
}

void TcpConnection::send(const QByteArray &bytes)
{
    if (!isOpen())
        return;
    if (m_out.size() + bytes.size() > kMaxQueued)
        return close("peer does not read its answers");
    m_out.append(bytes);
    flush();
}

void TcpConnection::sendAfter(int ms, const QByteArray &bytes)
{
    if (ms <= 0)
        return send(bytes);
    std::weak_ptr<TcpConnection> weak = shared_from_this();
    m_loop.after(ms, [weak, bytes] {
        if (auto self = weak.lock())
            self->send(bytes);
    });
}

void TcpConnection::flush()
{
    while (isOpen() && !m_out.isEmpty()) {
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
    updateEvents();
}

void TcpConnection::updateEvents()
{
    if (isOpen())
        m_loop.setEvents(m_socket.fd(), short(POLLIN | (m_out.isEmpty() ? 0 : POLLOUT)));
}

void TcpConnection::close(const std::string &why)
{
    if (!isOpen())
        return;
    auto self = shared_from_this();
    m_loop.unwatch(m_socket.fd());
    m_socket.close();
    m_out.clear();
    if (m_onClose) {
        CloseHandler onClose = std::move(m_onClose);
        m_onClose = nullptr;
        onClose(why);
    }
}
