/*
 * Converts IPv4 addresses between a 32-bit word (first octet in the top byte), four bytes in wire
 * order, dotted text and a lenient four-part scan. Subnet membership is compared on the word form.
 */
#include "network/addressing/Ipv4Address.h"

#include <QStringList>


Ipv4Word ipv4FromBytes(const uint8_t bytes[4])
{
    // Example: bytes 192, 168, 1, 20 give 0xC0A80114.
    return Ipv4Word(bytes[0]) << 24 | Ipv4Word(bytes[1]) << 16 | Ipv4Word(bytes[2]) << 8 | bytes[3];
}

void ipv4ToBytes(Ipv4Word address, uint8_t bytes[4])
{
    // bytes[0] gets bits 24 to 31; the uint8_t cast drops the bits above each shifted byte.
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
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    Ipv4Word word = 0;
    for (const QString &part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok, 10);
        // A part longer than three characters is refused even when its value fits, as in "0001".
        // On any refusal *address is left untouched.
        if (!ok || value > 255 || part.isEmpty() || part.size() > 3)
            return false;
        word = word << 8 | value;
    }
    *address = word;
    return true;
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
        // A sign is accepted as %d would accept it; -1 later becomes byte 255 in
        // dottedQuadToBytes.
        if (*p == '+' || *p == '-')
            negative = *p++ == '-';
        // A part without a digit stops the scan. That part and the later ones keep whatever the
        // caller put in them.
        if (*p < '0' || *p > '9')
            return;
        long long value = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
            value = qMin(value * 10 + (*p - '0'), 0x7FFFFFFFLL);
        parts[i] = int(negative ? -value : value);
        // The dot is consumed before the next part is read; text after the fourth part is ignored.
        if (i < 3 && *p++ != '.')
            return;
    }
}

void dottedQuadToBytes(const int parts[4], uint8_t bytes[4])
{
    // Only the low byte is kept: 256 becomes 0 and -1 becomes 255.
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(parts[i] & 0xFF);
}

bool gatewayInSubnet(Ipv4Word address, Ipv4Word mask, Ipv4Word gateway)
{
    return (address & mask) == (gateway & mask);
}
