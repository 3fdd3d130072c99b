/*
 * Converts between raw command-line bytes and QString without losing any byte. argumentFromBytes
 * decodes valid UTF-8 as text and maps each other byte b to the lone surrogate U+DC00 + b.
 * argumentBytes encodes runs of ordinary text back to UTF-8 and turns each such surrogate back
 * into its byte.
 */
#include "cli/ArgumentText.h"

namespace {

// Only bytes 0x80 to 0xFF are ever escaped, because every byte below 0x80 is valid UTF-8 on its
// own, so escapes lie in U+DC80 to U+DCFF.
constexpr char16_t kEscapeBase = 0xDC00;

bool isContinuation(uint8_t byte)
{
    // A continuation byte has the bit pattern 10xxxxxx.
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at bytes[at], with its code point; 0 when none.
int validSequence(const QByteArray &bytes, qsizetype at, char32_t *codePoint)
{
    const auto byte = [&](qsizetype i) { return uint8_t(bytes[at + i]); };
    const uint8_t lead = byte(0);
    int length = 0;
    char32_t value = 0;
    // smallest is the least code point that needs this length; anything below it is an overlong
    // form, for example C0 80 decodes to 0, which is less than 0x80, and is rejected.
    char32_t smallest = 0;
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the bytes is invalid, so its lead byte is escaped.
    if (at + length > bytes.size())
        return 0;
    for (int i = 1; i < length; ++i) {
        if (!isContinuation(byte(i)))
            return 0;
        value = value << 6 | (byte(i) & 0x3F);
    }
    // Surrogate code points are refused even when they are well formed, for example ED A0 80, so
    // that a lone surrogate in the result can only be an escape.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *codePoint = value;
    return length;
}

}   // namespace

QString argumentFromBytes(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        char32_t codePoint = 0;
        const int length = validSequence(bytes, at, &codePoint);
        if (length == 0) {
            // Only the first byte is escaped and decoding resumes at the next one, so E2 41 gives
            // U+DCE2 followed by 'A'.
            text += QChar(char16_t(kEscapeBase + uint8_t(bytes[at])));
            ++at;
            continue;
        }
        const char32_t one[1] = {codePoint};
        text += QString::fromUcs4(one, 1);
        at += length;
    }
    return text;
}

QByteArray argumentBytes(const QString &argument)
{
    QByteArray bytes;
    qsizetype runStart = 0;
    // i runs one past the end so that the last run of plain text is flushed.
    for (qsizetype i = 0; i <= argument.size(); ++i) {
        const bool end = i == argument.size();
        const char16_t u = end ? 0 : argument[i].unicode();
        // A low surrogate right after a high surrogate is half of a real character beyond U+FFFF,
        // for example U+10080 is D800 DC80, so it stays text.
        const bool escaped = !end && u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF
                          && !(i > 0 && argument[i - 1].isHighSurrogate());
        if (!end && !escaped)
            continue;
        bytes += QStringView(argument).mid(runStart, i - runStart).toUtf8();
        if (escaped)
            bytes += char(u - kEscapeBase);
        // The next run starts after the escape, so the surrogate itself is never passed to toUtf8.
        runStart = i + 1;
    }
    return bytes;
}
