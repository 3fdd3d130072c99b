/*
 * Pairs each searched record with an ONVIF device at the same IPv4 address and collects the ONVIF
 * devices that no searched record claims; it also builds the Type and status cell texts for the
 * merged rows. mergeOnvifDevices indexes the ONVIF list by address in one pass, then walks the
 * searched list once, so onvifOfNative lines up with searched by position.
 */
#include "devices/search/OnvifMerge.h"

#include "base/Ipv4Address.h"
#include "base/LocalText.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>

OnvifMerge mergeOnvifDevices(const std::vector<SDK_CONFIG_NET_COMMON_V2> &searched,
                             const std::vector<OnvifDevice> &onvif)
{
    QHash<uint32_t, int> onvifAt;   // address -> the first ONVIF device listed there
    for (int i = 0; i < int(onvif.size()); ++i)
        onvifAt.insert(onvif[size_t(i)].address, onvifAt.value(onvif[size_t(i)].address, i));
    QSet<uint32_t> nativeAddresses;
    OnvifMerge merge;
    for (const SDK_CONFIG_NET_COMMON_V2 &record : searched) {
        const uint32_t address = ipv4FromBytes(record.HostIP);
        nativeAddresses.insert(address);
        merge.onvifOfNative.push_back(onvifAt.value(address, -1));
    }
    for (const OnvifDevice &device : onvif)
        if (!nativeAddresses.contains(device.address))
            merge.onvifOnly.push_back(device);
    // stable_sort keeps ONVIF-only devices that share an address in their probe order.
    std::stable_sort(merge.onvifOnly.begin(), merge.onvifOnly.end(),
                     [](const OnvifDevice &a, const OnvifDevice &b) { return a.address < b.address; });
    return merge;
}

QString deviceTypeText(bool native, bool onvif)
{
    QStringList kinds;
    if (native)
        kinds << QCoreApplication::translate("LeftWidget", "Native");
    if (onvif)
        kinds << QStringLiteral("ONVIF");
    return kinds.join(QLatin1String(", "));
}

QString onvifDescription(const OnvifDevice &device)
{
    QStringList parts;
    for (const QString &text : {device.name, device.hardware, device.location})
        if (!text.isEmpty())
            parts << escapedDeviceText(text);
    return parts.join(QLatin1String(" / "));
}
