#include "maintenance/xls/XlsAppend.h"

#include "maintenance/xls/CompoundFile.h"
#include "maintenance/xls/XlsAppendEditor.h"
#include "maintenance/xls/XlsBook.h"

#include <algorithm>

using namespace biff;

namespace {

XlsAppendResult refusal(XlsAppendResult::Status status, const QString &detail)
{
    XlsAppendResult r;
    r.status = status;
    r.detail = detail;
    return r;
}

// The cells of the new rows; false (and *badRow) for a row holding a text too long for a cell.
bool layOutCells(int firstRow, const QVector<QStringList> &rows, const SstContents &sst, NewCells *cells, int *badRow)
{
    QHash<QString, quint32> added;
    for (int i = 0; i < rows.size(); ++i) {
        NewRow row{firstRow + i, {}};
        for (int c = 0; c < rows[i].size() && c < XlsSheet::kMaxColumns; ++c) {
            const QString text = withoutLoneSurrogates(rows[i][c]);
            if (text.isEmpty())
                continue;
            if (!XlsSheet::textFits(text)) {
                *badRow = i;
                return false;
            }
            auto known = sst.plainIndex.constFind(text);
            quint32 index;
            if (known != sst.plainIndex.constEnd()) {
                index = *known;
            } else if (added.contains(text)) {
                index = added.value(text);
            } else {
                index = sst.uniqueCount + quint32(cells->strings.size());
                added.insert(text, index);
                cells->strings.push_back(text);
            }
            row.cells.emplace_back(quint16(c), index);
            cells->firstColumn = std::min(cells->firstColumn, c);
            cells->lastColumn = std::max(cells->lastColumn, c);
        }
        cells->cellCount += quint32(row.cells.size());
        if (!row.cells.empty())
            cells->rows.push_back(std::move(row));
    }
    return true;
}

}   // namespace

XlsAppendResult appendRowsToWorkbook(const QByteArray &file, const QStringList &header,
                                     const QVector<QStringList> &rows, QByteArray *out)
{
    using S = XlsAppendResult;
    CompoundDocument document;
    QString why;
    if (!readCompoundFile(file, &document, &why))
        return refusal(S::Damaged, why);
    if (document.findInRoot(QStringLiteral("_signatures")) >= 0 || document.findInRoot(QStringLiteral("_xmlsignatures")) >= 0)
        return refusal(S::Signed, QStringLiteral("the workbook is digitally signed"));
    if (document.findInRoot(QStringLiteral("\x06") + QStringLiteral("DataSpaces")) >= 0)
        return refusal(S::Encrypted, QStringLiteral("the workbook is protected with rights management or encrypted"));
    const int entry = document.findInRoot(QStringLiteral("Workbook"));
    if (entry < 0 || document.entries[size_t(entry)].type() != CompoundEntry::Stream) {
        if (document.findInRoot(QStringLiteral("Book")) >= 0)
            return refusal(S::OlderFormat, QStringLiteral("an Excel 5.0/95 workbook (Book stream)"));
        return refusal(S::Damaged, QStringLiteral("no Workbook stream inside"));
    }

    const QByteArray &stream = document.entries[size_t(entry)].data;
    RecordStream records(stream);
    if (!records.parseGlobals(&why))
        return refusal(S::Damaged, why);
    if (records.globals().version != kBiff8)
        return refusal(S::OlderFormat, QStringLiteral("BIFF version 0x%1").arg(records.globals().version, 4, 16, QLatin1Char('0')));
    if (records.globals().kind != kGlobalsSubstream)
        return refusal(S::Damaged, QStringLiteral("the stream does not start with the workbook globals"));
    const GlobalsFacts globals = scanGlobals(records);
    if (globals.encrypted)
        return refusal(S::Encrypted, QStringLiteral("the workbook is encrypted (FILEPASS record)"));
    if (!records.parseSheets(&why))
        return refusal(S::Damaged, why);

    // The first sheet in tab order, as its sheet record gives it.
    const auto &sheetRecords = records.records();
    int firstSheetRecord = -1;
    for (int i = records.globals().first; i <= records.globals().last && firstSheetRecord < 0; ++i)
        if (sheetRecords[size_t(i)].type == kBoundSheet && sheetRecords[size_t(i)].depth == 1)
            firstSheetRecord = i;
    if (firstSheetRecord < 0)
        return refusal(S::Damaged, QStringLiteral("the workbook has no sheet"));
    const int sheetIndex = records.substreamAt(records.sheetPositions().front());
    const Substream &sheet = records.substreams()[size_t(sheetIndex)];
    const quint8 sheetType = quint8(records.data(firstSheetRecord)[5]);
    if (sheetType != 0 || sheet.kind != kWorksheetSubstream)
        return refusal(S::NotAWorksheet, QStringLiteral("the first sheet is of type %1, part kind 0x%2")
                                             .arg(sheetType)
                                             .arg(sheet.kind, 4, 16, QLatin1Char('0')));
    if (sheet.version != kBiff8)
        return refusal(S::Damaged, QStringLiteral("the first sheet is not in BIFF8"));
    SheetFacts facts;
    if (!scanSheet(records, sheet, &facts, &why))
        return refusal(S::Damaged, why);
    if (globals.cellXf < 0)
        return refusal(S::Damaged, QStringLiteral("the workbook has no cell format"));

    SstContents sst;
    if (globals.sst >= 0) {
        std::vector<QByteArray> chain;
        for (int i = globals.sst; i <= globals.sstLast; ++i)
            chain.push_back(stream.mid(sheetRecords[size_t(i)].dataOffset(), sheetRecords[size_t(i)].length));
        if (!parseSst(chain, &sst, &why))
            return refusal(S::Damaged, why);
    }

    const bool needsHeader = facts.lastUsedRow < 0;
    QVector<QStringList> newRows = rows;
    if (needsHeader)
        newRows.prepend(header);
    const int firstRow = facts.lastUsedRow + 1;
    if (firstRow + newRows.size() > XlsSheet::kMaxRows)
        return refusal(S::SheetFull, QStringLiteral("rows %1 to %2 are beyond the sheet's last row")
                                         .arg(firstRow + 1)
                                         .arg(firstRow + newRows.size()));
    NewCells cells;
    int badRow = -1;
    if (!layOutCells(firstRow, newRows, sst, &cells, &badRow)) {
        XlsAppendResult r = refusal(S::TextTooLong, QString());
        r.badRow = badRow - (needsHeader ? 1 : 0);
        return r;
    }

    XlsAppendResult result;
    result.status = S::Appended;
    result.firstRow = firstRow + (needsHeader ? 1 : 0);
    if (cells.rows.empty()) {   // nothing but empty texts: the file stays as it is
        *out = file;
        return result;
    }
    if (facts.index >= 0 && sheetRecords[size_t(facts.index)].length + 4 * ((int(cells.rows.size()) + 31) / 32) > kMaxRecordData)
        return refusal(S::Damaged, QStringLiteral("the first sheet's row index is full"));

    document.entries[size_t(entry)].data = editWorkbookStream(records, globals, facts, sst, cells);
    *out = writeCompoundFile(document);
    return result;
}
