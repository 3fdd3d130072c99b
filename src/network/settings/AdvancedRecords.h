#pragma once
// Reading and writing the fields of the advanced settings records (commands 9, 15, 37, 38,
// 43, 60, 66, 67; layouts in devices/records/ConfigRecords.h). Counts that come from a device
// are bounded by the record's room; texts are cut to their field's width.
#include "base/Ipv4Address.h"
#include "devices/records/ConfigRecords.h"

#include <QByteArray>
#include <QList>

#include <cstring>

template <typename Record>
bool sameRecord(const Record &a, const Record &b)
{
    return memcmp(&a, &b, sizeof(Record)) == 0;
}

// ---- DNS (43) ----
Ipv4Word primaryDns(const CONFIG_DNS &dns);
Ipv4Word secondaryDns(const CONFIG_DNS &dns);
void setDnsServers(CONFIG_DNS &dns, Ipv4Word primary, Ipv4Word secondary);

// ---- DDNS types (15) and entries (38) ----
// The provider names offered, in order: the record's count, at most DDNS_TYPE_MAX (a negative
// count gives none).
QList<QByteArray> ddnsTypeNames(const CONFIG_DDNS_TYPES &types);

// The first entry whose type name is typeName, or -1 (always for an empty name).
int findDdnsEntry(const CONFIG_DDNS &ddns, const QByteArray &typeName);

// "Elive" entries show their online state, server name and port instead of domain, user name
// and password.
bool isEliveType(const QByteArray &typeName);

struct DdnsEntryValues {
    bool enabled = false;
    bool online = false;   // reported by the device; never written back
    QByteArray domain;
    QByteArray userName;
    QByteArray password;
    QByteArray serverName;
    int32_t serverPort = 0;
};
DdnsEntryValues ddnsEntryValues(const CONFIG_DDNS_ENTRY &entry);
// Everything but the online state, texts cut to their fields.
void storeDdnsEntry(CONFIG_DDNS_ENTRY &entry, const DdnsEntryValues &values);

// ---- DHCP (37) ----
inline uint8_t &wirelessDhcpSwitch(CONFIG_DHCP &dhcp)
{
    return dhcp.Interfaces[DHCP_WIRELESS_INDEX].bEnable;
}

// ---- WiFi (66) and the access-point scan (67) ----
constexpr int WIFI_KEY_HEX = 0;
constexpr int WIFI_KEY_ASCII = 1;

bool isWepEncryption(const QByteArray &encryption);

// The entries in use: the record's count, at most WIFI_SCAN_MAX (a negative count gives none).
int wifiScanCount(const CONFIG_WIFI_SCAN &scan);
