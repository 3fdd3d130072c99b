#include "devices/search/SearchResults.h"

#include "base/Ipv4Address.h"
#include "base/LocalText.h"
#include "base/MacAddress.h"

#include <QMap>
#include <QString>
#include <cstring>
#include <map>
#include <tuple>

uint32_t searchOrderKey(const uint8_t hostIP[4])
{
    const uint32_t base = 255;
    return uint32_t(hostIP[0]) * base * base * base + uint32_t(hostIP[1]) * base * base
         + uint32_t(hostIP[2]) * base + uint32_t(hostIP[3]);
}

std::vector<SDK_CONFIG_NET_COMMON_V2> uniqueDevicesInAddressOrder(const void *buffer,
                                                                  int bytesWritten)
{
    const int count = bytesWritten > 0 ? bytesWritten / int(sizeof(SDK_CONFIG_NET_COMMON_V2)) : 0;
    std::vector<SDK_CONFIG_NET_COMMON_V2> records(static_cast<size_t>(count));
    if (count > 0)
        std::memcpy(records.data(), buffer, size_t(count) * sizeof(SDK_CONFIG_NET_COMMON_V2));

    // One entry per MAC (canonical), announced address and source: repeats of one answer fold,
    // two hosts announcing one MAC do not. Ascending MAC first.
    QMap<std::tuple<QString, uint32_t, uint32_t>, const SDK_CONFIG_NET_COMMON_V2 *> byMac;
    for (const SDK_CONFIG_NET_COMMON_V2 &record : records) {
        const QString mac = macKey(fromLocalText(record.Mac));
        if (!mac.isEmpty())
            byMac.insert({mac, ipv4FromBytes(record.HostIP), ipv4FromBytes(record.SourceIP)}, &record);
    }

    // Each insertion goes before the entries already holding its key, so equal keys end up in
    // descending MAC order.
    std::multimap<uint32_t, const SDK_CONFIG_NET_COMMON_V2 *> byKey;
    for (auto it = byMac.cbegin(); it != byMac.cend(); ++it) {
        const uint32_t key = searchOrderKey(it.value()->HostIP);
        byKey.emplace_hint(byKey.lower_bound(key), key, it.value());
    }

    std::vector<SDK_CONFIG_NET_COMMON_V2> ordered;
    ordered.reserve(byKey.size());
    for (const auto &entry : byKey)
        ordered.push_back(*entry.second);
    return ordered;
}
