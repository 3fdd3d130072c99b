#pragma once
// The two WS-Discovery messages the responder handles: a Probe it reads, ProbeMatches it writes
// (SOAP 1.2, WS-Addressing 2004/08, WS-Discovery 2005/04, as ONVIF devices use them).
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

struct AnnouncedDevice {
    QString endpoint;   // urn:uuid:...
    QString types;      // QNames, e.g. "dn:NetworkVideoTransmitter"
    QString scopes;     // URIs separated by spaces, already escaped
    QString xaddrs;     // URLs separated by spaces; empty: the element is left out
};

struct Probe {
    QString messageId;
    QStringList typeNames;   // local names of the requested types (empty: any)
};

// False when the datagram is not a SOAP envelope holding a Probe with a MessageID.
bool readProbe(const QByteArray &datagram, Probe *probe);
// True when the device has every type the probe asks for (compared by local name).
bool deviceMatches(const AnnouncedDevice &device, const Probe &probe);
// One ProbeMatches answer relating to relatesTo, holding the given devices.
QByteArray probeMatches(const QString &relatesTo, const std::vector<AnnouncedDevice> &devices,
                        int messageNumber);
