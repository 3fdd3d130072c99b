/*
 * Reduces each accepted spelling of a MAC to twelve lower-case digits joined in pairs by colons.
 * canonicalMac chooses the separator and group size by the trimmed length, and digitsBetween
 * checks where the separators stand.
 */
#include "base/MacAddress.h"

namespace {

bool isHex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

// The twelve digits of text when its separators, if any, stand every `group` digits and are all
// `separator`.
QString digitsBetween(const QString &text, QChar separator, int group)
{
    QString digits;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A separator is accepted only after a full group and only as the next one expected, e.g.
        // for "00:12" at i = 2 two digits make one group and position is 0.
        const qsizetype position = i - digits.size();   // separators so far
        if (isHex(c))
            digits += c;
        else if (c != separator || digits.isEmpty() || digits.size() % group != 0
                 || position != digits.size() / group - 1)
            return QString();
    }
    return digits;
}

}   // namespace

QString canonicalMac(const QString &text)
{
    // isHex knows only lower case, so the text is lower-cased first.
    const QString mac = text.trimmed().toLower();
    QString digits;
    // Lengths 12, 17 and 14 are bare digits, six pairs with five separators, and three groups of
    // four with two dots; a 17-character text with any colon must use colons throughout.
    if (mac.size() == 12)
        digits = digitsBetween(mac, QChar(), 12);
    else if (mac.size() == 17)
        digits = mac.contains(QLatin1Char(':')) ? digitsBetween(mac, QLatin1Char(':'), 2)
                                                : digitsBetween(mac, QLatin1Char('-'), 2);
    else if (mac.size() == 14)
        digits = digitsBetween(mac, QLatin1Char('.'), 4);
    if (digits.size() != 12)
        return QString();
    QString canonical;
    for (int i = 0; i < 12; i += 2) {
        if (i)
            canonical += QLatin1Char(':');
        canonical += digits.mid(i, 2);
    }
    return canonical;
}

QString macKey(const QString &text)
{
    const QString canonical = canonicalMac(text);
    return canonical.isEmpty() ? text.trimmed().toLower() : canonical;
}
