#pragma once
// 8-bit text (C strings, device texts, files read as bytes) is in the system's local code page.
// Every conversion between such bytes and QString goes through these two functions.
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
