/*
 * Turns one WS-Discovery answer into devices, and writes the probe that asks for them.
 * parseProbeMatches walks the XML once as a stream, using a depth count and flags to track where
 * it stands in Envelope, Header, Body, ProbeMatches and ProbeMatch. It gathers each match's
 * endpoint, XAddrs and scopes text into a RawMatch. The raw matches become OnvifDevice values
 * through deviceOf only after the whole document is accepted. probeMessage writes the request
 * whose MessageID the caller later passes back as probeMessageId.
 */
#include "devices/onvif/ProbeMatches.h"

#include <QHostAddress>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

// Both SOAP versions, both addressing versions and both discovery versions are accepted when
// reading; probeMessage writes only kSoap12, kAddressing and kDiscovery.
const QString kSoap12 = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
const QString kSoap11 = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kAddressing = QStringLiteral("http://schemas.xmlsoap.org/ws/2004/08/addressing");
const QString kAddressing10 = QStringLiteral("http://www.w3.org/2005/08/addressing");
const QString kDiscovery = QStringLiteral("http://schemas.xmlsoap.org/ws/2005/04/discovery");
const QString kDiscovery11 = QStringLiteral("http://docs.oasis-open.org/ws-dd/ns/discovery/2009/01");
// Texts longer than this are no name a table shows.
constexpr int kMaxTextLength = 1024;

bool isSoap(const QXmlStreamReader &xml)
{
    return xml.namespaceUri() == kSoap12 || xml.namespaceUri() == kSoap11;
}
bool isAddressing(const QXmlStreamReader &xml)
{
    return xml.namespaceUri() == kAddressing || xml.namespaceUri() == kAddressing10;
}
bool isDiscovery(const QXmlStreamReader &xml)
{
    return xml.namespaceUri() == kDiscovery || xml.namespaceUri() == kDiscovery11;
}

QString scopeValue(const QStringList &scopes, const QString &kind)
{
    const QString prefix = QStringLiteral("onvif://www.onvif.org/") + kind + QLatin1Char('/');
    for (const QString &scope : scopes) {
        if (scope.startsWith(prefix, Qt::CaseInsensitive))
            return QString::fromUtf8(QByteArray::fromPercentEncoding(scope.mid(prefix.size()).toUtf8()))
                .left(kMaxTextLength);
    }
    return QString();
}

// The raw texts of one ProbeMatch, kept undecoded until the whole answer has been accepted.
struct RawMatch {
    QString endpoint, xaddrs, scopes;
};

OnvifDevice deviceOf(const RawMatch &raw, uint32_t sender)
{
    OnvifDevice device;
    device.endpoint = raw.endpoint.trimmed().left(kMaxTextLength);
    device.address = sender;
    for (const QString &entry : raw.xaddrs.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QUrl url(entry, QUrl::StrictMode);
        QHostAddress host;
        if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
            && host.setAddress(url.host()) && host.protocol() == QAbstractSocket::IPv4Protocol) {
            device.webAddress = url.toString().left(kMaxTextLength);
            device.address = host.toIPv4Address();
            break;
        }
    }
    const QStringList scopes = raw.scopes.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    device.name = scopeValue(scopes, QStringLiteral("name"));
    device.hardware = scopeValue(scopes, QStringLiteral("hardware"));
    device.location = scopeValue(scopes, QStringLiteral("location"));
    return device;
}

}   // namespace

std::vector<OnvifDevice> parseProbeMatches(const QByteArray &datagram, const QString &probeMessageId,
                                           uint32_t sender)
{
    if (datagram.size() > kMaxProbeMatchesBytes)
        return {};
    QXmlStreamReader xml(datagram);
    // Element path inside the envelope, by role.
    bool inEnvelope = false, inHeader = false, inBody = false, inMatches = false, inMatch = false;
    bool inReference = false, sawMatches = false;
    QString relatesTo;
    std::vector<RawMatch> matches;
    RawMatch current;
    // depth counts open elements, with the envelope at 1. Each role is recognised only at its
    // fixed depth, so an element of the same name found elsewhere is ignored.
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            return {};   // no declarations: nothing in an answer may expand or fetch anything
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            if (inReference && isAddressing(xml) && xml.name() == QLatin1String("EndpointReference"))
                inReference = false;
            else if (inMatch && isDiscovery(xml) && xml.name() == QLatin1String("ProbeMatch")) {
                inMatch = false;
                // A match is kept on its closing tag, only if its endpoint is not blank, and only
                // while fewer than kMaxProbeMatchesPerAnswer are held; further matches are
                // dropped, not the whole answer.
                if (!current.endpoint.trimmed().isEmpty() && int(matches.size()) < kMaxProbeMatchesPerAnswer)
                    matches.push_back(current);
            } else if (inMatches && isDiscovery(xml) && xml.name() == QLatin1String("ProbeMatches"))
                inMatches = false;
            else if (isSoap(xml) && xml.name() == QLatin1String("Header"))
                inHeader = false;
            else if (isSoap(xml) && xml.name() == QLatin1String("Body"))
                inBody = false;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        if (depth == 1) {
            if (!isSoap(xml) || xml.name() != QLatin1String("Envelope"))
                return {};
            inEnvelope = true;
        } else if (depth == 2 && isSoap(xml) && xml.name() == QLatin1String("Header")) {
            inHeader = true;
        } else if (depth == 2 && isSoap(xml) && xml.name() == QLatin1String("Body")) {
            inBody = true;
        } else if (inHeader && depth == 3 && isAddressing(xml) && xml.name() == QLatin1String("RelatesTo")) {
            // readElementText consumes the element's end tag, so the EndElement branch never sees
            // it; depth is therefore lowered here by hand. The same holds for Address, XAddrs and
            // Scopes below.
            relatesTo = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            --depth;
        } else if (inBody && depth == 3 && isDiscovery(xml) && xml.name() == QLatin1String("ProbeMatches")) {
            inMatches = sawMatches = true;
        } else if (inMatches && depth == 4 && isDiscovery(xml) && xml.name() == QLatin1String("ProbeMatch")) {
            inMatch = true;
            // Each ProbeMatch starts from empty texts, so a field that one match lacks is not
            // carried over from the match before it.
            current = RawMatch();
        } else if (inMatch && depth == 5 && isAddressing(xml) && xml.name() == QLatin1String("EndpointReference")) {
            inReference = true;
        } else if (inReference && depth == 6 && isAddressing(xml) && xml.name() == QLatin1String("Address")) {
            current.endpoint = xml.readElementText(QXmlStreamReader::SkipChildElements);
            --depth;
        } else if (inMatch && depth == 5 && isDiscovery(xml) && xml.name() == QLatin1String("XAddrs")) {
            current.xaddrs = xml.readElementText(QXmlStreamReader::SkipChildElements);
            --depth;
        } else if (inMatch && depth == 5 && isDiscovery(xml) && xml.name() == QLatin1String("Scopes")) {
            current.scopes = xml.readElementText(QXmlStreamReader::SkipChildElements);
            --depth;
        }
    }
    // Every check waits for the end of the document: a RelatesTo that names another probe, or an
    // XML error after valid matches, drops every match of the answer.
    if (xml.hasError() || !inEnvelope || !sawMatches || relatesTo != probeMessageId)
        return {};
    std::vector<OnvifDevice> devices;
    for (const RawMatch &raw : matches)
        devices.push_back(deviceOf(raw, sender));
    return devices;
}

QByteArray probeMessage(const QString &messageId)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    // Namespaces written before the first start element are declared on Envelope. The dn prefix
    // must be declared because the Types text dn:NetworkVideoTransmitter is a qualified name that
    // the device resolves through it.
    xml.writeNamespace(kSoap12, QStringLiteral("s"));
    xml.writeNamespace(kAddressing, QStringLiteral("a"));
    xml.writeNamespace(kDiscovery, QStringLiteral("d"));
    xml.writeNamespace(QStringLiteral("http://www.onvif.org/ver10/network/wsdl"), QStringLiteral("dn"));
    xml.writeStartElement(kSoap12, QStringLiteral("Envelope"));
    xml.writeStartElement(kSoap12, QStringLiteral("Header"));
    xml.writeTextElement(kAddressing, QStringLiteral("MessageID"), messageId);
    xml.writeTextElement(kAddressing, QStringLiteral("To"), QStringLiteral("urn:schemas-xmlsoap-org:ws:2005:04:discovery"));
    xml.writeTextElement(kAddressing, QStringLiteral("Action"), kDiscovery + QStringLiteral("/Probe"));
    xml.writeEndElement();
    xml.writeStartElement(kSoap12, QStringLiteral("Body"));
    xml.writeStartElement(kDiscovery, QStringLiteral("Probe"));
    xml.writeTextElement(kDiscovery, QStringLiteral("Types"), QStringLiteral("dn:NetworkVideoTransmitter"));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}
