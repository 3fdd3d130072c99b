/*
 * Reads and checks where the update server is. onlineSetting takes a value from the environment or
 * Config.ini, and updateServerSetting classifies it as not configured, malformed or configured.
 * parseUpdateServer splits host from port and accepts a host only as a dotted IPv4 address or a
 * DNS name. The resulting address builds request URLs and the "host:port" text for messages.
 */
#include "online/UpdateServerSetting.h"

#include "app/AppConfig.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

bool isDottedIpv4(const QString &host)
{
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        bool ok = false;
        // Empty parts, as in "1..2.3", fail, and so do parts longer than three characters, such as
        // "0001", or above 255.
        if (part.isEmpty() || part.size() > 3 || part.toUInt(&ok) > 255 || !ok)
            return false;
    }
    return true;
}

bool isDnsName(const QString &host)
{
    // A label is 1 to 63 letters, digits or hyphens, and neither starts nor ends with a hyphen.
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    if (host.isEmpty() || host.size() > 253)
        return false;
    const QStringList labels = host.split(QLatin1Char('.'));
    for (const QString &part : labels) {
        if (!label.match(part).hasMatch())
            return false;
    }
    // All-digit labels would read as a (malformed) address: "1.2.3" or "999.1.1.1".
    bool allDigits = true;
    for (const QChar c : host)
        allDigits = allDigits && (c.isDigit() || c == QLatin1Char('.'));
    return !allDigits;
}

}   // namespace

std::string UpdateServerAddress::url(const char *path) const
{
    return "http://" + host + ':' + std::to_string(port) + path;
}

QString UpdateServerAddress::text() const
{
    return QStringLiteral("%1:%2").arg(QString::fromStdString(host)).arg(port);
}

bool parseUpdateServer(const QString &text, UpdateServerAddress *out)
{
    const QString trimmed = text.trimmed();
    // The first colon splits host from port. "::1" therefore has an empty host, which fails both
    // host checks.
    const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
    const QString host = colon < 0 ? trimmed : trimmed.left(colon);
    uint16_t port = kDefaultUpdateServerPort;
    if (colon >= 0) {
        const QString portText = trimmed.mid(colon + 1);
        bool ok = false;
        const uint value = portText.toUInt(&ok);
        // Port text must start with a digit and lie in 1 to 65535: "host:8080" gives 8080, while
        // "host:" and "host:0" are refused.
        if (!ok || portText.isEmpty() || !portText.front().isDigit() || value == 0 || value > 65535)
            return false;
        port = uint16_t(value);
    }
    if (!isDottedIpv4(host) && !isDnsName(host))
        return false;
    out->host = host.toStdString();
    out->port = port;
    return true;
}

QString onlineSetting(const QString &key, const QString &defaultValue)
{
    // Key "UpdateServer" gives QUILLMARK_UPDATESERVER. A variable that is set but empty still wins
    // over Config.ini, and updateServerSetting then reads it as not configured.
    const QByteArray envName = "QUILLMARK_" + key.toUpper().toLatin1();
    if (qEnvironmentVariableIsSet(envName.constData()))
        return qEnvironmentVariable(envName.constData());
    const QVariant value = configValue(QStringLiteral("Online/") + key);
    if (!value.isValid())
        return defaultValue;
    // An INI value with commas reads back as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

UpdateServerSetting updateServerSetting()
{
    UpdateServerSetting setting;
    setting.value = onlineSetting(QStringLiteral("UpdateServer")).trimmed();
    if (setting.value.isEmpty())
        setting.state = UpdateServerSetting::NotConfigured;
    else if (parseUpdateServer(setting.value, &setting.address))
        setting.state = UpdateServerSetting::Configured;
    else
        setting.state = UpdateServerSetting::Malformed;
    return setting;
}
