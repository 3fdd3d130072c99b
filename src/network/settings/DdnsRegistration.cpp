/*
 * Looks up the stored registration host for a known DDNS provider in the application settings,
 * checks that it is a host name or IPv4 address with an optional port, and turns it into an http
 * URL.
 */
#include "network/settings/DdnsRegistration.h"

#include "app/AppConfig.h"
#include "network/settings/SettingsValues.h"

#include <QRegularExpression>

QStringList ddnsRegistrationProviders()
{
    return {QStringLiteral("CN99"), QStringLiteral("DynDns"), QStringLiteral("Oray"),
            QStringLiteral("NO-IP"), QStringLiteral("MYQ-SEE"), QStringLiteral("CP Plus DDNS")};
}

bool isRegistrationHost(const QString &text)
{
    // Everything after the first colon is the port text; it must have no surrounding spaces and
    // parse as a non-zero port.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    const QString host = colon < 0 ? text : text.left(colon);
    if (colon >= 0) {
        int32_t port = 0;
        const QString portText = text.mid(colon + 1);
        if (portText.trimmed() != portText || !parsePortField(portText, &port) || port == 0)
            return false;
    }
    if (host.isEmpty() || host.size() > 253)
        return false;
    bool allDigits = true;
    for (const QChar c : host)
        allDigits = allDigits && (c.isDigit() || c == QLatin1Char('.'));
    if (allDigits) {
        Ipv4Word address = 0;
        return host.trimmed() == host && parseAddressField(host, &address);
    }
    static const QRegularExpression label(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    // Each dot-separated label must be 1 to 63 letters, digits or hyphens, neither starting nor
    // ending with a hyphen; an empty label, as from a trailing dot, fails.
    for (const QString &part : host.split(QLatin1Char('.'))) {
        if (!label.match(part).hasMatch())
            return false;
    }
    return true;
}

DdnsRegistration ddnsRegistration(const QString &provider)
{
    DdnsRegistration registration;
    // An unknown provider gets the default-constructed result, and no setting is read.
    if (!ddnsRegistrationProviders().contains(provider))
        return registration;
    registration.settingKey = QStringLiteral("DDNS/") + provider;
    const QVariant setting = configValue(registration.settingKey);
    // INI reads a value with commas as a list; join it back so it is refused as written.
    registration.value = setting.metaType().id() == QMetaType::QStringList
                           ? setting.toStringList().join(QLatin1Char(','))
                           : setting.toString().trimmed();
    if (registration.value.isEmpty()) {
        registration.status = DdnsRegistration::NotConfigured;
    } else if (!isRegistrationHost(registration.value)) {
        registration.status = DdnsRegistration::Malformed;
    } else {
        registration.status = DdnsRegistration::Ready;
        // The URL is set only for a Ready status.
        registration.url = QStringLiteral("http://") + registration.value;
    }
    return registration;
}
