#include "RawDeviceClient.h"

#include "devices/protocol/Bytes.h"
#include "devices/protocol/Proof.h"

#include <climits>

namespace rawclient {

proto::Endpoint endpoint(const QString &address, quint16 port)
{
    proto::Endpoint e;
    proto::Endpoint::parse(address.toStdString(), port, &e);
    e.port = port;
    return e;
}

proto::IoStatus Session::connect(const QString &address, quint16 port, int timeoutMs)
{
    proto::IoStatus status = proto::IoStatus::Error;
    m_socket = proto::tcpConnect(endpoint(address, port), timeoutMs, &status);
    return status;
}

proto::ReadStatus Session::request(uint16_t id, const QByteArray &payload, proto::Frame *reply,
                                   int timeoutMs)
{
    if (proto::writeFrame(m_socket, id, m_session, ++m_sequence, payload, proto::Deadline(timeoutMs))
        != proto::IoStatus::Ok)
        return proto::ReadStatus::Error;
    return receive(reply, timeoutMs);
}

proto::ReadStatus Session::receive(proto::Frame *frame, int timeoutMs)
{
    return proto::readFrame(m_socket, frame, proto::Deadline(timeoutMs));
}

bool Session::sendRaw(const QByteArray &bytes)
{
    return proto::sendAll(m_socket, bytes.constData(), size_t(bytes.size()), proto::Deadline(2000))
        == proto::IoStatus::Ok;
}

int Session::login(const QString &user, const QString &password, proto::ReadStatus *status,
                   QByteArray *deviceInfo, int timeoutMs)
{
    proto::ReadStatus dummy;
    proto::ReadStatus &st = status ? *status : dummy;
    const QByteArray name = user.toLatin1();
    proto::Frame reply;
    st = request(proto::MSG_LOGIN_CHALLENGE, proto::nameField(name.constData()), &reply, timeoutMs);
    if (st != proto::ReadStatus::Ok)
        return 0;
    const QByteArray nonce = reply.payload.mid(4, proto::kNonceSize);
    const QByteArray proof = proto::loginProof(password.toLatin1(), nonce, name.constData());
    st = request(proto::MSG_LOGIN, proto::nameField(name.constData()) + proof, &reply, timeoutMs);
    if (st != proto::ReadStatus::Ok)
        return 0;
    const int r = result(reply);
    if (r > 0)
        m_session = uint32_t(r);
    if (deviceInfo)
        *deviceInfo = reply.payload.mid(4);
    return r;
}

bool Session::closedByPeer(int timeoutMs)
{
    char byte;
    size_t got = 0;
    for (;;) {
        const proto::IoStatus s = proto::receiveSome(m_socket, &byte, 1, &got, proto::Deadline(timeoutMs));
        if (s == proto::IoStatus::Closed)
            return true;
        if (s != proto::IoStatus::Ok)
            return false;   // time-out or error: still open (or unknown)
    }
}

int result(const proto::Frame &reply)
{
    if (reply.payload.size() < 4)
        return INT_MIN;
    return proto::getI32(reinterpret_cast<const uint8_t *>(reply.payload.constData()));
}

QList<proto::Frame> exchange(const proto::Endpoint &to, const QByteArray &datagram, int waitMs,
                             QList<proto::Endpoint> *from)
{
    QList<proto::Frame> answers;
    proto::Socket socket = proto::udpBind(proto::Endpoint{to.address, 0});
    if (!socket.valid() || proto::sendTo(socket, datagram.constData(), size_t(datagram.size()), to)
                               != proto::IoStatus::Ok)
        return answers;
    const proto::Deadline deadline(waitMs);
    char buffer[proto::kHeaderSize + proto::kMaxUdpPayload + 1];
    for (;;) {
        size_t got = 0;
        proto::Endpoint source;
        if (proto::receiveFrom(socket, buffer, sizeof buffer, &got, &source, deadline)
            != proto::IoStatus::Ok)
            break;
        proto::Frame frame;
        if (got <= sizeof buffer && proto::decodeDatagram(buffer, got, &frame)) {
            answers << frame;
            if (from)
                *from << source;
        }
    }
    return answers;
}

} // namespace rawclient
