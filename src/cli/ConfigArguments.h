#pragma once
// The command line of `quillmark-cli config`: which device, get or set, which settings, and
// for set the new values, each checked before any device is asked.
#include "base/Ipv4Address.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

enum class ConfigName { Dns,
                        MobilePort,
                        Ddns,
                        Wifi,
                        AccessPoints };

// New values; what is not given stays as the device has it.
struct ConfigChange {
    // dns DNS1 [DNS2]
    std::optional<Ipv4Word> dns1, dns2;
    // mobile-port [on|off] [PORT]
    std::optional<bool> mobileEnable;
    std::optional<int32_t> mobilePort;
    // ddns TYPE [enable=0|1] [domain=] [user=] [password] [server=] [port=]
    QByteArray ddnsType;
    std::optional<bool> ddnsEnable;
    std::optional<QByteArray> ddnsDomain, ddnsUser, ddnsPassword, ddnsServer;
    std::optional<int32_t> ddnsPort;
    // wifi [enable=0|1] [ssid=] [ap=SSID] [keytype=hex|ascii] [key] [address=] [mask=]
    //      [gateway=] [dhcp=0|1]
    std::optional<bool> wifiEnable, dhcp;
    std::optional<QByteArray> wifiSsid, accessPoint, wifiKey;
    std::optional<int> keyType;
    std::optional<Ipv4Word> wifiAddress, wifiMask, wifiGateway;
};

struct ConfigRequest {
    bool showSecrets = false;
    bool dryRun = false;   // set: compare only, write nothing
    bool set = false;
    ConfigName name = ConfigName::Dns;
    ConfigChange change;
};

extern const char kConfigUsage[];

// Reads "get|set NAME [VALUE...]" into *request. False, with *error saying why, for anything
// malformed or refused. Secrets never come from the arguments: the word "password" (ddns) or
// "key" (wifi) alone takes QUILLMARK_DDNS_PASSWORD or QUILLMARK_WIFI_KEY from the environment.
bool parseConfigAction(const QString &verb, const QString &name, const QStringList &values,
                       ConfigRequest *request, QString *error);
