#pragma once
// Command-line words as their bytes. Qt decodes argv as UTF-8 and turns every byte that is not
// part of valid UTF-8 into U+FFFD, losing it. quillmark-cli decodes argv itself: valid UTF-8 as
// text, and each other byte b as the lone surrogate U+DC00 + b (as Python's "surrogateescape"
// does). Lone surrogates never come from valid UTF-8, so argumentBytes() gives back exactly the
// bytes that were typed; a command that takes data rather than text (qr) uses them.
#include <QByteArray>
#include <QString>

QString argumentFromBytes(const QByteArray &bytes);
QByteArray argumentBytes(const QString &argument);
