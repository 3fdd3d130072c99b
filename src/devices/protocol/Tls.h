#pragma once
// TLS 1.3 for device sessions (docs/device-protocol.md, "Sessions"). A device proves itself with
// its own key pair: a self-signed certificate whose subject common name is its MAC. There is no
// authority to check it against; the client pins the public key by MAC (KnownDevices).
#include "base/Socket.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_session_st SSL_SESSION;
typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;

namespace proto {

// A device's key pair, its certificate, and the server context every session of the device
// shares (made once: a context per session would cost more than the handshake). The context's
// session-ticket keys are its own, so a ticket one identity issued is worth nothing to another.
class TlsIdentity {
public:
    // A fresh Ed25519 key pair and a certificate naming commonName. nullptr on failure.
    static std::shared_ptr<TlsIdentity> generate(const std::string &commonName, std::string *error);
    // The same from a PEM private key.
    static std::shared_ptr<TlsIdentity> fromPrivateKeyPem(const QByteArray &pem,
                                                          const std::string &commonName,
                                                          std::string *error);
    ~TlsIdentity();
    TlsIdentity(const TlsIdentity &) = delete;
    TlsIdentity &operator=(const TlsIdentity &) = delete;

    QByteArray publicKeyDer() const;   // SubjectPublicKeyInfo
    EVP_PKEY *key() const { return m_key; }
    X509 *certificate() const { return m_cert; }
    SSL_CTX *serverContext() const { return m_context; }

private:
    TlsIdentity() = default;
    static std::shared_ptr<TlsIdentity> withCertificate(EVP_PKEY *key, const std::string &commonName,
                                                        std::string *error);
    EVP_PKEY *m_key = nullptr;
    X509 *m_cert = nullptr;
    SSL_CTX *m_context = nullptr;
};

// What a client keeps of a finished session to resume it later (a TLS 1.3 ticket and the
// secret behind it, in memory only). Only the device that completed the original handshake can
// complete a resumed one; the resumed session reports that handshake's certificate.
using TlsTicket = std::shared_ptr<SSL_SESSION>;

// "SHA256:<base64 without padding>" of a public key, as shown to people.
QString keyFingerprint(const QByteArray &publicKeyDer);

// What both ends mix into a log-in proof: key material exported from the TLS session.
QByteArray exportBinding(SSL *ssl);

// The device's end of a session on an event loop: bytes from the peer go in, decrypted bytes and
// bytes for the peer come out. Nothing here touches a socket.
class TlsServerSession {
public:
    explicit TlsServerSession(const std::shared_ptr<TlsIdentity> &identity);
    ~TlsServerSession();
    TlsServerSession(const TlsServerSession &) = delete;
    TlsServerSession &operator=(const TlsServerSession &) = delete;

    // Takes bytes received; appends what they decrypt to *plain and what must be sent to *wire.
    // False when the session is broken for good (*error says why).
    bool receive(const char *data, size_t size, QByteArray *plain, QByteArray *wire,
                 std::string *error);
    // Encrypts plain for sending (held back until the handshake is done).
    bool send(const QByteArray &plain, QByteArray *wire, std::string *error);
    bool established() const;
    QByteArray binding() const;
    // True while the handshake is unfinished or part of a record has arrived: the peer owes
    // bytes, as inside a frame.
    bool midRecord() const;

    // What a session costs in memory, for a device that bounds what its connections hold.
    // OpenSSL does not say, so these are estimates measured on loopback (resident size of
    // 1,000 connections with OpenSSL 3.0, rounded up): about 10 KiB for a connection whose
    // handshake has not begun, 17 KiB for an established idle one, 30 KiB for one stalled with
    // half a record.
    static constexpr size_t kStateBytes = 20 * 1024;          // every session
    static constexpr size_t kRecordBufferBytes = 20 * 1024;   // while midRecord()
    // The estimate for this session now: its state, a record buffer while one is incomplete,
    // and the bytes waiting in its buffers.
    size_t memoryEstimate() const;

private:
    bool drain(QByteArray *wire);
    bool flushHeldBack(QByteArray *wire, std::string *error);
    SSL *m_ssl = nullptr;
    QByteArray m_heldBack;
    bool m_ticketDue = true;   // the session's ticket goes out with its first answer
};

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

} // namespace proto
