/*
 * Reads WS-Discovery Probe datagrams and writes ProbeMatches answers with Qt's streaming XML
 * classes. readProbe turns a datagram into a Probe holding its MessageID and the local names of
 * the types it asks for. deviceMatches compares those names with a device's types, and
 * probeMatches builds one answer for the devices that pass, relating it to the probe's MessageID.
 * The three share only the namespace constants below.
 */
#include "WsdMessages.h"

#include <QUuid>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString kSoap = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
const QString kWsa = QStringLiteral("http://schemas.xmlsoap.org/ws/2004/08/addressing");
const QString kWsd = QStringLiteral("http://schemas.xmlsoap.org/ws/2005/04/discovery");

// Strips a QName's prefix: "dn:NetworkVideoTransmitter" gives "NetworkVideoTransmitter", and a
// name without a colon is returned whole. Types are compared by these local names only, so
// prefixes and the namespaces behind them are ignored.
QString localName(const QString &qname)
{
    const int colon = qname.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? qname : qname.mid(colon + 1);
}

}   // namespace

bool readProbe(const QByteArray &datagram, Probe *probe)
{
    QXmlStreamReader xml(datagram);
    // Body counts only inside an Envelope, and Probe only inside a Body; Types count only after a
    // Probe. A MessageID is taken wherever it appears, and a later one replaces an earlier one.
    bool envelope = false, body = false, sawProbe = false;
    Probe out;
    while (!xml.atEnd()) {
        // Only start elements matter. Text is pulled with readElementText, which also moves the
        // reader past the element's end.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto ns = xml.namespaceUri();
        const auto name = xml.name();
        if (ns == kSoap && name == QLatin1String("Envelope"))
            envelope = true;
        else if (envelope && ns == kSoap && name == QLatin1String("Body"))
            body = true;
        else if (ns == kWsa && name == QLatin1String("MessageID"))
            out.messageId = xml.readElementText().trimmed();
        else if (body && ns == kWsd && name == QLatin1String("Probe"))
            sawProbe = true;
        else if (sawProbe && ns == kWsd && name == QLatin1String("Types")) {
            for (const QString &type : xml.readElementText().split(QLatin1Char(' '), Qt::SkipEmptyParts))
                out.typeNames << localName(type);
        }
    }
    // A parse error anywhere, no Probe, or an empty MessageID leaves *probe untouched.
    if (xml.hasError() || !sawProbe || out.messageId.isEmpty())
        return false;
    *probe = out;
    return true;
}

bool deviceMatches(const AnnouncedDevice &device, const Probe &probe)
{
    QStringList offered;
    for (const QString &type : device.types.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        offered << localName(type);
    // An empty typeNames asks for nothing, so every device matches.
    for (const QString &wanted : probe.typeNames)
        if (!offered.contains(wanted))
            return false;
    return true;
}

QByteArray probeMatches(const QString &relatesTo, const std::vector<AnnouncedDevice> &devices,
                        int messageNumber)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    // These prefixes are declared before the Envelope starts, so they land on the root element,
    // where QNames written in a device's Types text can use them.
    xml.writeNamespace(kSoap, QStringLiteral("SOAP-ENV"));
    xml.writeNamespace(kWsa, QStringLiteral("wsa"));
    xml.writeNamespace(kWsd, QStringLiteral("wsdd"));
    xml.writeNamespace(QStringLiteral("http://www.onvif.org/ver10/network/wsdl"), QStringLiteral("dn"));
    xml.writeNamespace(QStringLiteral("http://www.onvif.org/ver10/device/wsdl"), QStringLiteral("tds"));
    xml.writeStartElement(kSoap, QStringLiteral("Envelope"));
    xml.writeStartElement(kSoap, QStringLiteral("Header"));
    // Each answer gets a fresh random MessageID. RelatesTo carries the probe's MessageID, which is
    // how the prober ties the answer to its probe.
    xml.writeTextElement(kWsa, QStringLiteral("MessageID"),
                         QStringLiteral("uuid:") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    xml.writeTextElement(kWsa, QStringLiteral("RelatesTo"), relatesTo);
    xml.writeTextElement(kWsa, QStringLiteral("To"), kWsa + QStringLiteral("/role/anonymous"));
    xml.writeTextElement(kWsa, QStringLiteral("Action"), kWsd + QStringLiteral("/ProbeMatches"));
    // writeEmptyElement leaves the element open for attributes, so both attributes belong to
    // AppSequence. InstanceId stays 1, and MessageNumber is the caller's counter.
    xml.writeEmptyElement(kWsd, QStringLiteral("AppSequence"));
    xml.writeAttribute(QStringLiteral("InstanceId"), QStringLiteral("1"));
    xml.writeAttribute(QStringLiteral("MessageNumber"), QString::number(messageNumber));
    xml.writeEndElement();   // Header
    xml.writeStartElement(kSoap, QStringLiteral("Body"));
    xml.writeStartElement(kWsd, QStringLiteral("ProbeMatches"));
    for (const AnnouncedDevice &device : devices) {
        xml.writeStartElement(kWsd, QStringLiteral("ProbeMatch"));
        xml.writeStartElement(kWsa, QStringLiteral("EndpointReference"));
        xml.writeTextElement(kWsa, QStringLiteral("Address"), device.endpoint);
        xml.writeEndElement();
        xml.writeTextElement(kWsd, QStringLiteral("Types"), device.types);
        xml.writeTextElement(kWsd, QStringLiteral("Scopes"), device.scopes);
        if (!device.xaddrs.isEmpty())
            xml.writeTextElement(kWsd, QStringLiteral("XAddrs"), device.xaddrs);
        xml.writeTextElement(kWsd, QStringLiteral("MetadataVersion"), QStringLiteral("1"));
        xml.writeEndElement();
    }
    xml.writeEndElement();   // ProbeMatches
    xml.writeEndElement();   // Body
    xml.writeEndElement();   // Envelope
    xml.writeEndDocument();
    return out;
}
