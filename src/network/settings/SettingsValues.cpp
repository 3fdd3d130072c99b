/*
 * Parses typed addresses and ports digit by digit, so any text not exactly of the expected form is
 * refused rather than guessed.
 */
#include "network/settings/SettingsValues.h"

#include <QStringList>

namespace {

// Only ASCII digits, 1 to maxDigits of them; no sign, space or other characters inside.
bool decimalDigits(const QString &text, int maxDigits, uint32_t *value)
{
    if (text.isEmpty() || text.size() > maxDigits)
        return false;
    uint32_t v = 0;
    for (const QChar c : text) {
        // Only ASCII '0' to '9' pass, so signs, inner spaces and other scripts' digits fail; five
        // digits at most keep v far below uint32 overflow.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + uint32_t(c.unicode() - '0');
    }
    *value = v;
    return true;
}

}   // namespace

bool parseAddressField(const QString &text, Ipv4Word *address)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    Ipv4Word word = 0;
    for (const QString &part : parts) {
        uint32_t octet = 0;
        if (!decimalDigits(part, 3, &octet) || octet > 255)
            return false;
        word = word << 8 | octet;
    }
    *address = word;
    return true;
}

bool parsePortField(const QString &text, int32_t *port)
{
    uint32_t value = 0;
    if (!decimalDigits(text.trimmed(), 5, &value) || value > 65535)
        return false;
    *port = int32_t(value);
    return true;
}

bool readPortField(const QString &text, int32_t shown, int32_t *port)
{
    // The shown value, even 0 or above 65535, is kept only when the text is exactly its decimal
    // form; any other text must parse as a port.
    if (text == QString::number(shown)) {
        *port = shown;
        return true;
    }
    return parsePortField(text, port);
}
