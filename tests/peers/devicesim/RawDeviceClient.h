#pragma once
// A bare client of the device protocol for testing devicesim: frames built and read with the
// shared codec, no SDK logic in between.
#include "base/Socket.h"
#include "devices/protocol/Frame.h"
#include "devices/protocol/Proof.h"
#include "devices/sdk/FrameIo.h"
#include "devices/sdk/TlsClient.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace rawclient {

proto::Endpoint endpoint(const QString &address, quint16 port);

// One TCP session, inside TLS as every session is.
class Session {
public:
    // IoStatus::Ok, Refused, Timeout...
    proto::IoStatus connect(const QString &address, quint16 port = 34567, int timeoutMs = 2000);
    // The same from a chosen local address (a requester elsewhere on the segment).
    proto::IoStatus connectFrom(const QString &source, const QString &address, quint16 port = 34567,
                                int timeoutMs = 2000);
    // Sends a request and waits for one frame; ReadStatus tells timeouts and broken frames.
    proto::ReadStatus request(uint16_t id, const QByteArray &payload, proto::Frame *reply,
                              int timeoutMs = 3000);
    proto::ReadStatus receive(proto::Frame *frame, int timeoutMs = 3000);
    bool sendRaw(const QByteArray &bytes);
    // Writes bytes on the connection beneath TLS (to play a peer that sends half a record).
    bool sendBeneathTls(const QByteArray &bytes);
    // Challenge and log-in; the LOGIN reply's result (session id or error code), or 0 with
    // *status telling why no reply came. *deviceInfo: the information block of a successful
    // log-in; signedByDevice() tells whether the device's signature came with it and was right.
    int login(const QString &user, const QString &password,
              proto::ReadStatus *status = nullptr, QByteArray *deviceInfo = nullptr,
              int timeoutMs = 3000);
    bool signedByDevice() const { return m_signed; }
    // The same with the proof makeProof makes from the challenge's nonce and cost and the
    // session's binding: a client that knows something other than the password.
    using ProofMaker = std::function<QByteArray(const QByteArray &nonce, const proto::KdfParams &kdf,
                                                const QByteArray &binding)>;
    int loginWith(const QString &user, const ProofMaker &makeProof, proto::ReadStatus *status = nullptr,
                  int timeoutMs = 3000);
    // True when the device closed the connection within timeoutMs.
    bool closedByPeer(int timeoutMs = 2000);
    void close()
    {
        m_tls.reset();
        m_raw.close();
    }
    // The device's key (after connect).
    uint32_t sessionId() const { return m_session; }

private:
    std::unique_ptr<proto::TlsClient> m_tls;
    proto::Socket m_raw;   // the same connection, beneath TLS
    uint32_t m_session = 0;
    uint32_t m_sequence = 100;
    bool m_signed = false;
    QByteArray m_loginReply;   // the last LOGIN reply's payload
};

// A reply's int32 result (INT_MIN when the payload is shorter).
int result(const proto::Frame &reply);

// UDP: sends one datagram to the destination and gathers every answer for waitMs.
QList<proto::Frame> exchange(const proto::Endpoint &to, const QByteArray &datagram, int waitMs,
                             QList<proto::Endpoint> *from = nullptr);

}   // namespace rawclient
