/*
 * Builds the SOAP 1.2 envelopes sent to devices. UsernameToken::make computes a PasswordDigest
 * token from a nonce, a creation time and the password. soapRequest writes that token into a
 * Security header, then hands the writer to the caller's body callback.
 */
#include "devices/onvif/SoapRequest.h"

#include <QCryptographicHash>

namespace onvifns {
const QString kEnvelope = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
const QString kDevice = QStringLiteral("http://www.onvif.org/ver10/device/wsdl");
const QString kMedia = QStringLiteral("http://www.onvif.org/ver10/media/wsdl");
const QString kSchema = QStringLiteral("http://www.onvif.org/ver10/schema");
const QString kSecurity = QStringLiteral("http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd");
const QString kUtility = QStringLiteral("http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd");
}

namespace {
const QString kPasswordDigest = QStringLiteral(
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordDigest");
const QString kBase64Binary = QStringLiteral(
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary");
}

QString createdText(const QDateTime &utc)
{
    // Converts to UTC first, so 13:00 in a UTC+1 zone becomes T12:00:00.000Z.
    return utc.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

UsernameToken UsernameToken::make(const QString &user, const QString &password,
                                  const QDateTime &createdUtc, const QByteArray &nonce)
{
    UsernameToken token;
    token.user = user;
    token.nonce = nonce;
    token.created = createdText(createdUtc);
    // The digest hashes the raw nonce bytes, then exactly the created text that goes into the
    // header, then the password. The device repeats this from the header, so created must not be
    // reformatted between make and soapRequest.
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    sha1.addData(nonce);
    sha1.addData(token.created.toUtf8());
    sha1.addData(password.toUtf8());
    token.digest = sha1.result().toBase64();
    return token;
}

QByteArray soapRequest(const UsernameToken *token, const std::function<void(QXmlStreamWriter &)> &writeBody)
{
    using namespace onvifns;
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    xml.writeNamespace(kEnvelope, QStringLiteral("s"));
    xml.writeNamespace(kDevice, QStringLiteral("tds"));
    xml.writeNamespace(kMedia, QStringLiteral("trt"));
    xml.writeNamespace(kSchema, QStringLiteral("tt"));
    xml.writeStartElement(kEnvelope, QStringLiteral("Envelope"));
    // Without a token, no Header element is written at all.
    if (token) {
        xml.writeStartElement(kEnvelope, QStringLiteral("Header"));
        xml.writeNamespace(kSecurity, QStringLiteral("wsse"));
        xml.writeNamespace(kUtility, QStringLiteral("wsu"));
        xml.writeStartElement(kSecurity, QStringLiteral("Security"));
        // mustUnderstand is written in the envelope namespace, while Type and EncodingType below
        // carry no namespace.
        xml.writeAttribute(kEnvelope, QStringLiteral("mustUnderstand"), QStringLiteral("true"));
        xml.writeStartElement(kSecurity, QStringLiteral("UsernameToken"));
        xml.writeTextElement(kSecurity, QStringLiteral("Username"), token->user);
        xml.writeStartElement(kSecurity, QStringLiteral("Password"));
        xml.writeAttribute(QStringLiteral("Type"), kPasswordDigest);
        xml.writeCharacters(QString::fromLatin1(token->digest));
        xml.writeEndElement();
        xml.writeStartElement(kSecurity, QStringLiteral("Nonce"));
        xml.writeAttribute(QStringLiteral("EncodingType"), kBase64Binary);
        xml.writeCharacters(QString::fromLatin1(token->nonce.toBase64()));
        xml.writeEndElement();
        xml.writeTextElement(kUtility, QStringLiteral("Created"), token->created);
        xml.writeEndElement();   // UsernameToken
        xml.writeEndElement();   // Security
        xml.writeEndElement();   // Header
    }
    xml.writeStartElement(kEnvelope, QStringLiteral("Body"));
    // writeBody must close every element it opens, because the two writeEndElement calls that
    // follow are meant for Body and Envelope.
    writeBody(xml);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}
