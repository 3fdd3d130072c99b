#pragma once
// The checks a value passes before it goes into a record of the advanced or WiFi settings, so
// that nothing is written that the device would store cut short or could not use. Each returns
// an empty text when the value may be written, else why not, naming the field (translated in
// context "SettingsChecks").
#include "base/Ipv4Address.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// A text field of a record holding at most maxBytes bytes (its size less the final NUL): longer
// text would be cut; a control character (below 0x20, or 0x7F) has no place in a domain, a
// user name, an SSID or a password and would reach the device's configuration files raw.
QString textFieldProblem(const QString &field, const QByteArray &bytes, int maxBytes);

// A DNS server: neither 0.0.0.0 (no server) nor 255.255.255.255 (broadcast).
QString dnsServerProblem(const QString &field, Ipv4Word address);

// A port to listen on or to reach a server at: 1 to 65535.
QString servicePortProblem(const QString &field, int32_t port);

// A subnet mask: ones from the top, then zeros only (/1 to /30).
QString subnetMaskProblem(const QString &field, Ipv4Word mask);
