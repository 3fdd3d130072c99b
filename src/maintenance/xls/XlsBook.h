#pragma once
// An Excel 97-2003 workbook built in memory: named sheets of cell values (text, numbers and
// dates), written out as BIFF8 in a compound document file. Existing workbooks are not loaded
// into it: rows are added to them by editing their records (XlsAppend), which keeps what they
// hold.
#include <QByteArray>
#include <QString>
#include <deque>
#include <map>

struct XlsCell {
    enum Kind { Text,
                Number,
                Date,
                DateTime,
                Time };
    Kind kind = Text;
    QString text;        // Text
    double number = 0;   // Number; for Date, DateTime and Time the serial day (1900 system)
};

class XlsSheet {
public:
    // Limits of the file format.
    static constexpr int kMaxRows = 65536;
    static constexpr int kMaxColumns = 256;
    // The format holds up to 32767 characters in a cell, but a common reader (FreeXL) only
    // reads back texts that span at most two records. So a cell holds at most
    // 2 * kMaxTextLength bytes of text, which is kMaxTextLength characters, or twice as many
    // when every one is in Latin-1.
    static constexpr int kMaxTextLength = 8000;
    static bool textFits(const QString &text);

    explicit XlsSheet(const QString &name) : sheetName(name) {}

    const QString &name() const { return sheetName; }

    // Setting a cell replaces its value. An empty text clears the cell; a lone surrogate in a
    // text becomes U+FFFD. They return false (and change nothing) outside the sheet's limits
    // or for a text that does not fit (textFits).
    bool setText(int row, int column, const QString &text);
    bool setNumber(int row, int column, double value);
    bool setCell(int row, int column, const XlsCell &cell);

    const XlsCell *cell(int row, int column) const;

    using Row = std::map<int, XlsCell>;   // by column
    const std::map<int, Row> &rows() const { return cells; }

private:
    QString sheetName;
    std::map<int, Row> cells;   // by row
};

class XlsBook {
public:
    int sheetCount() const { return int(sheets.size()); }
    XlsSheet *sheet(int index);
    const XlsSheet *sheet(int index) const;
    XlsSheet *addSheet(const QString &name);

    // The workbook stream (BIFF8 records) of this book.
    QByteArray workbookStream() const;

    // Writes the book to path through a temporary file beside it that replaces path only once
    // it is complete and synced (AtomicFile), so a failed save, a full disk included, leaves an
    // existing file as it was. error gets the reason alone (the caller names the file).
    bool save(const QString &path, QString *error = nullptr) const;

private:
    std::deque<XlsSheet> sheets;   // a deque: adding a sheet keeps pointers to the others valid
};
