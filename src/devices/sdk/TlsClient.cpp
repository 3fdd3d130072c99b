#include "devices/sdk/TlsClient.h"

#include "devices/protocol/Proof.h"

#include <QCryptographicHash>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <poll.h>

#include <utility>

namespace proto {

namespace {

std::string lastError(const char *what)
{
    char text[256];
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (!code)
        return what;
    ERR_error_string_n(code, text, sizeof text);
    return std::string(what) + ": " + text;
}

SSL_CTX *clientContext()
{
    // No authority vouches for a device: the handshake still proves the device holds the
    // certificate's key, and the caller compares that key with the one it pinned.
    static SSL_CTX *ctx = [] {
        SSL_CTX *c = SSL_CTX_new(TLS_client_method());
        if (c) {
            SSL_CTX_set_min_proto_version(c, TLS1_3_VERSION);
            // Tickets are kept by the SDK itself (TlsTicket), not in OpenSSL's cache.
            SSL_CTX_set_session_cache_mode(c, SSL_SESS_CACHE_OFF);
            // A device that closes without a TLS goodbye has closed the connection, not broken it.
            SSL_CTX_set_options(c, SSL_OP_IGNORE_UNEXPECTED_EOF);
            SSL_CTX_set_mode(c, SSL_MODE_RELEASE_BUFFERS);
            SSL_CTX_set_verify(c, SSL_VERIFY_NONE, nullptr);
            // One read takes whatever has arrived, not a record header and then its body.
            SSL_CTX_set_read_ahead(c, 1);
        }
        return c;
    }();
    return ctx;
}

// What the log-in proof is bound to: key material exported from the session.
QByteArray exportBinding(SSL *ssl)
{
    QByteArray out(kBindingSize, '\0');
    if (!ssl
        || SSL_export_keying_material(ssl, reinterpret_cast<unsigned char *>(out.data()),
                                      size_t(out.size()), kBindingLabel, sizeof kBindingLabel - 1,
                                      nullptr, 0, 0)
               != 1)
        return QByteArray();
    return out;
}

}   // namespace

QString keyFingerprint(const QByteArray &publicKeyDer)
{
    const QByteArray digest = QCryptographicHash::hash(publicKeyDer, QCryptographicHash::Sha256);
    return QStringLiteral("SHA256:")
         + QString::fromLatin1(digest.toBase64(QByteArray::OmitTrailingEquals));
}

// ---- the client's end ------------------------------------------------------------------

TlsClient::~TlsClient()
{
    SSL_free(m_ssl);
}

TlsClient::TlsClient(TlsClient &&other) noexcept
    : m_socket(std::move(other.m_socket)), m_ssl(std::exchange(other.m_ssl, nullptr))
{
}

TlsClient &TlsClient::operator=(TlsClient &&other) noexcept
{
    if (this != &other) {
        SSL_free(m_ssl);   // the socket is not the SSL object's to close
        m_ssl = std::exchange(other.m_ssl, nullptr);
        m_socket = std::move(other.m_socket);
    }
    return *this;
}

IoStatus TlsClient::waitFor(int sslResult, const Deadline &deadline)
{
    const int e = SSL_get_error(m_ssl, sslResult);
    short events = 0;
    if (e == SSL_ERROR_WANT_READ)
        events = POLLIN;
    else if (e == SSL_ERROR_WANT_WRITE)
        events = POLLOUT;
    else if (e == SSL_ERROR_ZERO_RETURN)
        return IoStatus::Closed;
    else if (e == SSL_ERROR_SYSCALL && ERR_peek_error() == 0) {
        ERR_clear_error();
        return IoStatus::Closed;   // the peer closed without a TLS goodbye, or a reset
    } else {
        ERR_clear_error();
        return IoStatus::Error;
    }
    for (;;) {
        pollfd p{m_socket.fd(), events, 0};
        const int r = ::poll(&p, 1, deadline.remainingMs());
        if (r > 0)
            return IoStatus::Ok;
        if (r == 0)
            return IoStatus::Timeout;
        if (errno != EINTR)
            return IoStatus::Error;
    }
}

IoStatus TlsClient::handshake(Socket socket, const Deadline &deadline, std::string *error,
                              const TlsTicket &ticket)
{
    m_socket = std::move(socket);
    SSL_CTX *ctx = clientContext();
    m_ssl = ctx ? SSL_new(ctx) : nullptr;
    if (!m_ssl || SSL_set_fd(m_ssl, m_socket.fd()) != 1
        || (ticket && SSL_set_session(m_ssl, ticket.get()) != 1)) {
        if (error)
            *error = lastError("TLS unavailable");
        return IoStatus::Error;
    }
    SSL_set_connect_state(m_ssl);
    for (;;) {
        const int r = SSL_do_handshake(m_ssl);
        if (r == 1)
            return IoStatus::Ok;
        const IoStatus s = waitFor(r, deadline);
        if (s != IoStatus::Ok) {
            if (error)
                *error = s == IoStatus::Timeout ? "TLS handshake timed out" : "TLS handshake failed";
            return s;
        }
    }
}

IoStatus TlsClient::sendAll(const void *data, size_t size, const Deadline &deadline)
{
    if (!m_ssl)
        return IoStatus::Error;
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        size_t written = 0;
        const int r = SSL_write_ex(m_ssl, p, size, &written);
        if (r == 1) {
            p += written;
            size -= written;
            continue;
        }
        const IoStatus s = waitFor(r, deadline);
        if (s != IoStatus::Ok)
            return s;
    }
    return IoStatus::Ok;
}

IoStatus TlsClient::receiveSome(void *data, size_t capacity, size_t *received, const Deadline &deadline)
{
    *received = 0;
    if (!m_ssl)
        return IoStatus::Error;
    // A reply usually has yet to come: waiting first spares a read that would find nothing.
    if (SSL_has_pending(m_ssl) != 1 && !proto::waitReadable(m_socket, deadline))
        return IoStatus::Timeout;
    for (;;) {
        const int r = SSL_read_ex(m_ssl, data, capacity, received);
        if (r == 1)
            return IoStatus::Ok;
        const IoStatus s = waitFor(r, deadline);
        if (s != IoStatus::Ok)
            return s;
    }
}

IoStatus TlsClient::receiveExact(void *data, size_t size, const Deadline &deadline)
{
    char *p = static_cast<char *>(data);
    while (size > 0) {
        size_t got = 0;
        const IoStatus s = receiveSome(p, size, &got, deadline);
        if (s != IoStatus::Ok)
            return s;
        p += got;
        size -= got;
    }
    return IoStatus::Ok;
}

bool TlsClient::waitReadable(const Deadline &deadline)
{
    if (!m_ssl)
        return false;
    if (SSL_has_pending(m_ssl) == 1)   // decrypted bytes, or bytes read ahead
        return true;
    return proto::waitReadable(m_socket, deadline);
}

bool TlsClient::resumed() const
{
    return m_ssl && SSL_session_reused(m_ssl) == 1;
}

TlsTicket TlsClient::ticket() const
{
    // A copy: OpenSSL marks the session itself unusable when the connection ends without a TLS
    // goodbye, which says nothing about the ticket and its secret.
    SSL_SESSION *current = m_ssl ? SSL_get0_session(m_ssl) : nullptr;
    SSL_SESSION *copy = current && SSL_SESSION_is_resumable(current) == 1 ? SSL_SESSION_dup(current)
                                                                          : nullptr;
    return copy ? TlsTicket(copy, SSL_SESSION_free) : TlsTicket();
}

QByteArray TlsClient::peerPublicKey() const
{
    // The certificate's own SubjectPublicKeyInfo: the same bytes as encoding its key, without
    // the costly round through a key object.
    X509 *cert = m_ssl ? SSL_get0_peer_certificate(m_ssl) : nullptr;
    X509_PUBKEY *key = cert ? X509_get_X509_PUBKEY(cert) : nullptr;
    unsigned char *der = nullptr;
    const int size = key ? i2d_X509_PUBKEY(key, &der) : -1;
    if (size <= 0)
        return QByteArray();
    QByteArray out(reinterpret_cast<const char *>(der), size);
    OPENSSL_free(der);
    return out;
}

QString TlsClient::peerName() const
{
    X509 *cert = m_ssl ? SSL_get0_peer_certificate(m_ssl) : nullptr;
    if (!cert)
        return QString();
    char name[64] = {};
    if (X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, name, sizeof name) < 0)
        return QString();
    return QString::fromLatin1(name);
}

QByteArray TlsClient::binding() const
{
    return exportBinding(m_ssl);
}

}   // namespace proto
