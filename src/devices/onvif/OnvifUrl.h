#pragma once
// Where an ONVIF device's device service is: onvif://HOST[:PORT][/PATH], as the command line and
// the device table name one. HOST is an IPv4 address (never a name to look up), PORT 1-65535
// (80 when none is given), PATH an absolute path without query or fragment
// (/onvif/device_service when none is given).
#include <QString>

#include <cstdint>

constexpr uint16_t kOnvifDefaultPort = 80;
extern const char kOnvifDefaultPath[];   // "/onvif/device_service"

struct OnvifAddress {
    QString host;   // "a.b.c.d"
    uint16_t port = kOnvifDefaultPort;
    QString path = QString::fromLatin1(kOnvifDefaultPath);
    bool https = false;   // the device service is reached over TLS

    // "http://a.b.c.d:port/path" (https:// when https).
    QString serviceUrl() const;
    // "onvif://a.b.c.d:port/path", the form people read and type.
    QString text() const;
    bool operator==(const OnvifAddress &o) const
    {
        return host == o.host && port == o.port && path == o.path && https == o.https;
    }
};

// True when text starts with "onvif://" (any case): the caller means an ONVIF device.
bool isOnvifUrl(const QString &text);

// Reads onvif://HOST[:PORT][/PATH]. False with *problem (an English sentence naming what is
// wrong) for anything else.
bool parseOnvifUrl(const QString &text, OnvifAddress *out, QString *problem);

// Reads a service address a device gave (an XAddr, "http://a.b.c.d[:port]/path" or https): only
// IPv4 hosts, no user information, query or fragment. False for anything else.
bool parseServiceUrl(const QString &text, OnvifAddress *out);
