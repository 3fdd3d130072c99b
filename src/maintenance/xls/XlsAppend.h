#pragma once
// Appending rows of texts to the first sheet of an existing Excel 97-2003 workbook by editing
// its records rather than rebuilding it: every record but the few the new rows change (the
// shared string table and its index, the sheet's size, its row index, the sheets' positions)
// stays byte-identical, and so do the file's other streams. So formulas, formats, fonts,
// column widths, merged cells, names, charts and the other sheets are kept as they are. A
// workbook holding what the editor cannot keep safely is refused and left alone.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

struct XlsAppendResult {
    enum Status {
        Appended,        // the new file is ready
        Damaged,         // not a workbook, or one whose structure cannot be read completely
        Encrypted,       // protected with a password (or with rights management)
        OlderFormat,     // an Excel 5.0/95 workbook or older (not BIFF8)
        NotAWorksheet,   // the first sheet is a chart, a macro sheet or another kind without cells
        Signed,          // digitally signed: any change would break the signature
        SheetFull,       // the rows would go past the sheet's last row
        TextTooLong,     // a text longer than a cell may hold (XlsSheet::textFits)
    };
    Status status = Damaged;
    int firstRow = -1;   // sheet row of the first of the rows (Appended)
    int badRow = -1;     // index of the row holding the text (TextTooLong)
    QString detail;      // why, for diagnostics (not translated)
};

// Appends rows to the first sheet of the workbook file `file` (its whole contents), after the
// last used row: a row holding any cell record counts as used, a cell with formatting but no
// value (BLANK) included, and so do rows that merged cells, formula ranges, notes or links
// reach into, or that have a row record of their own. When the sheet is empty, `header` goes
// into row 0 first. Empty texts leave their cells out. On Appended, *out holds the new file.
XlsAppendResult appendRowsToWorkbook(const QByteArray &file, const QStringList &header,
                                     const QVector<QStringList> &rows, QByteArray *out);
