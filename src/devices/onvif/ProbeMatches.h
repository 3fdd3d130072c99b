#pragma once
// Reading WS-Discovery ProbeMatches answers (the discovery ONVIF devices speak) into the devices
// they announce.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// The largest answer read; anything longer is dropped whole. A UDP datagram holds at most
// 65,507 bytes, so a longer one was cut.
constexpr int kMaxProbeMatchesBytes = 65507;
// The most matches one answer may announce; the rest of a longer answer is ignored.
constexpr int kMaxProbeMatchesPerAnswer = 64;

struct OnvifDevice {
    QString endpoint;       // the endpoint reference address ("urn:uuid:..."): who the device is
    uint32_t address = 0;   // IPv4, host order: the host of webAddress, else the answer's sender
    QString webAddress;     // the first http(s) XAddr with an IPv4 host, empty when none
    QString name;           // from the scopes onvif://www.onvif.org/name/..., percent-decoded
    QString hardware;       // .../hardware/...
    QString location;       // .../location/... (the rest of the path, decoded)
};

// The devices of one datagram from `sender` (host order) that answers the probe whose MessageID
// is probeMessageId. Empty for anything else: not well-formed XML, a document type declaration,
// more than kMaxProbeMatchesBytes, no SOAP envelope with a ProbeMatches body, or a RelatesTo
// that names another probe. A match without an endpoint reference is skipped.
std::vector<OnvifDevice> parseProbeMatches(const QByteArray &datagram, const QString &probeMessageId,
                                           uint32_t sender);

// The Probe message for ONVIF devices (type dn:NetworkVideoTransmitter) with this MessageID.
QByteArray probeMessage(const QString &messageId);
