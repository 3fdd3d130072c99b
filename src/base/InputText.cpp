/*
 * Reads whole numbers by one strict grammar and words why a text was refused. read does all the
 * work: it picks the radix, checks each character with digitValue, watches for overflow and
 * compares with the bounds, and both public functions interpret its Reading.
 */
#include "base/InputText.h"

namespace {

constexpr int kMaxDigits = 20;

enum class Reading { Number,
                     NotANumber,
                     OutOfRange };

int digitValue(QChar c, int radix)
{
    const char16_t u = c.unicode();
    // 99 is at least every radix used, so any character that is not a hexadecimal digit ends as
    // -1; in decimal, 'a' to 'f' give 10 to 15 and are refused the same way.
    int value = 99;
    if (u >= '0' && u <= '9')
        value = u - '0';
    else if (u >= 'a' && u <= 'f')
        value = u - 'a' + 10;
    else if (u >= 'A' && u <= 'F')
        value = u - 'A' + 10;
    return value < radix ? value : -1;
}

Reading read(const QString &text, NumberBase base, uint64_t min, uint64_t max, uint64_t *value)
{
    QStringView digits(text);
    int radix = 10;
    if (base == NumberBase::DecimalOrHex && (digits.startsWith(u"0x") || digits.startsWith(u"0X"))) {
        digits = digits.mid(2);
        radix = 16;
    }
    // 20 digits is the length of UINT64_MAX in decimal; "0x" alone leaves no digits and is not a
    // number.
    if (digits.isEmpty() || digits.size() > kMaxDigits)
        return Reading::NotANumber;
    uint64_t number = 0;
    bool overflow = false;
    for (const QChar c : digits) {
        const int d = digitValue(c, radix);
        if (d < 0)
            return Reading::NotANumber;
        // True exactly when number * radix + d would pass UINT64_MAX; scanning goes on after an
        // overflow so that a later non-digit still reports NotANumber rather than OutOfRange.
        if (number > (UINT64_MAX - uint64_t(d)) / uint64_t(radix))
            overflow = true;
        else
            number = number * uint64_t(radix) + uint64_t(d);
    }
    if (overflow || number < min || number > max)
        return Reading::OutOfRange;
    *value = number;
    return Reading::Number;
}

// Addresses in memory read best in hexadecimal.
QString boundText(uint64_t bound, bool hex)
{
    return hex ? QStringLiteral("0x%1").arg(bound, 0, 16) : QString::number(bound);
}

}   // namespace

bool parseWholeNumber(const QString &text, NumberBase base, uint64_t min, uint64_t max, uint64_t *value)
{
    return read(text, base, min, max, value) == Reading::Number;
}

QString wholeNumberProblem(const QString &text, NumberBase base, uint64_t min, uint64_t max)
{
    uint64_t ignored = 0;
    switch (read(text, base, min, max, &ignored)) {
    case Reading::Number:
        return QString();
    case Reading::NotANumber:
        return QStringLiteral("is not a number");
    case Reading::OutOfRange:
        break;
    }
    // Hexadecimal bounds only for values wider than 16 bits, e.g. max 0xFFFFFFFF shows
    // "0xffffffff"; a port's 1 to 65535 stays decimal.
    const bool hex = base == NumberBase::DecimalOrHex && max > 0xFFFF;
    return QStringLiteral("is out of range (%1 to %2)").arg(boundText(min, hex), boundText(max, hex));
}

QString quotedInput(const QString &text)
{
    QString quoted = QStringLiteral("'");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Lone low surrogates U+DC80 to U+DCFF are shown by their low byte, e.g. U+DCFF as \xff.
        if (u < 0x20 || u == 0x7F || u == '\'' || u == '\\' || (u >= 0x80 && u < 0xA0))
            quoted += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else if (c.isSurrogate() && u >= 0xDC80 && u <= 0xDCFF)
            quoted += QStringLiteral("\\x%1").arg(int(u - 0xDC00), 2, 16, QLatin1Char('0'));
        else
            quoted += c;
    }
    return quoted + QLatin1Char('\'');
}
