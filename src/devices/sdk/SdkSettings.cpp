/*
 * Reads the SDK's settings from the "Device" section of the configuration, where an environment
 * variable named after the key wins over the file, and fills an SdkSettings from them. fromConfig
 * reads each key as text through deviceSetting and keeps the struct's default whenever the text
 * does not parse or is out of range. Search destinations come from the setting when it has text,
 * else from this machine's interface broadcasts. deviceSettingOrigin checks the same variable
 * deviceSetting does, so warnings name the place a bad value was read from.
 */
#include "devices/sdk/SdkSettings.h"

#include "app/AppConfig.h"
#include "devices/sdk/DeviceSdk.h"
#include "devices/sdk/SearchRanges.h"

#include <QNetworkInterface>
#include <QtDebug>

#include <algorithm>

namespace {

constexpr int kMaxIdleConnectionMs = 60000;

QByteArray environmentName(const QString &key)
{
    return "QUILLMARK_" + key.toUpper().toLatin1();
}

}   // namespace

QString deviceSettingOrigin(const QString &key)
{
    const QByteArray envName = environmentName(key);
    // The test is whether the variable exists, the same test deviceSetting uses, so the two always
    // agree on the source.
    if (qEnvironmentVariableIsSet(envName.constData()))
        return QString::fromLatin1(envName);
    return QStringLiteral("Device/%1 in %2").arg(key, configFilePath());
}

QString deviceSetting(const QString &key, const QString &defaultValue)
{
    const QByteArray envName = environmentName(key);
    if (qEnvironmentVariableIsSet(envName.constData()))
        return qEnvironmentVariable(envName.constData());
    const QVariant value = configValue(QStringLiteral("Device/") + key);
    // defaultValue is used only when the key is absent; a key present with an empty value gives an
    // empty string.
    if (!value.isValid())
        return defaultValue;
    // An INI value with commas reads back as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

std::vector<proto::Endpoint> SdkSettings::parseDestinations(const QString &list, uint16_t defaultPort,
                                                            QStringList *rejected)
{
    std::vector<proto::Endpoint> out;
    // SkipEmptyParts drops "a,,b" gaps and trailing commas without reporting them; entries are
    // trimmed before parsing and before being reported.
    for (const QString &entry : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        proto::Endpoint e;
        if (proto::Endpoint::parse(entry.trimmed().toStdString(), defaultPort, &e))
            out.push_back(e);
        else if (rejected)
            rejected->append(entry.trimmed());
    }
    return out;
}

std::vector<proto::Endpoint> SdkSettings::interfaceBroadcasts(uint16_t port)
{
    std::vector<proto::Endpoint> out;
    for (const QNetworkInterface &nic : QNetworkInterface::allInterfaces()) {
        const auto flags = nic.flags();
        // Each IPv4 address entry of a qualifying interface adds its own endpoint, so an interface
        // with two IPv4 addresses gives two; entries without an IPv4 broadcast are skipped.
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack) || !(flags & QNetworkInterface::CanBroadcast))
            continue;
        for (const QNetworkAddressEntry &entry : nic.addressEntries()) {
            const QHostAddress broadcast = entry.broadcast();
            if (broadcast.protocol() == QAbstractSocket::IPv4Protocol)
                out.push_back(proto::Endpoint{broadcast.toIPv4Address(), port});
        }
    }
    return out;
}

SdkSettings SdkSettings::fromConfig()
{
    SdkSettings s;
    bool ok = false;
    // The port is read first because it is also the default for destinations that name no port and
    // for the interface broadcasts; zero, values above 65535 and non-numbers keep
    // kDefaultSearchPort.
    uint16_t port = kDefaultSearchPort;
    const uint portValue = deviceSetting(QStringLiteral("SearchPort")).toUInt(&ok);
    if (ok && portValue > 0 && portValue <= 65535)
        port = uint16_t(portValue);
    s.searchPort = port;
    s.searchRangeRate = searchRangeRateSetting();
    const int perSource = deviceSetting(QStringLiteral("SearchAnswersPerSource")).toInt(&ok);
    // Zero, negatives and non-numbers keep the default; larger values are cut to
    // SDK_SCAN_MAX_DEVICES.
    if (ok && perSource >= 1)
        s.searchAnswersPerSource = std::min(perSource, SDK_SCAN_MAX_DEVICES);

    const QString destinations = deviceSetting(QStringLiteral("SearchDestinations")).trimmed();
    // Broadcasts are used only when the setting is blank; if every listed entry is rejected, the
    // destinations stay empty.
    if (destinations.isEmpty()) {
        s.searchDestinations = interfaceBroadcasts(port);
    } else {
        QStringList rejected;
        s.searchDestinations = parseDestinations(destinations, port, &rejected);
        for (const QString &bad : rejected)
            qWarning().noquote() << QStringLiteral("%1: ignoring '%2' (not ADDRESS[:PORT])")
                                        .arg(deviceSettingOrigin(QStringLiteral("SearchDestinations")), bad);
    }

    const int idle = deviceSetting(QStringLiteral("UpgradeIdleTimeout")).toInt(&ok);
    // Must be above zero, otherwise the default stays.
    if (ok && idle > 0)
        s.upgradeIdleTimeoutMs = idle;

    const int kept = deviceSetting(QStringLiteral("IdleConnectionTime")).toInt(&ok);
    // Zero is kept, so the connection closes at log-out; 90000 becomes 60000.
    if (ok && kept >= 0)
        s.idleConnectionMs = std::min(kept, kMaxIdleConnectionMs);
    return s;
}
