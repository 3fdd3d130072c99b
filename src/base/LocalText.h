#pragma once
// 8-bit text (C strings, device texts, files read as bytes) is in the system's local code page.
// Every conversion between such bytes and QString goes through these functions.
#include <QByteArray>
#include <QString>

inline QString fromLocalText(const QByteArray &bytes)
{
    return QString::fromLocal8Bit(bytes);
}

// A NUL-terminated field of at most maxLength bytes (the NUL may be missing when the field is full).
inline QString fromLocalText(const char *text, qsizetype maxLength)
{
    return QString::fromLocal8Bit(text, qstrnlen(text, size_t(maxLength)));
}

// A fixed-width record field, read up to its first NUL.
template <size_t N>
QString fromLocalText(const char (&field)[N])
{
    return fromLocalText(field, qsizetype(N));
}

inline QByteArray toLocalText(const QString &text)
{
    return text.toLocal8Bit();
}

// A text a device sent (MAC, host name, serial number, version, model, ...) made safe for a table
// cell, a log line or a tab-separated line: control characters, line and paragraph separators and
// invisible format characters (bidirectional overrides among them) are written escaped as \t, \n,
// \r, \xHH or \u{HHHH}, and a backslash as \\, so the text stays one field on one line and
// can be read back unambiguously. Every other character is kept.
QString escapedDeviceText(const QString &text);

// A device's fixed-width text field, read up to its first NUL, escaped as above.
template <size_t N>
QString deviceText(const char (&field)[N])
{
    return escapedDeviceText(fromLocalText(field));
}

inline QString deviceText(const QByteArray &bytes)
{
    return escapedDeviceText(fromLocalText(bytes));
}
