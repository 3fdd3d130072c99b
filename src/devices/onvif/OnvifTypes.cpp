/*
 * Turns ONVIF text values into numbers and checks text forms before they are sent. An xs:duration
 * becomes milliseconds up to a cap, a dotted mask converts to and from a prefix length, and IPv4
 * addresses, host names and NTP servers are matched against fixed patterns.
 */
#include "devices/onvif/OnvifTypes.h"

#include "base/Socket.h"

#include <QRegularExpression>

#include <cmath>

bool parseXsDuration(const QString &text, int capMs, int *ms)
{
    static const QRegularExpression form(QStringLiteral(
        "^P(?:(\\d{1,6})Y)?(?:(\\d{1,6})M)?(?:(\\d{1,6})D)?"
        "(?:T(?:(\\d{1,6})H)?(?:(\\d{1,6})M)?(?:(\\d{1,6}(?:\\.\\d{1,6})?)S)?)?$"));
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch m = form.match(trimmed);
    // Every part of the pattern is optional, so a bare "P", or a "T" with no parts after it, would
    // otherwise match.
    if (!m.hasMatch() || trimmed == QLatin1String("P") || trimmed.endsWith(QLatin1Char('T')))
        return false;
    // A year counts as 365 days and a month as 30. "P1DT2H" is 86400 + 7200 = 93600 s, which is
    // 93,600,000 ms; with capMs 60000 the result is 60000.
    const double seconds = m.captured(1).toDouble() * 365 * 86400 + m.captured(2).toDouble() * 30 * 86400
                         + m.captured(3).toDouble() * 86400 + m.captured(4).toDouble() * 3600
                         + m.captured(5).toDouble() * 60 + m.captured(6).toDouble();
    *ms = int(std::min(double(capMs), std::round(seconds * 1000)));
    return true;
}

int prefixLengthOf(const QString &mask)
{
    proto::Endpoint e;
    if (!proto::Endpoint::parse(mask.toStdString(), 0, &e))
        return -1;
    const uint32_t inverted = ~e.address;
    if ((inverted & (inverted + 1)) != 0)
        return -1;
    int bits = 0;
    for (uint32_t m = e.address; m & 0x80000000u; m <<= 1)
        ++bits;
    return bits;
}

QString maskOfPrefix(int prefixLength)
{
    if (prefixLength < 0 || prefixLength > 32)
        return QString();
    // Zero is handled apart because shifting a 32-bit value by 32 is undefined in C++.
    const uint32_t mask = prefixLength == 0 ? 0 : ~uint32_t(0) << (32 - prefixLength);
    return QString::fromStdString(proto::Endpoint{mask, 0}.addressText());
}

bool isOnvifIpv4(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])(\\.(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])){3}$"));
    return form.match(text).hasMatch();
}

bool isOnvifHostName(const QString &name)
{
    static const QRegularExpression form(QStringLiteral(
        "^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    return name.size() <= 253 && form.match(name).hasMatch();
}

bool isOnvifNtpServer(const QString &server)
{
    return isOnvifIpv4(server) || isOnvifHostName(server);
}
