#pragma once
// TLS 1.3 for device sessions, the client's end (docs/device-protocol.md, "Sessions"). A device
// proves itself with its own key pair: a self-signed certificate whose subject common name is its
// MAC. There is no authority to check it against; the SDK pins the public key by MAC
// (KnownDevices).
#include "base/Socket.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>

typedef struct ssl_st SSL;
typedef struct ssl_session_st SSL_SESSION;

namespace proto {

// What a client keeps of a finished session to resume it later (a TLS 1.3 ticket and the
// secret behind it, in memory only). Only the device that completed the original handshake can
// complete a resumed one; the resumed session reports that handshake's certificate.
using TlsTicket = std::shared_ptr<SSL_SESSION>;

// "SHA256:<base64 without padding>" of a public key, as shown to people.
QString keyFingerprint(const QByteArray &publicKeyDer);

// The client's end over a connected socket: every wait ends at a deadline. Owns the socket.
class TlsClient {
public:
    TlsClient() = default;
    ~TlsClient();
    TlsClient(const TlsClient &) = delete;
    TlsClient &operator=(const TlsClient &) = delete;
    // Moving hands the connection and its TLS state on; the source is left closed.
    TlsClient(TlsClient &&other) noexcept;
    TlsClient &operator=(TlsClient &&other) noexcept;

    // The TLS 1.3 handshake, offering to resume the session of ticket when one is given (the
    // device may refuse and make a full handshake). Timeout, Closed or Error on failure (*error
    // says why).
    IoStatus handshake(Socket socket, const Deadline &deadline, std::string *error = nullptr,
                       const TlsTicket &ticket = TlsTicket());
    // Whether the handshake resumed the ticket's session.
    bool resumed() const;
    // A ticket for resuming this session later; empty until the device has sent one (it does so
    // after the handshake, so ask after the first reply has been read).
    TlsTicket ticket() const;
    IoStatus sendAll(const void *data, size_t size, const Deadline &deadline);
    // Between 1 and capacity decrypted bytes, or Closed / Timeout / Error.
    IoStatus receiveSome(void *data, size_t capacity, size_t *received, const Deadline &deadline);
    IoStatus receiveExact(void *data, size_t size, const Deadline &deadline);
    // True when decrypted bytes or the connection's end wait to be read.
    bool waitReadable(const Deadline &deadline);
    // Stops both directions; safe from another thread while one waits.
    void shutdown() { m_socket.shutdown(); }
    bool valid() const { return m_ssl != nullptr && m_socket.valid(); }

    QByteArray peerPublicKey() const;   // SubjectPublicKeyInfo of the device's certificate
    QString peerName() const;           // its subject common name (the device's MAC)
    QByteArray binding() const;

private:
    IoStatus waitFor(int sslResult, const Deadline &deadline);
    Socket m_socket;
    SSL *m_ssl = nullptr;
};

}   // namespace proto
