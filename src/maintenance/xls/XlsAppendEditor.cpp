#include "maintenance/xls/XlsAppendEditor.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace biff {

namespace {

void set16(QByteArray &b, int at, quint16 v) { qToLittleEndian(v, b.data() + at); }
void set32(QByteArray &b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); }
void add16(QByteArray &b, quint16 v)
{
    char x[2];
    qToLittleEndian(v, x);
    b.append(x, 2);
}
void add32(QByteArray &b, quint32 v)
{
    char x[4];
    qToLittleEndian(v, x);
    b.append(x, 4);
}

constexpr int kRowRecordSize = 20;
constexpr int kLabelSstRecordSize = 14;
constexpr int kRowsPerBlock = 32;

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
    std::vector<int> newOffset;   // of every record of the old stream
    int newTail = 0;
    std::vector<QByteArray> chain;   // the shared string table's records, new strings added
    std::vector<SstPlace> newPlaces;
    std::vector<int> chainOffset;   // where each of chain went
    int extSstOffset = -1;
    std::vector<int> dbCellOffsets;   // of the new row blocks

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
        if (globals.sst < 0)   // a new table gets its index too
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
                add16(d, 0);        // reserved
                add16(d, 0);        // unused
                add16(d, 0x0100);   // no outline, height not set by hand, no row format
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
        const size_t i = size_t(after - records.begin()) - 1;   // the first record is at 0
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

}   // namespace

QByteArray editWorkbookStream(const RecordStream &stream, const GlobalsFacts &globals, const SheetFacts &sheet,
                              const SstContents &sst, const NewCells &cells)
{
    return Editor(stream, globals, sheet, sst, cells).run();
}

}   // namespace biff
