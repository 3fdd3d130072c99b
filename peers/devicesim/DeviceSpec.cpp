/*
 * Builds and parses the simulator's device descriptions. Strict text parsers read IPv4 addresses,
 * bounded decimals and address:port endpoints, and ipv4Text formats addresses back.
 * generatedDevice derives a varied fleet member from its index, then calls fillDefaultRecords to
 * store configuration records keyed by command. Identity fields cycle through small tables by
 * index modulo 3, 4, 5 or 6, so neighbouring devices differ in kind, version, build date and which
 * optional fields are empty. Records start as zeroed structs, are filled with setText and
 * putOctets, and are stored as bytes through recordBytes.
 */
#include "DeviceSpec.h"

#include "RecordText.h"
#include "devices/records/ConfigRecords.h"

#include <cstdio>

std::string ipv4Text(uint32_t a)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", a >> 24, (a >> 16) & 255, (a >> 8) & 255,
                  a & 255);
    return text;
}

// Ten digits cover every uint32_t, and accumulating in 64 bits keeps "9999999999" from wrapping
// before the check against high rejects it.
bool parseDecimal(const std::string &text, uint32_t high, uint32_t *value)
{
    // Digits only: no sign, space, base prefix or leading zero ("010" could be read as octal).
    if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0'))
        return false;
    uint64_t v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + uint64_t(c - '0');
    }
    if (v > high)
        return false;
    *value = uint32_t(v);
    return true;
}

// The first three parts end at the next dot and the last at the end of the text, so "1.2.3" fails
// for want of a third dot and "1.2.3.4.5" fails because "4.5" holds a non-digit.
bool parseIpv4(const std::string &text, uint32_t *address)
{
    uint32_t value = 0;
    size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        const size_t dot = part < 3 ? text.find('.', start) : text.size();
        uint32_t octet = 0;
        if (dot == std::string::npos || !parseDecimal(text.substr(start, dot - start), 255, &octet))
            return false;
        value = value << 8 | octet;
        start = dot + 1;
    }
    *address = value;
    return true;
}

// Without a colon, substr(0, npos) is the whole text and the port stays as passed in. With a colon
// the port must parse as 0-65535, and an empty port fails. Nothing is stored unless both halves
// parse.
bool parseEndpoint(const std::string &text, uint32_t *address, uint16_t *port)
{
    const size_t colon = text.find(':');
    uint32_t a = 0, p = *port;
    if (!parseIpv4(text.substr(0, colon), &a)
        || (colon != std::string::npos && !parseDecimal(text.substr(colon + 1), 65535, &p)))
        return false;
    *address = a;
    *port = uint16_t(p);
    return true;
}

// out[0] receives the most significant byte, e.g. 0x08080808 gives 8, 8, 8, 8.
void putOctets(uint8_t out[4], uint32_t address)
{
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(address >> (24 - 8 * i));
}

namespace {

// One row per simulated product line, picked by generatedDevice with index modulo 4.
struct Kind {
    const char *model;
    const char *hardware;
    int32_t deviceType;   // 2 camera, 0 recorder (DVR), 1 network recorder
    bool wifi;
    uint32_t logoStart;   // 0: the partition follows from the hardware name
    uint32_t logoEnd;
};

const Kind kKinds[] = {
    {"SIM-IPC2130", "HI3511-IPC", 2, false, 0, 0},
    {"SIM-NVR0804", "HI3520D-NVR", 1, false, 0x34B00000, 0x34B40000},
    {"SIM-DVR1604", "HI3511-BB1.0", 0, false, 0, 0},
    {"SIM-IPC5200W", "HI3518E-IPC", 2, true, 0, 0},
};

const char *const kVersions[] = {
    "V4.02.R11.34500140.10010.131800",
    "V2.20.R06.00000000.10000.000000",
    "V2.20.R05.00000000.10000.000000",
    "V3.00.R02.0000000C.10001.040500",
};

const int32_t kDates[][3] = {
    {2012, 6, 21},
    {2012, 6, 22},
    {2015, 3, 7},
    {2018, 11, 30},
    {2020, 2, 29},
};

}   // namespace

DeviceSpec generatedDevice(int index, uint32_t address, const std::string &adminPassword)
{
    DeviceSpec d;
    // For a non-negative index the moduli match the table sizes: four kinds, four versions, five
    // dates.
    const Kind &kind = kKinds[index % 4];
    d.address = address;
    d.mask = 0xffffff00;
    d.gateway = (address & 0xffffff00) | 1;
    char text[64];
    std::snprintf(text, sizeof text, "%s-%03d", kind.deviceType == 2 ? "IPC" : "NVR", index);
    d.hostName = text;
    // The last two MAC octets are the low 16 bits of index, so index 10 gives "00:12:34:56:00:0a"
    // and indexes 65536 apart share a MAC.
    std::snprintf(text, sizeof text, "00:12:34:56:%02x:%02x", (index >> 8) & 255, index & 255);
    d.mac = text;
    // Indexes 2, 5, 8, ... leave serialNo empty; indexes 4, 9, 14, ... leave version empty.
    if (index % 3 != 2) {
        // Sixteen hex digits, distinct per device, like a cloud serial number.
        const uint32_t mixed = uint32_t(index + 1) * 2654435761u;
        // The first half is 0x5e1a0000 plus index, the second the product modulo 2^32; index 0
        // gives "5e1a00009e3779b1".
        std::snprintf(text, sizeof text, "%08x%08x", 0x5e1a0000u + uint32_t(index), mixed);
        d.serialNo = text;
    }
    if (index % 5 != 4)
        d.version = kVersions[index % 4];
    const int32_t *date = kDates[index % 5];
    d.buildTime[0] = date[0];
    d.buildTime[1] = date[1];
    d.buildTime[2] = date[2];
    // Slots 3 and 7 stay zero; hour, minute and second vary with index, so devices sharing a date
    // still differ.
    d.buildTime[4] = 10 + index % 12;
    d.buildTime[5] = index % 60;
    d.buildTime[6] = (index * 7) % 60;
    d.model = kind.model;
    d.hardware = kind.hardware;
    d.vendor = "General";
    d.deviceType = kind.deviceType;
    d.hasWifi = kind.wifi;
    // Indexes 5, 11, 17, ... have no mobile port.
    d.hasMobilePort = index % 6 != 5;
    d.logoStart = kind.logoStart;
    d.logoEnd = kind.logoEnd;
    // Fields are name, password, blacklisted, locked: only "default" is blacklisted, and no user
    // starts locked.
    d.users = {{"admin", adminPassword, false, false},
               {"guest", "guest", false, false},
               {"default", "tluafed", true, false}};
    fillDefaultRecords(&d);
    return d;
}

// Overwrites seven records and reads spec->address and spec->gateway, so those must be set before
// the call.
void fillDefaultRecords(DeviceSpec *spec)
{
    static const char *const kDdnsTypes[] = {"CN99", "DynDns", "Oray", "NO-IP", "Elive"};

    CONFIG_DDNS_TYPES types{};
    types.nCount = DDNS_TYPE_MAX;
    CONFIG_DDNS ddns{};
    // Reads kDdnsTypes[i] for every i below DDNS_TYPE_MAX, so the five names must cover that
    // count; only the Elive entry is online, on port 15000.
    for (int i = 0; i < DDNS_TYPE_MAX; ++i) {
        setText(types.szTypeName[i], kDdnsTypes[i]);
        CONFIG_DDNS_ENTRY &e = ddns.Entries[i];
        setText(e.szTypeName, kDdnsTypes[i]);
        const bool elive = std::string(kDdnsTypes[i]) == "Elive";
        setText(e.szServerName, elive ? "elive.example.com" : "members.example.com");
        e.nServerPort = elive ? 15000 : 80;
        e.bOnline = elive;
    }
    spec->records[CMD_DDNS_TYPES] = recordBytes(types);
    spec->records[CMD_DDNS] = recordBytes(ddns);

    CONFIG_DHCP dhcp{};
    static const char *const kInterfaces[] = {"eth0", "eth1", "wlan0"};
    for (int i = 0; i < 3; ++i)
        setText(dhcp.Interfaces[i].szInterface, kInterfaces[i]);
    // Of the three interfaces, only the one at DHCP_WIRELESS_INDEX has DHCP enabled.
    dhcp.Interfaces[DHCP_WIRELESS_INDEX].bEnable = 1;
    spec->records[CMD_DHCP] = recordBytes(dhcp);

    CONFIG_DNS dns{};
    putOctets(dns.PrimaryDNS, spec->gateway);
    putOctets(dns.SecondaryDNS, 0x08080808);
    spec->records[CMD_DNS] = recordBytes(dns);

    CONFIG_MOBILE_PORT mobile{};
    mobile.bEnable = 1;
    mobile.nPort = 34599;
    spec->records[CMD_MOBILE_PORT] = recordBytes(mobile);

    // The wireless interface sits in its own segment beside the wired one.
    const uint32_t wifiAddress = (spec->address & 0xffff00ff) ^ 0x00000100;
    CONFIG_WIFI wifi{};
    setText(wifi.szNetType, "Infra");
    setText(wifi.szEncrypType, "AES");
    setText(wifi.szAuth, "WPA2PSK");
    wifi.nKeyType = 1;
    putOctets(wifi.HostIP, wifiAddress);
    putOctets(wifi.Submask, 0xffffff00);
    putOctets(wifi.Gateway, (wifiAddress & 0xffffff00) | 1);
    spec->records[CMD_WIFI] = recordBytes(wifi);

    struct Ap {
        const char *ssid;
        int32_t signal;
        int32_t channel;
        const char *encryption;
        const char *auth;
    };
    static const Ap kAps[] = {
        {"Workshop", 5, 6, "AES", "WPA2PSK"},
        {"Warehouse-2G", 3, 11, "TKIP", "WPAPSK"},
        {"Office-WEP", 2, 1, "WEP", "SHARE"},
        {"Guest", 1, 6, "NONE", "OPEN"},
        {"FarAway", 0, 13, "AES", "WPA2PSK"},
    };
    CONFIG_WIFI_SCAN scan{};
    // The count comes from the table (five access points), so AccessPoints must hold at least that
    // many.
    scan.nCount = int32_t(sizeof kAps / sizeof kAps[0]);
    for (int i = 0; i < scan.nCount; ++i) {
        CONFIG_WIFI_AP &ap = scan.AccessPoints[i];
        setText(ap.szSSID, kAps[i].ssid);
        ap.nSignal = kAps[i].signal;
        ap.nChannel = kAps[i].channel;
        setText(ap.szNetType, "Infra");
        setText(ap.szEncrypType, kAps[i].encryption);
        setText(ap.szAuth, kAps[i].auth);
    }
    spec->records[CMD_WIFI_SCAN] = recordBytes(scan);
}
