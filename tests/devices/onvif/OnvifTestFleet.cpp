#include "OnvifTestFleet.h"

#include "support/ProcessRun.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

const char kOnvifTestPassword[] = "0nvif-Pw";

bool startOnvifFleet(DeviceSimProcess &sim, const QStringList &devices, const QStringList &arguments)
{
    QStringList entries;
    for (int i = 0; i < devices.size(); ++i) {
        QString entry = devices[i].trimmed();
        const QString address = QStringLiteral("\"address\": \"%1\"").arg(sim.deviceAddress(i));
        entry = entry == QLatin1String("{}") ? QLatin1Char('{') + address + QLatin1Char('}')
                                             : QLatin1Char('{') + address + QStringLiteral(", ") + entry.mid(1);
        entries << entry;
    }
    const QByteArray fleet = QStringLiteral(
        "{\"onvif\": true, \"password\": \"%1\", \"searchSpreadMs\": 0,"
        " \"defaults\": {\"httpPort\": 8080, \"rebootMs\": 400, \"burnMs\": 300, \"statusLingerMs\": 100},"
        " \"devices\": [%2]}").arg(QLatin1String(kOnvifTestPassword), entries.join(QStringLiteral(", "))).toUtf8();
    return sim.startWithFleet(fleet, arguments);
}

OnvifAddress onvifAddressOf(const DeviceSimProcess &sim, int index, uint16_t port)
{
    OnvifAddress address;
    address.host = sim.deviceAddress(index);
    address.port = port;
    return address;
}

QString makeOnvifProgram(const QString &dir, const QString &version, int partBytes)
{
    const QString work = dir + "/program-" + QString::number(QRandomGenerator::global()->generate());
    QDir().mkpath(work);
    QFile desc(work + "/InstallDesc");
    if (!desc.open(QIODevice::WriteOnly))
        return QString();
    QByteArray text = "{\"Hardware\":\"\",\"Vendor\":\"SkipCheck\",";
    if (!version.isEmpty())
        text += "\"Version\":\"" + version.toUtf8() + "\",";
    text += "\"UpgradeCommand\":[{\"Command\":\"Burn\",\"FileName\":\"romfs.bin\"}]}";
    desc.write(text);
    desc.close();
    QFile part(work + "/romfs.bin");
    if (!part.open(QIODevice::WriteOnly))
        return QString();
    QByteArray bytes(partBytes, Qt::Uninitialized);
    for (int i = 0; i < partBytes; ++i)
        bytes[i] = char(QRandomGenerator::global()->generate());
    part.write(bytes);
    part.close();
    const QString program = work + ".bin";
    if (!runProcess("zip", {"-q", "-j", program, work + "/InstallDesc", work + "/romfs.bin"}).succeeded())
        return QString();
    return program;
}
