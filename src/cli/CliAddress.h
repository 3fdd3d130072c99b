#pragma once
// Flash addresses on the command line: decimal, or hexadecimal with a 0x prefix.
#include <QString>
#include <cstdint>

inline bool parseAddress(const QString &text, uint32_t &value)
{
    const bool hex = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const QString digits = hex ? text.mid(2) : text;
    bool ok = !digits.isEmpty() && digits[0].isLetterOrNumber();
    const qulonglong number = ok ? digits.toULongLong(&ok, hex ? 16 : 10) : 0;
    if (!ok || number > 0xFFFFFFFFull)
        return false;
    value = uint32_t(number);
    return true;
}
