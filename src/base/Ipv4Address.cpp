/*
 * Converts IPv4 addresses between four bytes, one host-order word and dotted text, and reads the
 * addresses and ports a person gives. The strict readers share isStrictDottedQuad and
 * parseWholeNumber, build their messages with quotedInput and write their outputs only on success;
 * parseIpv4 and scanDottedQuad are separate, looser readers. The last three functions test words
 * already read against a mask.
 */
#include "base/Ipv4Address.h"

#include "base/InputText.h"

#include <QStringList>

Ipv4Word ipv4FromBytes(const uint8_t bytes[4])
{
    return Ipv4Word(bytes[0]) << 24 | Ipv4Word(bytes[1]) << 16 | Ipv4Word(bytes[2]) << 8 | bytes[3];
}

void ipv4ToBytes(Ipv4Word address, uint8_t bytes[4])
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(address >> (24 - 8 * i));
}

QString ipv4Text(Ipv4Word address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

QString ipv4Text(const uint8_t bytes[4])
{
    return ipv4Text(ipv4FromBytes(bytes));
}

bool parseIpv4(const QString &text, Ipv4Word *address)
{
    // Blanks around the whole text are trimmed; each part must be one to three characters that
    // toUInt reads as at most 255.
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    Ipv4Word word = 0;
    for (const QString &part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok, 10);
        if (!ok || value > 255 || part.isEmpty() || part.size() > 3)
            return false;
        word = word << 8 | value;
    }
    *address = word;
    return true;
}

namespace {

bool isStrictDottedQuad(const QString &text, Ipv4Word *address)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    Ipv4Word word = 0;
    for (const QString &part : parts) {
        uint64_t value = 0;
        // A leading zero is refused ("010", "00") while "0" alone is allowed; parseWholeNumber
        // refuses empty parts, signs and blanks.
        if ((part.size() > 1 && part.startsWith(QLatin1Char('0')))
            || !parseWholeNumber(part, NumberBase::Decimal, 0, 255, &value))
            return false;
        word = word << 8 | Ipv4Word(value);
    }
    *address = word;
    return true;
}

void setProblem(QString *problem, const QString &text)
{
    if (problem)
        *problem = text;
}

}   // namespace

bool readIpv4Address(const QString &what, const QString &text, Ipv4Word *address, QString *problem)
{
    if (isStrictDottedQuad(text, address))
        return true;
    setProblem(problem, QStringLiteral("%1 %2 is not an IPv4 address (four numbers 0-255, like 192.168.1.10)")
                            .arg(what, quotedInput(text)));
    return false;
}

bool readPort(const QString &what, const QString &text, uint16_t *port, QString *problem)
{
    uint64_t value = 0;
    if (parseWholeNumber(text, NumberBase::Decimal, 1, 65535, &value)) {
        *port = uint16_t(value);
        return true;
    }
    setProblem(problem, QStringLiteral("%1 %2 %3")
                            .arg(what, quotedInput(text), wholeNumberProblem(text, NumberBase::Decimal, 1, 65535)));
    return false;
}

bool readIpv4Endpoint(const QString &what, const QString &text, uint16_t defaultPort, Ipv4Word *address,
                      uint16_t *port, QString *problem)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    Ipv4Word parsedAddress = 0;
    uint64_t parsedPort = defaultPort;
    if (isStrictDottedQuad(colon < 0 ? text : text.left(colon), &parsedAddress)
        && (colon < 0 || parseWholeNumber(text.mid(colon + 1), NumberBase::Decimal, 1, 65535, &parsedPort))) {
        *address = parsedAddress;
        *port = uint16_t(parsedPort);
        return true;
    }
    setProblem(problem, QStringLiteral("%1 %2 is not ADDRESS[:PORT] (four numbers 0-255 like 192.168.1.10, "
                                       "optionally a colon and a port from 1 to 65535)")
                            .arg(what, quotedInput(text)));
    return false;
}

void scanDottedQuad(const QString &text, int parts[4])
{
    // Reads like sscanf("%d.%d.%d.%d") and stops at the first part that does not match; huge
    // numbers saturate instead of overflowing.
    const QByteArray bytes = text.toLocal8Bit();
    const char *p = bytes.constData();
    for (int i = 0; i < 4; ++i) {
        while (*p == ' ' || *p == '\t')
            ++p;
        bool negative = false;
        // The value saturates at 0x7FFFFFFF before a minus is applied. Parts not reached keep
        // whatever the caller's array held.
        if (*p == '+' || *p == '-')
            negative = *p++ == '-';
        if (*p < '0' || *p > '9')
            return;
        long long value = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
            value = qMin(value * 10 + (*p - '0'), 0x7FFFFFFFLL);
        parts[i] = int(negative ? -value : value);
        // Each of the first three parts must be followed by a dot; after the fourth anything may
        // follow.
        if (i < 3 && *p++ != '.')
            return;
    }
}

void dottedQuadToBytes(const int parts[4], uint8_t bytes[4])
{
    // Keeps the low 8 bits, so 300 gives 44 and -1 gives 255.
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(parts[i] & 0xFF);
}

bool gatewayInSubnet(Ipv4Word address, Ipv4Word mask, Ipv4Word gateway)
{
    return (address & mask) == (gateway & mask);
}

bool isSubnetMask(Ipv4Word mask)
{
    const Ipv4Word inverted = ~mask;
    // inverted & (inverted + 1) is zero only when inverted is 2^k - 1, so the ones are all at the
    // top. For /24, inverted is 0xFF and 0xFF & 0x100 is 0; inverted >= 3 refuses /31 and /32, and
    // mask != 0 refuses /0, whose inverted + 1 wraps to 0.
    return mask != 0 && (inverted & (inverted + 1)) == 0 && inverted >= 3;
}

bool isHostAddress(Ipv4Word address, Ipv4Word mask)
{
    const Ipv4Word host = address & ~mask;
    return host != 0 && host != ~mask;
}
