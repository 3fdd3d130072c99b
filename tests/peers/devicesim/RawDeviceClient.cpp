/*
 * A test client that speaks the device protocol over TLS and over UDP. A Session opens a TCP
 * connection, optionally from a chosen source address, runs the TLS handshake on it and keeps a
 * duplicate of the raw descriptor, so bytes can be written inside or beneath TLS. Framed requests
 * carry the session number and a per-session sequence number. login performs the challenge and
 * proof exchange, stores the returned session number for later frames and checks the device's
 * signature. A session must be connected before any request; a failed connect leaves no TLS
 * session, and the calls that need one then report Closed or false.
 */
#include "RawDeviceClient.h"

#include "devices/protocol/Bytes.h"
#include "devices/protocol/Proof.h"

#include <arpa/inet.h>
#include <climits>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rawclient {

// The port argument overrides whatever parse wrote into the endpoint.
proto::Endpoint endpoint(const QString &address, quint16 port)
{
    proto::Endpoint e;
    proto::Endpoint::parse(address.toStdString(), port, &e);
    e.port = port;
    return e;
}

proto::IoStatus Session::connectFrom(const QString &source, const QString &address, quint16 port,
                                     int timeoutMs)
{
    // The old TLS session is dropped first, so a failed attempt never leaves the previous
    // connection usable.
    m_tls.reset();
    proto::Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // Source port 0 lets the kernel pick the local port; only the address is fixed.
    local.sin_addr.s_addr = htonl(endpoint(source, 0).address);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_addr.s_addr = htonl(endpoint(address, port).address);
    remote.sin_port = htons(port);
    if (!socket.valid() || ::bind(socket.fd(), reinterpret_cast<sockaddr *>(&local), sizeof local) != 0
        || ::connect(socket.fd(), reinterpret_cast<sockaddr *>(&remote), sizeof remote) != 0)
        return proto::IoStatus::Error;
    ::fcntl(socket.fd(), F_SETFL, ::fcntl(socket.fd(), F_GETFL) | O_NONBLOCK);
    // The duplicate refers to the same connection and is kept outside the TLS client, so
    // sendBeneathTls can inject plain bytes between TLS records.
    m_raw = proto::Socket(::dup(socket.fd()));
    m_tls = std::make_unique<proto::TlsClient>();
    const proto::IoStatus status = m_tls->handshake(std::move(socket), proto::Deadline(timeoutMs));
    if (status != proto::IoStatus::Ok)
        m_tls.reset();
    return status;
}

proto::IoStatus Session::connect(const QString &address, quint16 port, int timeoutMs)
{
    proto::IoStatus status = proto::IoStatus::Error;
    proto::Socket socket = proto::tcpConnect(endpoint(address, port), timeoutMs, &status);
    m_tls.reset();
    if (!socket.valid())
        return status;
    m_raw = proto::Socket(::dup(socket.fd()));
    m_tls = std::make_unique<proto::TlsClient>();
    status = m_tls->handshake(std::move(socket), proto::Deadline(timeoutMs));
    if (status != proto::IoStatus::Ok)
        m_tls.reset();
    return status;
}

proto::ReadStatus Session::request(uint16_t id, const QByteArray &payload, proto::Frame *reply,
                                   int timeoutMs)
{
    // Without a TLS session, Closed is reported rather than Error.
    if (!m_tls)
        return proto::ReadStatus::Closed;
    // The sequence number advances before each request is written, even when the write then fails.
    if (proto::writeFrame(*m_tls, id, m_session, ++m_sequence, payload, proto::Deadline(timeoutMs))
        != proto::IoStatus::Ok)
        return proto::ReadStatus::Error;
    return receive(reply, timeoutMs);
}

proto::ReadStatus Session::receive(proto::Frame *frame, int timeoutMs)
{
    if (!m_tls)
        return proto::ReadStatus::Closed;
    return proto::readFrame(*m_tls, frame, proto::Deadline(timeoutMs));
}

bool Session::sendRaw(const QByteArray &bytes)
{
    // The bytes go unframed through TLS, so a test can send arbitrary bytes that are encrypted but
    // not valid frames.
    return m_tls
        && m_tls->sendAll(bytes.constData(), size_t(bytes.size()), proto::Deadline(2000))
               == proto::IoStatus::Ok;
}

bool Session::sendBeneathTls(const QByteArray &bytes)
{
    return m_raw.valid()
        && proto::sendAll(m_raw, bytes.constData(), size_t(bytes.size()), proto::Deadline(2000))
               == proto::IoStatus::Ok;
}

int Session::loginWith(const QString &user, const ProofMaker &makeProof, proto::ReadStatus *status,
                       int timeoutMs)
{
    proto::ReadStatus dummy;
    // When the caller passes no status pointer, st points at a local so the code below can always
    // assign it.
    proto::ReadStatus &st = status ? *status : dummy;
    const QByteArray name = user.toLatin1();
    proto::Frame reply;
    m_loginReply.clear();
    st = request(proto::MSG_LOGIN_CHALLENGE, proto::nameField(name.constData()), &reply, timeoutMs);
    if (st != proto::ReadStatus::Ok)
        return 0;
    // The challenge reply holds a 4-byte result, then kNonceSize bytes of nonce, then the encoded
    // KDF parameters.
    const QByteArray nonce = reply.payload.mid(4, proto::kNonceSize);
    proto::KdfParams kdf;
    proto::KdfParams::decode(reply.payload.mid(4 + proto::kNonceSize), &kdf);
    // The proof is computed by the caller's function, which also receives the TLS binding, so a
    // proof is tied to this TLS connection.
    const QByteArray proof = makeProof(nonce, kdf, m_tls->binding());
    st = request(proto::MSG_LOGIN, proto::nameField(name.constData()) + proof, &reply, timeoutMs);
    if (st != proto::ReadStatus::Ok)
        return 0;
    // A positive result is the session number that later frames carry; zero or negative results
    // leave m_session unchanged.
    const int r = result(reply);
    if (r > 0)
        m_session = uint32_t(r);
    // The reply is kept even on refusal so login can read the device information from it.
    m_loginReply = reply.payload;
    return r;
}

int Session::login(const QString &user, const QString &password, proto::ReadStatus *status,
                   QByteArray *deviceInfo, int timeoutMs)
{
    const QByteArray name = user.toLatin1();
    QByteArray message, serverKey;
    const int r = loginWith(
        user, [&](const QByteArray &nonce, const proto::KdfParams &kdf, const QByteArray &binding) {
            const proto::PasswordKeys keys = proto::derivePasswordKeys(password.toUtf8(), kdf);
            message = proto::loginMessage(nonce, name.constData(), binding);
            serverKey = keys.serverKey;
            return proto::clientProof(keys, message);
        },
        status, timeoutMs);
    // A successful reply: the device's signature, then the information block.
    m_signed = r > 0 && m_loginReply.mid(4, proto::kSignatureSize) == proto::serverSignature(serverKey, message);
    if (deviceInfo)
        *deviceInfo = r > 0 ? m_loginReply.mid(4 + proto::kSignatureSize) : m_loginReply.mid(4);
    return r;
}

bool Session::closedByPeer(int timeoutMs)
{
    char byte;
    size_t got = 0;
    for (;;) {
        if (!m_tls)
            return true;
        // Bytes that arrive are read and discarded one at a time until the peer closes. Each read
        // gets a fresh deadline, so steady data can extend the total wait beyond timeoutMs.
        const proto::IoStatus s = m_tls->receiveSome(&byte, 1, &got, proto::Deadline(timeoutMs));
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
    // The socket binds to the target's own address with an ephemeral port, so replies come back
    // over the same interface.
    proto::Socket socket = proto::udpBind(proto::Endpoint{to.address, 0});
    if (!socket.valid() || proto::sendTo(socket, datagram.constData(), size_t(datagram.size()), to) != proto::IoStatus::Ok)
        return answers;
    // One deadline covers all receives, so collection stops waitMs after the send however many
    // answers arrive.
    const proto::Deadline deadline(waitMs);
    // The buffer is one byte longer than the largest frame, so an over-long datagram reaches
    // decodeDatagram with its excess rather than cut down to a maximal length.
    char buffer[proto::kHeaderSize + proto::kMaxUdpPayload + 1];
    for (;;) {
        size_t got = 0;
        proto::Endpoint source;
        if (proto::receiveFrom(socket, buffer, sizeof buffer, &got, &source, deadline)
            != proto::IoStatus::Ok)
            break;
        proto::Frame frame;
        // Only datagrams that decode are kept, and from receives a source only for those, so the
        // two lists stay aligned by index.
        if (got <= sizeof buffer && proto::decodeDatagram(buffer, got, &frame)) {
            answers << frame;
            if (from)
                *from << source;
        }
    }
    return answers;
}

}   // namespace rawclient
