// Reading an existing workbook into an XlsBook, through FreeXL.
#include "maintenance/xls/XlsBook.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <freexl.h>

namespace {

// FreeXL gives dates and times as text; they go back to serial days of the 1900 system.
bool serialFromText(int type, const QString &text, double *serial)
{
    // Serials count days from this epoch; a time-only value keeps the epoch as its date, so its
    // whole part is 0.
    const QDate epoch(1899, 12, 30);
    QDate date;
    QTime time(0, 0);
    if (type == FREEXL_CELL_DATE) {
        date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    } else if (type == FREEXL_CELL_DATETIME) {
        // A datetime text is read as ten date characters, one separator, then the time from index
        // 11.
        date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
    } else {
        date = epoch;
        time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
    }
    // If either part fails to parse, false is returned and cellFrom keeps the cell as text.
    if (!date.isValid() || !time.isValid())
        return false;
    double days = double(epoch.daysTo(date));
    // Before day 61 the plain count is one above the serial of the 1900 system, which holds an
    // extra day: 2 days after the epoch gives 2, stored as 1, while day 61 and later are kept. A
    // time alone has 0 days and would wrongly become -1, hence the type test.
    if (type != FREEXL_CELL_TIME && days < 61) // the 1900 system counts a 29 February 1900
        days -= 1;
    *serial = days + time.msecsSinceStartOfDay() / 86400000.0;
    return true;
}

// Integers and doubles both become Number cells; any type not listed is read as UTF-8 text.
XlsCell cellFrom(const FreeXL_CellValue &v)
{
    XlsCell c;
    switch (v.type) {
    case FREEXL_CELL_INT:
        c.kind = XlsCell::Number;
        c.number = v.value.int_value;
        break;
    case FREEXL_CELL_DOUBLE:
        c.kind = XlsCell::Number;
        c.number = v.value.double_value;
        break;
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: {
        const QString text = QString::fromUtf8(v.value.text_value);
        c.kind = v.type == FREEXL_CELL_DATE ? XlsCell::Date
               : v.type == FREEXL_CELL_DATETIME ? XlsCell::DateTime : XlsCell::Time;
        // An unparsable date becomes a Text cell that holds FreeXL's text unchanged.
        if (!serialFromText(v.type, text, &c.number)) {
            c.kind = XlsCell::Text;
            c.text = text;
        }
        break;
    }
    default: // text
        c.kind = XlsCell::Text;
        c.text = QString::fromUtf8(v.value.text_value);
        break;
    }
    return c;
}

// Three codes get a specific reason; every other code is reported with its number.
QString freexlError(int code)
{
    switch (code) {
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("out of memory");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return QStringLiteral("no workbook inside");
    case FREEXL_CFBF_INVALID_SIGNATURE: return QStringLiteral("not an Excel 97-2003 workbook");
    default: return QStringLiteral("not a readable Excel 97-2003 workbook (code %1)").arg(code);
    }
}

// Closes the FreeXL handle on every return from load, early failures included; h stays null when
// open gave nothing.
class FreexlHandle {
public:
    ~FreexlHandle() { if (h) freexl_close(h); }
    const void *h = nullptr;
};

} // namespace

// Missing (no file, or an empty one) and Unreadable (with a reason in detail when given) leave no
// sheets. Loaded means each sheet and every non-null cell was copied.
XlsBook::LoadResult XlsBook::load(const QString &path, QString *detail)
{
    sheets.clear();
    // Any failure after sheets were added clears them again, so a half-read workbook is never
    // kept.
    auto fail = [&](const QString &why) {
        sheets.clear();
        if (detail)
            *detail = why;
        return LoadResult::Unreadable;
    };

    const QFileInfo info(path);
    if (!info.exists())
        return LoadResult::Missing;
    if (!info.isFile())
        return fail(QStringLiteral("not a file"));
    if (info.size() == 0)
        return LoadResult::Missing; // nothing in it to keep
    if (!info.isReadable())
        return fail(QStringLiteral("no permission to read it"));

    FreexlHandle file;
    // QFile::encodeName turns the path into the local 8-bit file name that FreeXL takes.
    const int rc = freexl_open(QFile::encodeName(path).constData(), &file.h);
    if (rc != FREEXL_OK)
        return fail(freexlError(rc));
    if (!file.h) // the reader gives up on damaged and password-protected files without a code
        return fail(QStringLiteral("damaged or protected with a password"));

    unsigned int value = 0;
    if (freexl_get_info(file.h, FREEXL_BIFF_PASSWORD, &value) == FREEXL_OK
        && value == FREEXL_BIFF_OBFUSCATED)
        return fail(QStringLiteral("protected with a password"));
    unsigned int sheetTotal = 0;
    if (freexl_get_info(file.h, FREEXL_BIFF_SHEET_COUNT, &sheetTotal) != FREEXL_OK)
        return fail(QStringLiteral("its sheets cannot be listed"));

    for (unsigned int s = 0; s < sheetTotal; ++s) {
        const char *name = nullptr;
        unsigned int rows = 0;
        unsigned short columns = 0;
        // freexl_worksheet_dimensions reports on the active worksheet, so the selection must come
        // first.
        if (freexl_get_worksheet_name(file.h, quint16(s), &name) != FREEXL_OK
            || freexl_select_active_worksheet(file.h, quint16(s)) != FREEXL_OK
            || freexl_worksheet_dimensions(file.h, &rows, &columns) != FREEXL_OK)
            return fail(QStringLiteral("sheet %1 cannot be read").arg(s + 1));
        XlsSheet &sheet = *addSheet(QString::fromUtf8(name));
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(file.h, r, c, &v) != FREEXL_OK)
                    return fail(QStringLiteral("cell %1,%2 of sheet %3 cannot be read")
                                    .arg(r + 1).arg(c + 1).arg(s + 1));
                // Null cells are skipped and stay unset in the sheet.
                if (v.type == FREEXL_CELL_NULL)
                    continue;
                if (!sheet.setCell(int(r), int(c), cellFrom(v)))
                    return fail(QStringLiteral("cell %1,%2 of sheet %3 is beyond the format's limits")
                                    .arg(r + 1).arg(c + 1).arg(s + 1));
            }
        }
    }
    return LoadResult::Loaded;
}
