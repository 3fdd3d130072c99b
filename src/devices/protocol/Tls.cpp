/*
 * Wraps OpenSSL's TLS 1.3 for both ends of the device protocol. TlsIdentity makes a device's
 * self-signed certificate over an Ed25519 key, either new or read from PEM, and owns the server
 * context built from it. Each TlsServerSession runs over memory BIOs: the caller feeds received
 * ciphertext to receive and sends whatever lands in wire. TlsClient drives a blocking socket with
 * poll and a Deadline, can resume from a TlsTicket, and exposes the peer's public key for pinning.
 * Both ends export the same 32-byte binding from the session's keys.
 */
#include "devices/protocol/Tls.h"

#include <QCryptographicHash>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <poll.h>

#include <utility>

namespace proto {

namespace {

constexpr char kBindingLabel[] = "EXPORTER-device-login";
constexpr int kCertificateDays = 36500;

std::string lastError(const char *what)
{
    char text[256];
    // ERR_get_error yields the earliest queued error. The rest of the queue is then cleared, so a
    // later failure does not report this one's cause.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (!code)
        return what;
    ERR_error_string_n(code, text, sizeof text);
    return std::string(what) + ": " + text;
}

SSL_CTX *newContext(const SSL_METHOD *method)
{
    SSL_CTX *ctx = SSL_CTX_new(method);
    if (!ctx)
        return nullptr;
    // Handshakes below TLS 1.3 are refused on both ends.
    SSL_CTX_set_min_proto_version(ctx, TLS1_3_VERSION);
    // Resumption keeps no server-side cache: the device's state travels in its ticket, and the
    // client keeps tickets itself (TlsTicket).
    SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_OFF);
    // A peer that closes without a TLS goodbye has closed the connection, not broken it.
    SSL_CTX_set_options(ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
    // Read and write buffers are freed between records, which memoryEstimate takes into account.
    SSL_CTX_set_mode(ctx, SSL_MODE_RELEASE_BUFFERS | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    return ctx;
}

// A device's context: its certificate and key, and one ticket per session (stateless, sealed
// with keys this context made at random), sent with the session's first answer rather than on
// its own (TlsServerSession::send). A resumed session still agrees on a fresh X25519 key
// (OpenSSL offers only psk_dhe_ke), so it keeps forward secrecy.
SSL_CTX *newServerContext(X509 *cert, EVP_PKEY *key)
{
    SSL_CTX *ctx = newContext(TLS_server_method());
    if (!ctx)
        return nullptr;
    // With zero automatic tickets, OpenSSL sends none after the handshake; send issues the one
    // ticket itself.
    if (SSL_CTX_use_certificate(ctx, cert) != 1 || SSL_CTX_use_PrivateKey(ctx, key) != 1
        || SSL_CTX_set_num_tickets(ctx, 0) != 1) {
        SSL_CTX_free(ctx);
        return nullptr;
    }
    return ctx;
}

SSL_CTX *clientContext()
{
    // No authority vouches for a device: the handshake still proves the device holds the
    // certificate's key, and the caller compares that key with the one it pinned.
    static SSL_CTX *ctx = [] {
        // This runs once, on the first call; the resulting context is then shared by every
        // TlsClient and never freed.
        SSL_CTX *c = newContext(TLS_client_method());
        if (c) {
            SSL_CTX_set_verify(c, SSL_VERIFY_NONE, nullptr);
            // One read takes whatever has arrived, not a record header and then its body.
            SSL_CTX_set_read_ahead(c, 1);
        }
        return c;
    }();
    return ctx;
}

QByteArray publicKeyOf(EVP_PKEY *key)
{
    unsigned char *der = nullptr;
    // When handed a null pointer, i2d_PUBKEY allocates the DER buffer itself; the bytes are copied
    // into the QByteArray and the buffer is freed.
    const int size = key ? i2d_PUBKEY(key, &der) : -1;
    if (size <= 0)
        return QByteArray();
    QByteArray out(reinterpret_cast<const char *>(der), size);
    OPENSSL_free(der);
    return out;
}

} // namespace

std::shared_ptr<TlsIdentity> TlsIdentity::withCertificate(EVP_PKEY *key, const std::string &commonName,
                                                          std::string *error)
{
    // The key is owned from here on: every failure path below frees it, and on success the
    // identity frees it in its destructor.
    X509 *cert = key ? X509_new() : nullptr;
    bool ok = cert != nullptr;
    unsigned char serial[8];
    ok = ok && RAND_bytes(serial, sizeof serial) == 1;
    if (ok) {
        // Clearing the top bit keeps the 8-byte random serial a positive ASN.1 integer.
        serial[0] &= 0x7f;
        BIGNUM *bn = BN_bin2bn(serial, sizeof serial, nullptr);
        ok = bn && BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert)) != nullptr;
        BN_free(bn);
    }
    // Version value 2 marks an X.509 v3 certificate. Validity starts a day in the past and runs
    // for kCertificateDays, about a hundred years.
    ok = ok && X509_set_version(cert, 2) == 1
        && X509_gmtime_adj(X509_getm_notBefore(cert), -86400) != nullptr
        && X509_time_adj_ex(X509_getm_notAfter(cert), kCertificateDays, 0, nullptr) != nullptr
        && X509_set_pubkey(cert, key) == 1;
    X509_NAME *name = ok ? X509_get_subject_name(cert) : nullptr;
    // Issuer equals subject, and the certificate is signed with its own key; the null digest lets
    // key types that hash internally, such as Ed25519, sign.
    ok = ok
        && X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                      reinterpret_cast<const unsigned char *>(commonName.c_str()),
                                      -1, -1, 0) == 1
        && X509_set_issuer_name(cert, name) == 1 && X509_sign(cert, key, nullptr) > 0;
    SSL_CTX *context = ok ? newServerContext(cert, key) : nullptr;
    if (!context) {
        // ok tells the two failures apart: if it is still true, only the context failed.
        if (error)
            *error = lastError(ok ? "cannot make the device's TLS context"
                                  : "cannot make the device certificate");
        X509_free(cert);
        EVP_PKEY_free(key);
        return nullptr;
    }
    std::shared_ptr<TlsIdentity> identity(new TlsIdentity);
    identity->m_key = key;
    identity->m_cert = cert;
    identity->m_context = context;
    return identity;
}

std::shared_ptr<TlsIdentity> TlsIdentity::generate(const std::string &commonName, std::string *error)
{
    EVP_PKEY *key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (!key) {
        if (error)
            *error = lastError("cannot make a key pair");
        return nullptr;
    }
    return withCertificate(key, commonName, error);
}

std::shared_ptr<TlsIdentity> TlsIdentity::fromPrivateKeyPem(const QByteArray &pem,
                                                            const std::string &commonName,
                                                            std::string *error)
{
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    // BIO_free accepts null, so it runs whether or not the memory buffer was made.
    EVP_PKEY *key = bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    if (!key) {
        if (error)
            *error = lastError("not a PEM private key");
        return nullptr;
    }
    return withCertificate(key, commonName, error);
}

TlsIdentity::~TlsIdentity()
{
    // The context goes first because it refers to the certificate and key freed after it.
    SSL_CTX_free(m_context);
    X509_free(m_cert);
    EVP_PKEY_free(m_key);
}

QByteArray TlsIdentity::publicKeyDer() const
{
    return publicKeyOf(m_key);
}

QString keyFingerprint(const QByteArray &publicKeyDer)
{
    const QByteArray digest = QCryptographicHash::hash(publicKeyDer, QCryptographicHash::Sha256);
    // A 32-byte digest is 44 base64 characters ending in one '='; without the padding, the
    // fingerprint carries 43 characters after the prefix.
    return QStringLiteral("SHA256:")
        + QString::fromLatin1(digest.toBase64(QByteArray::OmitTrailingEquals));
}

QByteArray exportBinding(SSL *ssl)
{
    QByteArray out(32, '\0');
    // Both ends export with the same label and length and with no context, so a client and device
    // on one session get identical bytes. Using sizeof - 1 drops the label's terminating NUL.
    if (!ssl
        || SSL_export_keying_material(ssl, reinterpret_cast<unsigned char *>(out.data()),
                                      size_t(out.size()), kBindingLabel, sizeof kBindingLabel - 1,
                                      nullptr, 0, 0) != 1)
        return QByteArray();
    return out;
}

// ---- the device's end ------------------------------------------------------------------

TlsServerSession::TlsServerSession(const std::shared_ptr<TlsIdentity> &identity)
{
    // A null identity or a failed SSL_new leaves m_ssl null, and receive and send then report that
    // TLS is unavailable.
    m_ssl = identity ? SSL_new(identity->serverContext()) : nullptr;
    if (!m_ssl)
        return;
    // Memory BIOs run in both directions: receive writes ciphertext into the read BIO, and drain
    // empties the write BIO into the caller's wire buffer. The SSL object owns both BIOs.
    SSL_set_bio(m_ssl, BIO_new(BIO_s_mem()), BIO_new(BIO_s_mem()));
    SSL_set_accept_state(m_ssl);
}

TlsServerSession::~TlsServerSession()
{
    SSL_free(m_ssl);
}

bool TlsServerSession::established() const
{
    return m_ssl && SSL_is_init_finished(m_ssl);
}

QByteArray TlsServerSession::binding() const
{
    // The binding is only available after the handshake; before that there are no keys to export.
    return established() ? exportBinding(m_ssl) : QByteArray();
}

bool TlsServerSession::midRecord() const
{
    return m_ssl
        && (!SSL_is_init_finished(m_ssl) || SSL_has_pending(m_ssl) == 1
            || BIO_ctrl_pending(SSL_get_rbio(m_ssl)) > 0);
}

size_t TlsServerSession::memoryEstimate() const
{
    if (!m_ssl)
        return 0;
    // The record buffers are counted only mid-record, because the context releases them between
    // records. The pending BIO bytes and held-back plaintext add what they actually hold.
    return kStateBytes + (midRecord() ? kRecordBufferBytes : 0)
         + BIO_ctrl_pending(SSL_get_rbio(m_ssl)) + BIO_ctrl_pending(SSL_get_wbio(m_ssl))
         + size_t(m_heldBack.size());
}

bool TlsServerSession::drain(QByteArray *wire)
{
    BIO *out = SSL_get_wbio(m_ssl);
    char buffer[16384];
    for (;;) {
        // BIO_read returns 0 or less once the write BIO is empty, which ends the loop.
        const int n = BIO_read(out, buffer, sizeof buffer);
        if (n <= 0)
            return true;
        wire->append(buffer, n);
    }
}

bool TlsServerSession::receive(const char *data, size_t size, QByteArray *plain, QByteArray *wire,
                               std::string *error)
{
    if (!m_ssl) {
        *error = "TLS unavailable";
        return false;
    }
    // A short write into the read BIO fails the session rather than silently dropping ciphertext.
    if (size && BIO_write(SSL_get_rbio(m_ssl), data, int(size)) != int(size)) {
        *error = "TLS buffer full";
        return false;
    }
    if (!SSL_is_init_finished(m_ssl)) {
        const int r = SSL_do_handshake(m_ssl);
        // Handshake output, such as the server's first flight, is drained even when the handshake
        // still needs more input.
        drain(wire);
        if (r != 1) {
            const int e = SSL_get_error(m_ssl, r);
            if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
                // Waiting for the peer's next flight is not an error. The error queue is cleared
                // so it cannot show up in a later lastError.
                ERR_clear_error();
                return true;
            }
            *error = lastError("TLS handshake failed");
            return false;
        }
        // Answers that send queued before the handshake finished go out now, ahead of any reply to
        // data read below.
        if (!flushHeldBack(wire, error))
            return false;
    }
    char buffer[16384];
    for (;;) {
        // Reads all the plaintext the buffered input holds. A WANT_READ ends the loop normally
        // once the read BIO is exhausted, and any TLS output made while reading is drained.
        const int n = SSL_read(m_ssl, buffer, sizeof buffer);
        if (n > 0) {
            plain->append(buffer, n);
            continue;
        }
        // SSL_ERROR_ZERO_RETURN means the peer sent its TLS close_notify.
        const int e = SSL_get_error(m_ssl, n);
        drain(wire);
        if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
            ERR_clear_error();
            return true;
        }
        *error = e == SSL_ERROR_ZERO_RETURN ? "TLS closed by peer" : lastError("TLS record refused");
        return false;
    }
}

bool TlsServerSession::flushHeldBack(QByteArray *wire, std::string *error)
{
    if (m_heldBack.isEmpty())
        return true;
    // The held data is taken out before sending, so it goes out exactly once.
    const QByteArray held = std::move(m_heldBack);
    m_heldBack = QByteArray();
    return send(held, wire, error);
}

bool TlsServerSession::send(const QByteArray &plain, QByteArray *wire, std::string *error)
{
    if (!m_ssl) {
        *error = "TLS unavailable";
        return false;
    }
    if (!SSL_is_init_finished(m_ssl)) {
        // Nothing can be encrypted before the handshake ends, so the plaintext waits here for
        // receive to flush it.
        m_heldBack.append(plain);
        return true;
    }
    if (m_ticketDue) {   // written just before the answer, so both leave in one piece
        // Clearing the flag here means only the first send after the handshake issues a ticket.
        m_ticketDue = false;
        SSL_new_session_ticket(m_ssl);
    }
    qsizetype at = 0;
    while (at < plain.size()) {
        size_t written = 0;
        if (SSL_write_ex(m_ssl, plain.constData() + at, size_t(plain.size() - at), &written) != 1) {
            *error = lastError("TLS write failed");
            return false;
        }
        // A partial write advances at, and each piece's records are drained into wire right away.
        at += qsizetype(written);
        drain(wire);
    }
    return true;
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
    // SSL_get_error must be read right after the failing call; its answer decides whether to poll
    // for reading or for writing.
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
        // revents is not inspected: the SSL call that the caller retries reports a socket error or
        // a close itself.
        pollfd p{m_socket.fd(), events, 0};
        // The timeout is recomputed from the deadline on every pass, so a restart after EINTR does
        // not extend it.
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
    // The socket is taken over first, so it stays with this client even when TLS setup fails.
    m_socket = std::move(socket);
    SSL_CTX *ctx = clientContext();
    m_ssl = ctx ? SSL_new(ctx) : nullptr;
    // With a ticket, the client offers resumption. If OpenSSL refuses the ticket, the call fails
    // before anything is sent.
    if (!m_ssl || SSL_set_fd(m_ssl, m_socket.fd()) != 1
        || (ticket && SSL_set_session(m_ssl, ticket.get()) != 1)) {
        if (error)
            *error = lastError("TLS unavailable");
        return IoStatus::Error;
    }
    SSL_set_connect_state(m_ssl);
    for (;;) {
        // Each WANT_READ or WANT_WRITE polls the socket and tries again, until the handshake is
        // done, closed, failed or past the deadline.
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
        // After a failure, the same pointer and size are retried once the socket is ready, as
        // OpenSSL requires for a repeated write.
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
        // A read can still fail with WANT_READ after poll, for example when only part of a record
        // or only a ticket has arrived; waitFor then polls again.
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
    // Stops at the first status that is not Ok; bytes received by then stay in data, but their
    // count is not returned.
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
    // The socket decides only when OpenSSL holds nothing, because poll cannot see bytes already
    // read ahead.
    return proto::waitReadable(m_socket, deadline);
}

bool TlsClient::resumed() const
{
    // True when the server accepted the ticket that was passed to handshake.
    return m_ssl && SSL_session_reused(m_ssl) == 1;
}

TlsTicket TlsClient::ticket() const
{
    // A copy: OpenSSL marks the session itself unusable when the connection ends without a TLS
    // goodbye, which says nothing about the ticket and its secret.
    SSL_SESSION *current = m_ssl ? SSL_get0_session(m_ssl) : nullptr;
    // Empty until the session is resumable, for example before the device's ticket has arrived
    // with its first answer.
    SSL_SESSION *copy = current && SSL_SESSION_is_resumable(current) == 1 ? SSL_SESSION_dup(current)
                                                                          : nullptr;
    // The shared pointer frees the copy with SSL_SESSION_free when its last holder lets go.
    return copy ? TlsTicket(copy, SSL_SESSION_free) : TlsTicket();
}

QByteArray TlsClient::peerPublicKey() const
{
    // The certificate's own SubjectPublicKeyInfo: the same bytes as encoding its key, without
    // the costly round through a key object.
    X509 *cert = m_ssl ? SSL_get0_peer_certificate(m_ssl) : nullptr;
    X509_PUBKEY *key = cert ? X509_get_X509_PUBKEY(cert) : nullptr;
    unsigned char *der = nullptr;
    // Encoded the same way as TlsIdentity::publicKeyDer, so a pinned key compares byte for byte
    // and gives the same keyFingerprint.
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
    // A name longer than 63 bytes is cut to fit, and a certificate without a common name gives an
    // empty name.
    char name[64] = {};
    if (X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, name, sizeof name) < 0)
        return QString();
    return QString::fromLatin1(name);
}

QByteArray TlsClient::binding() const
{
    // Empty when there is no connection or before the handshake, because exportBinding fails then.
    return exportBinding(m_ssl);
}

} // namespace proto
