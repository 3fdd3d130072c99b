#include "maintenance/xls/XlsBook.h"

#include "base/AtomicFile.h"
#include "maintenance/xls/BiffStrings.h"
#include "maintenance/xls/BiffWriter.h"
#include "maintenance/xls/CompoundFile.h"

bool XlsSheet::textFits(const QString &text)
{
    return biff8TextBytes(text) <= 2 * kMaxTextLength;
}

bool XlsSheet::setCell(int row, int column, const XlsCell &given)
{
    if (row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns)
        return false;
    XlsCell value = given;
    if (value.kind == XlsCell::Text) {
        value.text = biff::withoutLoneSurrogates(value.text);
        if (!textFits(value.text))
            return false;
    }
    if (value.kind == XlsCell::Text && value.text.isEmpty()) {
        auto r = cells.find(row);
        if (r != cells.end()) {
            r->second.erase(column);
            if (r->second.empty())
                cells.erase(r);
        }
        return true;
    }
    cells[row][column] = value;
    return true;
}

bool XlsSheet::setText(int row, int column, const QString &text)
{
    XlsCell c;
    c.kind = XlsCell::Text;
    c.text = text;
    return setCell(row, column, c);
}

bool XlsSheet::setNumber(int row, int column, double value)
{
    XlsCell c;
    c.kind = XlsCell::Number;
    c.number = value;
    return setCell(row, column, c);
}

const XlsCell *XlsSheet::cell(int row, int column) const
{
    auto r = cells.find(row);
    if (r == cells.end())
        return nullptr;
    auto c = r->second.find(column);
    return c == r->second.end() ? nullptr : &c->second;
}

XlsSheet *XlsBook::sheet(int index)
{
    return index >= 0 && index < sheetCount() ? &sheets[size_t(index)] : nullptr;
}

const XlsSheet *XlsBook::sheet(int index) const
{
    return index >= 0 && index < sheetCount() ? &sheets[size_t(index)] : nullptr;
}

XlsSheet *XlsBook::addSheet(const QString &name)
{
    sheets.emplace_back(name.left(31));
    return &sheets.back();
}

QByteArray XlsBook::workbookStream() const
{
    return buildBiff8Workbook(*this);
}

bool XlsBook::save(const QString &path, QString *error) const
{
    const QByteArray file = buildCompoundFile(QStringLiteral("Workbook"), workbookStream());
    AtomicFile out(path);
    if (!out.open() || !out.write(file) || !out.commit()) {
        if (error)
            *error = out.errorReason();
        return false;
    }
    return true;
}
