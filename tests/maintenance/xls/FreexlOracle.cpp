// FreeXL as an independent reader of the workbooks the export writes or edits.
#include "XlsOracles.h"

#include <QFile>
#include <freexl.h>

namespace {

// Owns the FreeXL handle and closes it on every return path, including the error returns after a
// successful open.
class FreexlHandle {
public:
    ~FreexlHandle()
    {
        if (h) freexl_close(h);
    }
    // Filled in by freexl_open; it stays null when the open fails.
    const void *h = nullptr;
};

// Marks numbers with "#", as the xlrd reader does, giving up to 15 significant digits: an int 7
// gives "#7" and a double 3.5 gives "#3.5". A null cell gives an empty string, and any other type
// is read as UTF-8 text.
QString textOf(const FreeXL_CellValue &v)
{
    switch (v.type) {
    case FREEXL_CELL_INT: return QStringLiteral("#%1").arg(v.value.int_value);
    case FREEXL_CELL_DOUBLE: return QStringLiteral("#") + QString::number(v.value.double_value, 'g', 15);
    case FREEXL_CELL_NULL: return QString();
    default: return QString::fromUtf8(v.value.text_value);
    }
}

}   // namespace

// Builds each sheet as a full grid of rows by columns, so every row holds the sheet's full column
// count with empty strings for null cells. The xlrd reader instead ends each row at its last
// listed cell.
QVector<ReadSheet> readWithFreexl(const QString &file, QString *error)
{
    FreexlHandle book;
    int rc = freexl_open(QFile::encodeName(file).constData(), &book.h);
    if (rc != FREEXL_OK || !book.h) {
        *error = QStringLiteral("FreeXL cannot open %1 (code %2)").arg(file).arg(rc);
        return {};
    }
    unsigned int sheets = 0;
    if (freexl_get_info(book.h, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK) {
        *error = QStringLiteral("FreeXL cannot count the sheets of %1").arg(file);
        return {};
    }
    QVector<ReadSheet> result;
    // Reads at most 256 sheets, each index fitting the quint16 the calls take.
    for (unsigned int s = 0; s < sheets && s < 256; ++s) {
        const char *name = nullptr;
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_get_worksheet_name(book.h, quint16(s), &name) != FREEXL_OK
            || freexl_select_active_worksheet(book.h, quint16(s)) != FREEXL_OK
            || freexl_worksheet_dimensions(book.h, &rows, &columns) != FREEXL_OK) {
            *error = QStringLiteral("FreeXL cannot read sheet %1 of %2").arg(s).arg(file);
            return {};
        }
        ReadSheet sheet;
        sheet.name = QString::fromUtf8(name);
        for (unsigned int r = 0; r < rows; ++r) {
            QStringList row;
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                // Any unreadable cell aborts the whole read, returning an empty result with the
                // cell's position and FreeXL's code in *error.
                if ((rc = freexl_get_cell_value(book.h, r, c, &v)) != FREEXL_OK) {
                    *error = QStringLiteral("FreeXL cannot read cell %1,%2 of %3 (code %4)").arg(r).arg(c).arg(file).arg(rc);
                    return {};
                }
                row << textOf(v);
            }
            sheet.rows << row;
        }
        result << sheet;
    }
    return result;
}
