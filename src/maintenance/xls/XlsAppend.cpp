#include "maintenance/xls/XlsAppend.h"

#include "maintenance/xls/BiffRecordStream.h"
#include "maintenance/xls/BiffStrings.h"
#include "maintenance/xls/CompoundFile.h"
#include "maintenance/xls/XlsBook.h"
#include "maintenance/xls/XlsSheetScan.h"

#include <algorithm>
#include <cstring>

using namespace biff;

namespace {

void set16(QByteArray &b, int at, quint16 v) { qToLittleEndian(v, b.data() + at); }
void set32(QByteArray &b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); }
void add16(QByteArray &b, quint16 v) { char x[2]; qToLittleEndian(v, x); b.append(x, 2); }
void add32(QByteArray &b, quint32 v) { char x[4]; qToLittleEndian(v, x); b.append(x, 4); }

constexpr int kRowRecordSize = 20;
constexpr int kLabelSstRecordSize = 14;
constexpr int kRowsPerBlock = 32;

// The new rows as cells pointing into the shared string table.
struct NewRow {
    int row;
    std::vector<std::pair<quint16, quint32>> cells; // column, string index
};

struct NewCells {
    std::vector<NewRow> rows;     // rows holding at least one cell, in order
    std::vector<QString> strings; // strings the table does not hold yet, in table order
    quint32 cellCount = 0;
    int firstColumn = XlsSheet::kMaxColumns;
    int lastColumn = -1;
};

// One rectangle of rows and columns as DIMENSIONS and INDEX give it: first, one past the last.
struct Span {
    quint32 firstRow, endRow;
    bool valid() const { return endRow > firstRow; }
};

Span unite(Span old, Span added)
{
    if (!old.valid())
        return added;
    return {std::min(old.firstRow, added.firstRow), std::max(old.endRow, added.endRow)};
}

class Editor {
public:
    Editor(const RecordStream &in, const GlobalsFacts &globals, const SheetFacts &sheet,
           const SstContents &sst, const NewCells &cells)
        : in(in), globals(globals), sheet(sheet), sst(sst), cells(cells),
          newOffset(in.records().size(), 0)
    {
    }

    QByteArray run()
    {
        buildSstChain();
        const int count = int(in.records().size());
        for (int i = 0; i < count; ++i) {
            if (i == globals.sst) {
                putSstChain();
                i = globals.sstLast;
                continue;
            }
            if (i == globals.eof && globals.sst < 0)
                putSstChain();
            copyOrEdit(i);
            if (i == sheet.insertAfter)
                putRowBlocks();
        }
        newTail = int(out.size());
        out.append(in.bytes().mid(in.tailOffset()));
        fixPositions();
        return out;
    }

private:
    const RecordStream &in;
    const GlobalsFacts &globals;
    const SheetFacts &sheet;
    const SstContents &sst;
    const NewCells &cells;

    QByteArray out;
    std::vector<int> newOffset; // of every record of the old stream
    int newTail = 0;
    std::vector<QByteArray> chain;  // the shared string table's records, new strings added
    std::vector<SstPlace> newPlaces;
    std::vector<int> chainOffset;   // where each of chain went
    int extSstOffset = -1;
    std::vector<int> dbCellOffsets; // of the new row blocks

    int put(quint16 type, const QByteArray &data)
    {
        const int at = int(out.size());
        add16(out, type);
        add16(out, quint16(data.size()));
        out.append(data);
        return at;
    }

    QByteArray oldData(int i) const
    {
        const Record &r = in.records()[size_t(i)];
        return in.bytes().mid(r.dataOffset(), r.length);
    }

    void copyOrEdit(int i)
    {
        const Record &r = in.records()[size_t(i)];
        if (i == globals.extSst)
            extSstOffset = newOffset[size_t(i)] = put(r.type, QByteArray(extSstSize(), '\0'));
        else if (i == sheet.dimensions)
            newOffset[size_t(i)] = put(r.type, dimensions());
        else if (i == sheet.index)
            newOffset[size_t(i)] = put(r.type, rowIndex());
        else {
            newOffset[size_t(i)] = int(out.size());
            out.append(in.bytes().constData() + r.offset, 4 + r.length);
        }
    }

    void buildSstChain()
    {
        if (globals.sst >= 0) {
            for (int i = globals.sst; i <= globals.sstLast; ++i)
                chain.push_back(oldData(i));
        } else {
            chain.push_back(QByteArray(8, '\0'));
        }
        set32(chain[0], 0, sst.totalUses + cells.cellCount);
        set32(chain[0], 4, sst.uniqueCount + quint32(cells.strings.size()));
        SstChain layout(std::move(chain));
        for (const QString &s : cells.strings)
            newPlaces.push_back(layout.append(s));
        chain = layout.records();
    }

    void putSstChain()
    {
        for (size_t j = 0; j < chain.size(); ++j) {
            chainOffset.push_back(put(j == 0 ? kSst : kContinue, chain[j]));
            if (globals.sst >= 0 && globals.sst + int(j) <= globals.sstLast)
                newOffset[size_t(globals.sst) + j] = chainOffset.back();
        }
        if (globals.sst < 0) // a new table gets its index too
            extSstOffset = put(kExtSst, QByteArray(extSstSize(), '\0'));
    }

    size_t stringCount() const { return sst.places.size() + newPlaces.size(); }
    int perBucket() const { return extSstStringsPerBucket(stringCount()); }
    int extSstSize() const
    {
        const size_t buckets = (stringCount() + size_t(perBucket()) - 1) / size_t(perBucket());
        return int(extSstData(perBucket(), std::vector<std::pair<quint32, quint16>>(buckets)).size());
    }

    QByteArray dimensions() const
    {
        QByteArray d = oldData(sheet.dimensions);
        const Span rows = unite({get32(d.constData()), get32(d.constData() + 4)}, addedRows());
        const bool columnsValid = get16(d.constData() + 10) > get16(d.constData() + 8);
        const quint16 firstColumn = quint16(cells.firstColumn);
        const quint16 endColumn = quint16(cells.lastColumn + 1);
        set32(d, 0, rows.firstRow);
        set32(d, 4, rows.endRow);
        set16(d, 8, columnsValid ? std::min(get16(d.constData() + 8), firstColumn) : firstColumn);
        set16(d, 10, columnsValid ? std::max(get16(d.constData() + 10), endColumn) : endColumn);
        return d;
    }

    Span addedRows() const { return {quint32(cells.rows.front().row), quint32(cells.rows.back().row + 1)}; }

    int blockCount() const { return int(cells.rows.size() + kRowsPerBlock - 1) / kRowsPerBlock; }

    // The sheet's row index, with room for the new blocks' positions (filled in later).
    QByteArray rowIndex() const
    {
        QByteArray d = oldData(sheet.index);
        const Span rows = unite({get32(d.constData() + 4), get32(d.constData() + 8)}, addedRows());
        set32(d, 4, rows.firstRow);
        set32(d, 8, rows.endRow);
        d.append(QByteArray(4 * blockCount(), '\0'));
        return d;
    }

    // The new rows, in blocks of up to 32: the blocks' row records, their cells and, when the
    // sheet indexes its rows, a DBCELL record locating them.
    void putRowBlocks()
    {
        for (size_t first = 0; first < cells.rows.size(); first += kRowsPerBlock) {
            const size_t end = std::min(cells.rows.size(), first + kRowsPerBlock);
            const int blockStart = int(out.size());
            for (size_t r = first; r < end; ++r) {
                const NewRow &row = cells.rows[r];
                QByteArray d;
                add16(d, quint16(row.row));
                add16(d, row.cells.front().first);
                add16(d, quint16(row.cells.back().first + 1));
                add16(d, sheet.rowHeight);
                add16(d, 0);      // reserved
                add16(d, 0);      // unused
                add16(d, 0x0100); // no outline, height not set by hand, no row format
                add16(d, 0x000F);
                put(kRow, d);
            }
            for (size_t r = first; r < end; ++r) {
                for (const auto &[column, string] : cells.rows[r].cells) {
                    QByteArray d;
                    add16(d, quint16(cells.rows[r].row));
                    add16(d, column);
                    add16(d, quint16(globals.cellXf));
                    add32(d, string);
                    put(kLabelSst, d);
                }
            }
            if (!sheet.rowBlocks)
                continue;
            QByteArray d;
            add32(d, quint32(int(out.size()) - blockStart));
            // First row's cells: from the end of the first row record; every other row's: from
            // the previous row's first cell.
            add16(d, quint16((end - first - 1) * kRowRecordSize));
            for (size_t r = first + 1; r < end; ++r)
                add16(d, quint16(cells.rows[r - 1].cells.size() * kLabelSstRecordSize));
            dbCellOffsets.push_back(put(kDbCell, d));
        }
    }

    // The new stream position of a position in the old stream.
    quint32 mapPosition(quint32 old) const
    {
        if (old >= quint32(in.tailOffset()))
            return quint32(newTail) + (old - quint32(in.tailOffset()));
        const auto &records = in.records();
        auto after = std::upper_bound(records.begin(), records.end(), old,
                                      [](quint32 p, const Record &r) { return p < quint32(r.offset); });
        const size_t i = size_t(after - records.begin()) - 1; // the first record is at 0
        return quint32(newOffset[i]) + (old - quint32(records[i].offset));
    }

    // Stream positions recorded in the stream: where each sheet starts (BOUNDSHEET), the row
    // indexes of every sheet (INDEX), the string table's index (EXTSST).
    void fixPositions()
    {
        const auto &records = in.records();
        for (size_t i = 0; i < records.size(); ++i) {
            const Record &r = records[i];
            const char *d = in.data(int(i));
            if (r.depth != 1)
                continue;
            if (r.type == kBoundSheet && int(i) <= in.globals().last) {
                set32(out, newOffset[i] + 4, mapPosition(get32(d)));
            } else if (r.type == kIndex && r.length >= 16 && int(i) > in.globals().last) {
                const int at = newOffset[i] + 4;
                set32(out, at + 12, mapPosition(get32(d + 12)));
                const int entries = (r.length - 16) / 4;
                for (int e = 0; e < entries; ++e)
                    set32(out, at + 16 + 4 * e, mapPosition(get32(d + 16 + 4 * e)));
                if (int(i) == sheet.index)
                    for (size_t b = 0; b < dbCellOffsets.size(); ++b)
                        set32(out, at + 16 + 4 * (entries + int(b)), quint32(dbCellOffsets[b]));
            }
        }
        if (extSstOffset < 0)
            return;
        std::vector<std::pair<quint32, quint16>> buckets;
        for (size_t n = 0; n < stringCount(); n += size_t(perBucket())) {
            const SstPlace &p = n < sst.places.size() ? sst.places[n] : newPlaces[n - sst.places.size()];
            buckets.emplace_back(quint32(chainOffset[size_t(p.record)] + 4 + p.offset), quint16(4 + p.offset));
        }
        const QByteArray data = extSstData(perBucket(), buckets);
        memcpy(out.data() + extSstOffset + 4, data.constData(), size_t(data.size()));
    }
};

XlsAppendResult refusal(XlsAppendResult::Status status, const QString &detail)
{
    XlsAppendResult r;
    r.status = status;
    r.strDetail = detail;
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

} // namespace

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
                                             .arg(sheetType).arg(sheet.kind, 4, 16, QLatin1Char('0')));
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
                                         .arg(firstRow + 1).arg(firstRow + newRows.size()));
    NewCells cells;
    int badRow = -1;
    if (!layOutCells(firstRow, newRows, sst, &cells, &badRow)) {
        XlsAppendResult r = refusal(S::TextTooLong, QString());
        r.nBadRow = badRow - (needsHeader ? 1 : 0);
        return r;
    }

    XlsAppendResult result;
    result.status = S::Appended;
    result.nFirstRow = firstRow + (needsHeader ? 1 : 0);
    if (cells.rows.empty()) { // nothing but empty texts: the file stays as it is
        *out = file;
        return result;
    }
    if (facts.index >= 0 && sheetRecords[size_t(facts.index)].length + 4 * ((int(cells.rows.size()) + 31) / 32) > kMaxRecordData)
        return refusal(S::Damaged, QStringLiteral("the first sheet's row index is full"));

    document.entries[size_t(entry)].data = Editor(records, globals, facts, sst, cells).run();
    *out = writeCompoundFile(document);
    return result;
}
