#pragma once
// The Workbook stream of an Excel 97-2003 file (BIFF8 records) for the sheets of a book.
#include <QByteArray>

class XlsBook;

QByteArray buildBiff8Workbook(const XlsBook &book);

// The bytes of a text's characters in a BIFF8 string: one per character when every character
// is in Latin-1, else two per UTF-16 unit.
int biff8TextBytes(const QString &text);
