/*
 * Gives each simulated device a TLS 1.3 server identity and runs its sessions entirely through
 * memory buffers. The TlsIdentity factories obtain an Ed25519 key, either fresh or from PEM.
 * withCertificate wraps that key in a self-signed certificate and one shared SSL_CTX, and the
 * identity owns and frees all three. A TlsServerSession makes an SSL from that context with two
 * memory BIOs: receive feeds peer bytes in, drives the handshake and reads plaintext, while send
 * encrypts. Both move outgoing bytes into *wire by draining the write BIO, and plaintext sent
 * before the handshake ends is held back until receive completes it.
 */
#include "DeviceTls.h"

#include "devices/protocol/Proof.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <utility>

namespace sim {

namespace {

// The notAfter offset in days, roughly a century.
constexpr int kCertificateDays = 36500;

// Reports only the oldest queued OpenSSL error and then clears the queue, so stale errors do not
// surface in a later message; with nothing queued it returns just what.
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

// A device's context: its certificate and key, and one ticket per session (stateless, sealed
// with keys this context made at random), sent with the session's first answer rather than on
// its own (TlsServerSession::send). A resumed session still agrees on a fresh X25519 key
// (OpenSSL offers only psk_dhe_ke), so it keeps forward secrecy.
SSL_CTX *newServerContext(X509 *cert, EVP_PKEY *key)
{
    SSL_CTX *ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx)
        return nullptr;
    SSL_CTX_set_min_proto_version(ctx, TLS1_3_VERSION);
    // No server-side cache: the session's state travels in its ticket.
    SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_OFF);
    // A client that closes without a TLS goodbye has closed the connection, not broken it.
    SSL_CTX_set_options(ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
    SSL_CTX_set_mode(ctx, SSL_MODE_RELEASE_BUFFERS | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // SSL_CTX_use_certificate and SSL_CTX_use_PrivateKey take their own references, so the caller
    // keeps cert and key whether this succeeds or not. Zero tickets stops OpenSSL from sending any
    // after the handshake; send issues the single ticket itself.
    if (SSL_CTX_use_certificate(ctx, cert) != 1 || SSL_CTX_use_PrivateKey(ctx, key) != 1
        || SSL_CTX_set_num_tickets(ctx, 0) != 1) {
        SSL_CTX_free(ctx);
        return nullptr;
    }
    return ctx;
}

// Serialises the key as DER SubjectPublicKeyInfo into a buffer i2d_PUBKEY allocates, copies it out
// and frees it; a null key or a failure gives an empty array.
QByteArray publicKeyOf(EVP_PKEY *key)
{
    unsigned char *der = nullptr;
    const int size = key ? i2d_PUBKEY(key, &der) : -1;
    if (size <= 0)
        return QByteArray();
    QByteArray out(reinterpret_cast<const char *>(der), size);
    OPENSSL_free(der);
    return out;
}

// The key material the log-in proof is bound to (RFC 8446 exporter, the protocol's label).
QByteArray exportBinding(SSL *ssl)
{
    // sizeof less one leaves out the label array's terminator; no context value is mixed in, and a
    // failure returns an empty array rather than zeros.
    QByteArray out(proto::kBindingSize, '\0');
    if (!ssl
        || SSL_export_keying_material(ssl, reinterpret_cast<unsigned char *>(out.data()),
                                      size_t(out.size()), proto::kBindingLabel,
                                      sizeof proto::kBindingLabel - 1, nullptr, 0, 0)
               != 1)
        return QByteArray();
    return out;
}

}   // namespace

std::shared_ptr<TlsIdentity> TlsIdentity::withCertificate(EVP_PKEY *key, const std::string &commonName,
                                                          std::string *error)
{
    // Each step runs only while every earlier one succeeded, so one ok test at the end covers the
    // whole chain.
    X509 *cert = key ? X509_new() : nullptr;
    bool ok = cert != nullptr;
    unsigned char serial[8];
    ok = ok && RAND_bytes(serial, sizeof serial) == 1;
    if (ok) {
        // Clearing the top bit keeps the random 64-bit serial positive as an ASN.1 INTEGER.
        serial[0] &= 0x7f;
        BIGNUM *bn = BN_bin2bn(serial, sizeof serial, nullptr);
        ok = bn && BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert)) != nullptr;
        BN_free(bn);
    }
    // Version value 2 means X.509 v3; notBefore is set one day (86400 s) back, so a peer whose
    // clock runs up to a day behind still sees the certificate as valid.
    ok = ok && X509_set_version(cert, 2) == 1
      && X509_gmtime_adj(X509_getm_notBefore(cert), -86400) != nullptr
      && X509_time_adj_ex(X509_getm_notAfter(cert), kCertificateDays, 0, nullptr) != nullptr
      && X509_set_pubkey(cert, key) == 1;
    // Subject and issuer get the same name, which makes the certificate self-signed; the null
    // digest is what Ed25519 signing takes.
    X509_NAME *name = ok ? X509_get_subject_name(cert) : nullptr;
    ok = ok
      && X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                    reinterpret_cast<const unsigned char *>(commonName.c_str()),
                                    -1, -1, 0)
             == 1
      && X509_set_issuer_name(cert, name) == 1 && X509_sign(cert, key, nullptr) > 0;
    SSL_CTX *context = ok ? newServerContext(cert, key) : nullptr;
    // This function owns key from the moment it is called: on any failure both cert and key are
    // freed, and the error names the certificate or the context according to ok.
    if (!context) {
        if (error)
            *error = lastError(ok ? "cannot make the device's TLS context"
                                  : "cannot make the device certificate");
        X509_free(cert);
        EVP_PKEY_free(key);
        return nullptr;
    }
    // Built with new because the constructor is private, which std::make_shared cannot reach.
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
    // The BIO reads pem's bytes in place and is freed as soon as parsing ends.
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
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
    SSL_CTX_free(m_context);
    X509_free(m_cert);
    EVP_PKEY_free(m_key);
}

QByteArray TlsIdentity::publicKeyDer() const
{
    return publicKeyOf(m_key);
}

TlsServerSession::TlsServerSession(const std::shared_ptr<TlsIdentity> &identity)
{
    // A null identity or a failed SSL_new leaves m_ssl null; receive and send then report "TLS
    // unavailable", and the other queries return false, 0 or empty.
    m_ssl = identity ? SSL_new(identity->serverContext()) : nullptr;
    if (!m_ssl)
        return;
    // The SSL takes ownership of both memory BIOs and frees them with itself.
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
    // An established session with empty buffers costs 20 KiB; with half a record in its read BIO
    // it costs 40 KiB plus the buffered bytes and any held-back plaintext.
    return kStateBytes + (midRecord() ? kRecordBufferBytes : 0)
         + BIO_ctrl_pending(SSL_get_rbio(m_ssl)) + BIO_ctrl_pending(SSL_get_wbio(m_ssl))
         + size_t(m_heldBack.size());
}

// Empties the write BIO in 16 KiB chunks; it always returns true.
bool TlsServerSession::drain(QByteArray *wire)
{
    BIO *out = SSL_get_wbio(m_ssl);
    char buffer[16384];
    for (;;) {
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
    // All input goes into the read BIO first; a short write means the memory BIO refused it.
    if (size && BIO_write(SSL_get_rbio(m_ssl), data, int(size)) != int(size)) {
        *error = "TLS buffer full";
        return false;
    }
    if (!SSL_is_init_finished(m_ssl)) {
        const int r = SSL_do_handshake(m_ssl);
        // Handshake output is drained even when OpenSSL still wants input, so the server's flights
        // reach the peer.
        drain(wire);
        if (r != 1) {
            const int e = SSL_get_error(m_ssl, r);
            if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
                ERR_clear_error();
                return true;
            }
            *error = lastError("TLS handshake failed");
            return false;
        }
        // When the handshake completes in this call, held-back plaintext leaves first, then the
        // read loop below picks up application data that came in the same bytes.
        if (!flushHeldBack(wire, error))
            return false;
    }
    char buffer[16384];
    // Reads until OpenSSL wants more input, which is the normal way out; any other error ends the
    // session.
    for (;;) {
        const int n = SSL_read(m_ssl, buffer, sizeof buffer);
        if (n > 0) {
            plain->append(buffer, n);
            continue;
        }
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
    // m_heldBack is emptied before sending, so a failed send leaves nothing behind to be sent
    // again.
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
        m_heldBack.append(plain);
        return true;
    }
    if (m_ticketDue) {   // written just before the answer, so both leave in one piece
        m_ticketDue = false;
        // The return value is ignored: a ticket that cannot be made does not fail the answer.
        SSL_new_session_ticket(m_ssl);
    }
    qsizetype at = 0;
    // SSL_write_ex may take only part of the buffer, so the loop resumes at the offset reached and
    // drains the ciphertext after each piece.
    while (at < plain.size()) {
        size_t written = 0;
        if (SSL_write_ex(m_ssl, plain.constData() + at, size_t(plain.size() - at), &written) != 1) {
            *error = lastError("TLS write failed");
            return false;
        }
        at += qsizetype(written);
        drain(wire);
    }
    return true;
}

}   // namespace sim
