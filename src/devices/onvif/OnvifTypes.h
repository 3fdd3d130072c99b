#pragma once
// What the ONVIF device client reads from and writes to a device, as plain values.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// Bounds on what one answer may list; anything past them is ignored.
constexpr int kMaxOnvifListItems = 64;

struct OnvifDeviceInformation {
    QString manufacturer, model, firmwareVersion, serialNumber, hardwareId;
};

struct OnvifService {
    QString ns;   // the service's namespace, e.g. the device or media WSDL's
    QString xaddr;
    QString version;   // "major.minor", empty when not given
};

struct OnvifNetworkInterface {
    QString token;
    bool enabled = true;
    QString name;
    QString mac;         // HwAddress, lower case "00:11:22:33:44:55"
    bool dhcp = false;   // IPv4 from DHCP
    QString address;     // the manual IPv4 address ("" when none)
    int prefixLength = 0;
    QString dhcpAddress;   // FromDHCP, when the device tells
};

// What SetNetworkInterfaces changes: the IPv4 part of one interface.
struct OnvifIpv4Setting {
    bool dhcp = false;
    QString address;   // used when !dhcp
    int prefixLength = 24;
};

// DNS and NTP: taken from DHCP, or a manual list of IPv4 addresses (NTP also names).
struct OnvifServerList {
    bool fromDhcp = false;
    QStringList manual;
    QStringList fromDhcpServers;   // what DHCP gave, read only
};

struct OnvifHostname {
    bool fromDhcp = false;
    QString name;
};

struct OnvifProtocol {
    QString name;   // "HTTP", "HTTPS" or "RTSP"
    bool enabled = false;
    std::vector<int> ports;
};

enum class OnvifFactoryDefault { Soft,
                                 Hard };

struct OnvifDateTime {
    QDateTime utc;      // invalid when the device gave none
    bool ntp = false;   // DateTimeType NTP (else Manual)
    QString timeZone;   // the POSIX TZ text, may be empty
};

struct OnvifUser {
    QString name;
    QString level;   // "Administrator", "Operator", "User", "Anonymous", "Extended"
};

struct OnvifUploadTarget {
    QString uri;          // where the file goes (the device's host)
    int delayMs = 0;      // wait this long before the upload
    int downTimeMs = 0;   // the device is away this long after it
};

struct OnvifProfile {
    QString token, name;
};

struct OnvifStream {
    QString profileToken, profileName, uri;   // uri: rtsp://...
};

// The network settings as the network panel shows them, gathered from several calls.
struct OnvifNetworkSettings {
    QString interfaceToken;
    QString mac;
    bool dhcp = false;
    QString address;
    QString mask;                                    // "255.255.255.0", from the prefix length
    QString gateway;                                 // the first IPv4 default gateway
    int httpPort = 0, httpsPort = 0, rtspPort = 0;   // 0: not offered or switched off
    QString hostname;
    QStringList dns;   // manual servers (or DHCP's when fromDhcp)
    bool dnsFromDhcp = false;
};

// Reads an xs:duration ("PT30S", "P1DT2H", "PT0.5S") into milliseconds, at most capMs. False
// when it is none.
bool parseXsDuration(const QString &text, int capMs, int *ms);

// Prefix length 0-32 from a dotted mask, -1 when it is not a contiguous mask; and back.
int prefixLengthOf(const QString &mask);
QString maskOfPrefix(int prefixLength);

// Values the device's schema takes, checked before anything is sent: a host name of RFC 1123
// labels (at most 253 characters), an NTP server (an IPv4 address or such a name).
bool isOnvifHostName(const QString &name);
bool isOnvifNtpServer(const QString &server);
bool isOnvifIpv4(const QString &text);
