#pragma once
// The HTTP exchanges with one ONVIF device over libcurl: SOAP requests, the firmware upload and
// the snapshot fetch. One OnvifHttp keeps one libcurl handle, so its connection (and HTTP Digest
// state) serves the next exchange; it is used by one thread at a time.
//
// Over https the device's certificate is not checked against any authority (cameras have
// self-signed ones): its public key is pinned instead. The first exchange may capture the key
// (capturePeerKey); once pinnedKey is set every new connection must show that key.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

typedef void CURL;

struct OnvifHttpRequest {
    enum Kind { Soap,
                Upload,
                Get };
    Kind kind = Soap;
    QString url;
    QByteArray body;      // Soap: the envelope
    QString soapAction;   // Soap: the action URI, sent in the Content-Type
    QString uploadPath;   // Upload: the file sent as application/octet-stream
    // HTTP Digest credentials, used only when the device answers 401 (never sent in clear).
    QString digestUser;
    QString digestPassword;
    QString pinnedKey;             // "SHA256:..." the https peer must show; empty: any
    bool capturePeerKey = false;   // fill OnvifHttpAnswer::peerKey (https only)
    int connectMs = 4000;
    int totalMs = 10000;   // the whole exchange; 0: no limit (uploads)
    int silenceMs = 0;     // the longest time without a byte either way (0: none)
    qint64 maxAnswerBytes = 1024 * 1024;
    const std::atomic<bool> *cancel = nullptr;
};

struct OnvifHttpAnswer {
    enum Outcome { Ok,
                   Refused,
                   Timeout,
                   KeyMismatch,
                   TooLarge,
                   Cancelled,
                   Failed };
    Outcome outcome = Failed;
    long status = 0;   // the HTTP status of the final answer
    QByteArray body;
    QString contentType;
    bool digestAsked = false;   // the device answered 401 with a Digest challenge
    QString peerKey;            // the https peer's key fingerprint, when captured
    QString error;              // libcurl's reason for Failed
};

class OnvifHttp {
public:
    OnvifHttp();
    ~OnvifHttp();
    OnvifHttp(const OnvifHttp &) = delete;
    OnvifHttp &operator=(const OnvifHttp &) = delete;

    OnvifHttpAnswer exchange(const OnvifHttpRequest &request);

private:
    CURL *m_curl = nullptr;
};

// "SHA256:<base64>" (KnownDevices' form) as libcurl's pin "sha256//<base64 with padding>".
QString curlPinOf(const QString &fingerprint);
