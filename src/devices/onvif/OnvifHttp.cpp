/*
 * Runs one HTTP exchange per call on the libcurl handle an OnvifHttp owns. exchange resets the
 * handle, builds a Transfer on its stack, and sets options from the request. While
 * curl_easy_perform runs, libcurl's callbacks write the body and headers into that Transfer,
 * stream the upload file, and watch for cancel and stalls. Afterwards, the flags those callbacks
 * set are ranked ahead of libcurl's own result to pick one Outcome. curlReady performs libcurl's
 * global init once per process before any handle is made. The certificate helpers convert a server
 * key to and from the "SHA256:" fingerprint used for pinning.
 */
#include "devices/onvif/OnvifHttp.h"

#include "devices/sdk/TlsClient.h"

#include <QFile>

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <chrono>
#include <cstring>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

// Shared by the callbacks during one curl_easy_perform. The pointers aim at objects on exchange's
// stack and are valid only during that call.
struct Transfer {
    const OnvifHttpRequest *request = nullptr;
    OnvifHttpAnswer *answer = nullptr;
    QFile *upload = nullptr;
    bool tooLarge = false;
    bool cancelled = false;
    bool silent = false;
    // -1 makes the first progress report count as a change, which starts the silence clock from
    // real data.
    qint64 lastUp = -1, lastDown = -1;
    Clock::time_point lastProgress;
};

bool curlReady()
{
    static std::once_flag once;
    static bool ready = false;
    // If global init fails, ready stays false for the whole process, no handle is ever created,
    // and exchange reports that it cannot create a client.
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready;
}

size_t onBody(char *data, size_t, size_t size, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    // For write callbacks libcurl's item size is 1, so size is the byte count. Returning fewer
    // bytes than given aborts the transfer. For example, with the 1 MiB default, a body of
    // 1,048,000 bytes plus a 1,000-byte chunk stops here.
    if (t->answer->body.size() + qint64(size) > t->request->maxAnswerBytes) {
        t->tooLarge = true;
        return 0;
    }
    t->answer->body.append(data, qsizetype(size));
    return size;
}

size_t onHeader(char *data, size_t, size_t size, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
    if (line.startsWith("HTTP/")) {
        t->answer->body.clear();   // a new answer (after 100 Continue or a 401) begins
        t->answer->contentType.clear();
    } else if (line.toLower().startsWith("www-authenticate:")
               && line.mid(17).trimmed().toLower().startsWith("digest")) {
        t->answer->digestAsked = true;
    } else if (line.toLower().startsWith("content-type:")) {
        // mid(13) skips "content-type:". The stored value is capped at 256 characters.
        t->answer->contentType = QString::fromLatin1(line.mid(13).trimmed()).left(256);
    }
    return size;
}

size_t onRead(char *buffer, size_t itemSize, size_t items, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const qint64 got = t->upload->read(buffer, qint64(itemSize * items));
    // Returning 0 at end of file ends the upload. A read error aborts the whole transfer.
    return got < 0 ? CURL_READFUNC_ABORT : size_t(got);
}

int onSeek(void *user, curl_off_t offset, int origin)
{
    auto *t = static_cast<Transfer *>(user);
    // Only absolute seeks are supported. libcurl uses this to rewind the file when it has to send
    // the body again, for example after a Digest challenge.
    if (origin != SEEK_SET)
        return CURL_SEEKFUNC_CANTSEEK;
    return t->upload->seek(offset) ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
}

int onProgress(void *user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up)
{
    auto *t = static_cast<Transfer *>(user);
    // Cancel is checked before the stall test, so a cancelled transfer reports Cancelled rather
    // than Timeout.
    if (t->request->cancel && t->request->cancel->load()) {
        t->cancelled = true;
        return 1;
    }
    const Clock::time_point now = Clock::now();
    // The silence clock restarts whenever either byte count moves. For example, with silenceMs
    // 30000, counts unchanged for just over 30 s make the callback return 1, which aborts the
    // transfer.
    if (down != t->lastDown || up != t->lastUp) {
        t->lastDown = down;
        t->lastUp = up;
        t->lastProgress = now;
    } else if (t->request->silenceMs > 0
               && now - t->lastProgress > std::chrono::milliseconds(t->request->silenceMs)) {
        t->silent = true;
        return 1;
    }
    return 0;
}

// The first certificate's public key, as KnownDevices shows keys.
QString peerKeyOf(CURL *curl)
{
    curl_certinfo *info = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CERTINFO, &info) != CURLE_OK || !info || info->num_of_certs < 1)
        return QString();
    // CERTINFO lists fields for each certificate in the chain. Only the first certificate's
    // "Cert:" field, which holds PEM text, is used. Any failure returns an empty string.
    for (curl_slist *field = info->certinfo[0]; field; field = field->next) {
        if (std::strncmp(field->data, "Cert:", 5) != 0)
            continue;
        // A length of -1 makes OpenSSL read the field as a NUL-terminated string.
        BIO *bio = BIO_new_mem_buf(field->data + 5, -1);
        X509 *cert = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
        BIO_free(bio);
        if (!cert)
            return QString();
        unsigned char *der = nullptr;
        // The DER form of the certificate's public key (SubjectPublicKeyInfo) is what gets
        // fingerprinted, so a renewed certificate with the same key still matches.
        const int size = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(cert), &der);
        QString fingerprint;
        if (size > 0)
            fingerprint = proto::keyFingerprint(QByteArray(reinterpret_cast<const char *>(der), size));
        OPENSSL_free(der);
        X509_free(cert);
        return fingerprint;
    }
    return QString();
}

struct SlistDeleter {
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

}   // namespace

QString curlPinOf(const QString &fingerprint)
{
    // Anything not starting with "SHA256:" gives an empty pin, and exchange then sets no pin.
    // Padding brings the length up to a multiple of 4: a 43-character SHA-256 base64 string gets
    // one "=".
    if (!fingerprint.startsWith(QLatin1String("SHA256:")))
        return QString();
    QString base64 = fingerprint.mid(7);
    while (base64.size() % 4 != 0)
        base64 += QLatin1Char('=');
    return QStringLiteral("sha256//") + base64;
}

OnvifHttp::OnvifHttp()
{
    // m_curl stays null if global init or handle creation fails, and every exchange then fails
    // with an error text.
    if (curlReady())
        m_curl = curl_easy_init();
}

OnvifHttp::~OnvifHttp()
{
    if (m_curl)
        curl_easy_cleanup(m_curl);
}

OnvifHttpAnswer OnvifHttp::exchange(const OnvifHttpRequest &request)
{
    OnvifHttpAnswer answer;
    if (!m_curl) {
        answer.error = QStringLiteral("cannot create an HTTP client");
        return answer;
    }
    CURL *c = m_curl;
    // The reset clears options left by the previous exchange but keeps the handle's open
    // connection.
    curl_easy_reset(c);
    Transfer t;
    t.request = &request;
    t.answer = &answer;
    t.lastProgress = Clock::now();

    // The QFile is created for every kind but opened only for an upload. It is closed when
    // exchange returns.
    QFile upload(request.uploadPath);
    curl_slist *list = nullptr;
    auto addHeader = [&list](const QByteArray &line) {
        // If appending fails, the list built so far is kept instead of being lost.
        if (curl_slist *longer = curl_slist_append(list, line.constData()))
            list = longer;
    };
    // A header with an empty value removes libcurl's default for it. "Expect:" also keeps SOAP
    // posts from waiting for 100 Continue.
    addHeader("Accept:");
    if (request.kind == OnvifHttpRequest::Soap) {
        addHeader("Content-Type: application/soap+xml; charset=utf-8; action=\"" + request.soapAction.toUtf8() + "\"");
        addHeader("Expect:");
    } else if (request.kind == OnvifHttpRequest::Upload) {
        if (!upload.open(QIODevice::ReadOnly)) {
            answer.error = QStringLiteral("cannot read %1: %2").arg(request.uploadPath, upload.errorString());
            return answer;
        }
        t.upload = &upload;
        addHeader("Content-Type: application/octet-stream");
        addHeader("Expect: 100-continue");   // a refusal comes before the file is sent
    }
    // libcurl keeps only a pointer to this list, so it must live until after curl_easy_perform.
    // The unique_ptr frees it on every return.
    std::unique_ptr<curl_slist, SlistDeleter> headers(list);

    const QByteArray url = request.url.toUtf8();
    const QByteArray user = request.digestUser.toUtf8(), password = request.digestPassword.toUtf8();
    const QByteArray pin = curlPinOf(request.pinnedKey).toLatin1();
    // libcurl writes its failure text here during perform, so the buffer must outlive that call.
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // An empty proxy turns proxies off, including any set in the environment, so a device is
    // always reached directly.
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    // NOSIGNAL keeps libcurl from using signals for timeouts, which matters when exchanges run off
    // the main thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Quillmark");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectMs));
    // libcurl treats 0 as no limit, which is what uploads use.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(request.totalMs));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    // Device certificates are self-signed: the key is pinned instead (see the header).
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
    if (!pin.isEmpty())
        curl_easy_setopt(c, CURLOPT_PINNEDPUBLICKEY, pin.constData());
    if (request.capturePeerKey)
        curl_easy_setopt(c, CURLOPT_CERTINFO, 1L);
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, long(CURLAUTH_DIGEST));   // never Basic: no password in clear
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    switch (request.kind) {
    case OnvifHttpRequest::Soap:
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // POSTFIELDS is not copied by libcurl, so request.body must stay unchanged until perform
        // returns. It does, because request is held by const reference for the whole call.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        break;
    case OnvifHttpRequest::Upload:
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, onRead);
        curl_easy_setopt(c, CURLOPT_READDATA, &t);
        curl_easy_setopt(c, CURLOPT_SEEKFUNCTION, onSeek);
        curl_easy_setopt(c, CURLOPT_SEEKDATA, &t);
        // The file's size becomes the Content-Length. onRead then streams it and onSeek rewinds it
        // when needed.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(upload.size()));
        break;
    case OnvifHttpRequest::Get:
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        break;
    }

    const CURLcode result = curl_easy_perform(c);
    // The status stays 0 when no HTTP answer arrived.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.status);
    if (request.capturePeerKey)
        answer.peerKey = peerKeyOf(c);
    // The callbacks' flags come first, because the aborts they cause show up as other libcurl
    // errors. Any result not listed here keeps the default Failed.
    if (t.tooLarge)
        answer.outcome = OnvifHttpAnswer::TooLarge;
    else if (t.cancelled)
        answer.outcome = OnvifHttpAnswer::Cancelled;
    else if (t.silent || result == CURLE_OPERATION_TIMEDOUT)
        answer.outcome = OnvifHttpAnswer::Timeout;
    else if (result == CURLE_OK)
        answer.outcome = OnvifHttpAnswer::Ok;
    else if (result == CURLE_COULDNT_CONNECT)
        answer.outcome = OnvifHttpAnswer::Refused;
    else if (result == CURLE_SSL_PINNEDPUBKEYNOTMATCH)
        answer.outcome = OnvifHttpAnswer::KeyMismatch;
    if (answer.outcome != OnvifHttpAnswer::Ok) {
        answer.error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(result));
        // A too-large answer keeps the part already received. Every other failure drops the body.
        if (answer.outcome != OnvifHttpAnswer::TooLarge)
            answer.body.clear();
    }
    // Nothing of this request (credentials, pointers into it) stays with the handle; its
    // connection does, for the next exchange.
    curl_easy_reset(c);
    return answer;
}
