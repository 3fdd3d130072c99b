/*
 * Builds a fleet description for the simulator from JSON device objects and starts it, and turns a
 * device index into the address of its ONVIF device service. Each device object gets the
 * simulator's address for its index spliced in as its first key, while the fleet defaults keep
 * restarts and firmware burns short.
 */
#include "OnvifTestFleet.h"

const char kOnvifTestPassword[] = "0nvif-Pw";

bool startOnvifFleet(DeviceSimProcess &sim, const QStringList &devices, const QStringList &arguments)
{
    QStringList entries;
    for (int i = 0; i < devices.size(); ++i) {
        // Trimming lets "{}" with surrounding spaces still count as an empty object.
        QString entry = devices[i].trimmed();
        const QString address = QStringLiteral("\"address\": \"%1\"").arg(sim.deviceAddress(i));
        // An empty object becomes the address alone; any other must start with a brace, which
        // mid(1) drops, so {"hostName": "G"} becomes {"address": "…", "hostName": "G"}.
        entry = entry == QLatin1String("{}") ? QLatin1Char('{') + address + QLatin1Char('}')
                                             : QLatin1Char('{') + address + QStringLiteral(", ") + entry.mid(1);
        entries << entry;
    }
    const QByteArray fleet = QStringLiteral(
                                 "{\"onvif\": true, \"password\": \"%1\", \"searchSpreadMs\": 0,"
                                 " \"defaults\": {\"httpPort\": 8080, \"rebootMs\": 400, \"burnMs\": 300, \"statusLingerMs\": 100},"
                                 " \"devices\": [%2]}")
                                 .arg(QLatin1String(kOnvifTestPassword), entries.join(QStringLiteral(", ")))
                                 .toUtf8();
    return sim.startWithFleet(fleet, arguments);
}

OnvifAddress onvifAddressOf(const DeviceSimProcess &sim, int index, uint16_t port)
{
    OnvifAddress address;
    address.host = sim.deviceAddress(index);
    address.port = port;
    return address;
}
