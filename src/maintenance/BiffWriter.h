#pragma once
// The Workbook stream of an Excel 97-2003 file (BIFF8 records) for the sheets of a book.
#include <QByteArray>

class XlsBook;

QByteArray buildBiff8Workbook(const XlsBook &book);
