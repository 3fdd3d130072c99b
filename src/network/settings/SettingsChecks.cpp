/*
 * Each check gives the translated reason a value may not be written, or an empty text when it may.
 * It formats the field name, and the value or limit, into its message.
 */
#include "network/settings/SettingsChecks.h"

#include <QCoreApplication>

namespace {

QString text(const char *source)
{
    return QCoreApplication::translate("SettingsChecks", source);
}

}   // namespace

QString textFieldProblem(const QString &field, const QByteArray &bytes, int maxBytes)
{
    // The limit is in bytes, not characters, so a UTF-8 text with fewer characters than maxBytes
    // can still be too long.
    if (bytes.size() > maxBytes)
        return text(QT_TRANSLATE_NOOP("SettingsChecks", "%1 may have at most %2 bytes")).arg(field).arg(maxBytes);
    for (const char c : bytes) {
        // Bytes 0x80 and up pass, so UTF-8 text is accepted; tab and newline count as control
        // characters.
        if (uint8_t(c) < 0x20 || uint8_t(c) == 0x7F)
            return text(QT_TRANSLATE_NOOP("SettingsChecks", "%1 must not hold control characters")).arg(field);
    }
    return QString();
}

QString dnsServerProblem(const QString &field, Ipv4Word address)
{
    if (address == 0 || address == 0xFFFFFFFFu)
        return text(QT_TRANSLATE_NOOP("SettingsChecks", "%1 must be a server's address, not %2")).arg(field, ipv4Text(address));
    return QString();
}

QString servicePortProblem(const QString &field, int32_t port)
{
    if (port < 1 || port > 65535)
        return text(QT_TRANSLATE_NOOP("SettingsChecks", "%1 must be a port from 1 to 65535, not %2")).arg(field).arg(port);
    return QString();
}

QString subnetMaskProblem(const QString &field, Ipv4Word mask)
{
    if (!isSubnetMask(mask))
        return text(QT_TRANSLATE_NOOP("SettingsChecks", "%1 must be a subnet mask (ones, then zeros: /1 to /30), not %2"))
            .arg(field, ipv4Text(mask));
    return QString();
}
