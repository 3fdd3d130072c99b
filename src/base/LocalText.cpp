/*
 * Escapes a device's text so it stays one field on one line: needsEscape picks the code points,
 * appendEscaped writes each one, and escapedDeviceText walks the text by code point.
 */
#include "base/LocalText.h"

namespace {

bool needsEscape(char32_t c)
{
    if (c == U'\\')
        return true;
    switch (QChar::category(c)) {
    case QChar::Other_Control:   // C0, DEL, C1
    case QChar::Other_Format:    // bidirectional overrides, zero-width characters, ...
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

void appendEscaped(QString &out, char32_t c)
{
    switch (c) {
    case U'\\': out += QLatin1String("\\\\"); return;
    case U'\t': out += QLatin1String("\\t"); return;
    case U'\n': out += QLatin1String("\\n"); return;
    case U'\r': out += QLatin1String("\\r"); return;
    default: break;
    }
    const QString hex = QString::number(uint(c), 16).toUpper();
    if (c < 0x100)
        out += QLatin1String("\\x") + hex.rightJustified(2, QLatin1Char('0'));
    else
        out += QLatin1String("\\u{") + hex + QLatin1Char('}');
}

}   // namespace

QString escapedDeviceText(const QString &text)
{
    QString out;
    bool escaping = false;   // out is in use from the first character that needs escaping
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype start = i;
        char32_t c = text.at(i).unicode();
        // A valid surrogate pair is joined so the category of the whole code point decides; a lone
        // surrogate is checked as itself and kept.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (!needsEscape(c)) {
            if (escaping)
                out.append(text.constData() + start, i - start + 1);
            continue;
        }
        if (!escaping) {
            escaping = true;
            out.reserve(text.size() + 8);
            // Until the first escape out stays empty and text is returned as it is; here the
            // unescaped prefix is copied once, and each later kept character is appended.
            out.append(text.constData(), start);
        }
        appendEscaped(out, c);
    }
    return escaping ? out : text;
}
