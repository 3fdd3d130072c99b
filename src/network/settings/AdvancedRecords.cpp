/*
 * Converts between the raw DNS, DDNS and WiFi-scan records and plain values, bounding
 * device-supplied counts before they index the records' arrays.
 */
#include "network/settings/AdvancedRecords.h"

#include <algorithm>

Ipv4Word primaryDns(const CONFIG_DNS &dns)
{
    return ipv4FromBytes(dns.PrimaryDNS);
}

Ipv4Word secondaryDns(const CONFIG_DNS &dns)
{
    return ipv4FromBytes(dns.SecondaryDNS);
}

void setDnsServers(CONFIG_DNS &dns, Ipv4Word primary, Ipv4Word secondary)
{
    ipv4ToBytes(primary, dns.PrimaryDNS);
    ipv4ToBytes(secondary, dns.SecondaryDNS);
}

QList<QByteArray> ddnsTypeNames(const CONFIG_DDNS_TYPES &types)
{
    QList<QByteArray> names;
    // A count above DDNS_TYPE_MAX is cut to it, so szTypeName is never read past its room.
    const int count = std::clamp(types.nCount, 0, DDNS_TYPE_MAX);
    for (int i = 0; i < count; ++i)
        names << fieldText(types.szTypeName[i]);
    return names;
}

int findDdnsEntry(const CONFIG_DDNS &ddns, const QByteArray &typeName)
{
    if (typeName.isEmpty())
        return -1;   // unused entries have an empty type name
    // Scans every entry slot rather than a count, so the first matching slot wins even when a
    // later one also matches.
    for (int i = 0; i < DDNS_ENTRY_MAX; ++i) {
        if (fieldText(ddns.Entries[i].szTypeName) == typeName)
            return i;
    }
    return -1;
}

bool isEliveType(const QByteArray &typeName)
{
    // Exact, case-sensitive comparison.
    return typeName == "Elive";
}

DdnsEntryValues ddnsEntryValues(const CONFIG_DDNS_ENTRY &entry)
{
    DdnsEntryValues values;
    values.enabled = entry.bEnable != 0;
    values.online = entry.bOnline != 0;
    values.domain = fieldText(entry.szDomain);
    values.userName = fieldText(entry.szUserName);
    values.password = fieldText(entry.szPassword);
    values.serverName = fieldText(entry.szServerName);
    values.serverPort = entry.nServerPort;
    return values;
}

void storeDdnsEntry(CONFIG_DDNS_ENTRY &entry, const DdnsEntryValues &values)
{
    // bOnline is left as it was in entry, so the stored record keeps the device's own online
    // state.
    entry.bEnable = values.enabled ? 1 : 0;
    copyField(entry.szDomain, values.domain);
    copyField(entry.szUserName, values.userName);
    copyField(entry.szPassword, values.password);
    copyField(entry.szServerName, values.serverName);
    entry.nServerPort = values.serverPort;
}

bool isWepEncryption(const QByteArray &encryption)
{
    return encryption == "WEP";
}

int wifiScanCount(const CONFIG_WIFI_SCAN &scan)
{
    // Callers use this, not nCount, as the loop bound over the scan entries.
    return std::clamp(scan.nCount, 0, WIFI_SCAN_MAX);
}
