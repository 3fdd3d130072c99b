#pragma once
// Writing the SOAP 1.2 requests sent to ONVIF devices, with a WS-Security UsernameToken
// (PasswordDigest) in the header when credentials are given.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QXmlStreamWriter>

#include <functional>

namespace onvifns {
extern const QString kEnvelope;   // SOAP 1.2
extern const QString kDevice;     // tds: the device service
extern const QString kMedia;      // trt: the media service
extern const QString kSchema;     // tt: the ONVIF types
extern const QString kSecurity;   // wsse
extern const QString kUtility;    // wsu
}

// One UsernameToken: the digest is Base64(SHA-1(nonce + created + password)), created the
// device's time of the message.
struct UsernameToken {
    QString user;
    QByteArray nonce;    // raw bytes; sent in Base64
    QString created;     // xs:dateTime in UTC, "2026-01-31T12:00:00.000Z"
    QByteArray digest;   // Base64 text

    static UsernameToken make(const QString &user, const QString &password,
                              const QDateTime &createdUtc, const QByteArray &nonce);
};

QString createdText(const QDateTime &utc);

// The body's content is written by writeBody between <env:Body> and </env:Body>; the usual
// prefixes (tds, trt, tt) are declared on the envelope.
QByteArray soapRequest(const UsernameToken *token, const std::function<void(QXmlStreamWriter &)> &writeBody);
