#pragma once
// The device's end of TLS 1.3 (docs/device-protocol.md, "Sessions"): each simulated device has its
// own Ed25519 key pair and a self-signed certificate whose subject common name is its MAC. The
// client side is the SDK's; the two meet only on the wire.
#include <QByteArray>

#include <memory>
#include <string>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;
typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;

namespace sim {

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

}   // namespace sim
