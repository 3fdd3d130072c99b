#include "maintenance/xls/XlsSheetScan.h"

#include <algorithm>

namespace biff {

namespace {

// Records of the cell table with a row number in their first two bytes.
bool isCell(quint16 type)
{
    switch (type) {
    case 0x0006:   // FORMULA
    case 0x0201:   // BLANK: formatting without a value still marks the cell as used
    case 0x00BE:   // MULBLANK
    case 0x027E:   // RK
    case 0x00BD:   // MULRK
    case 0x0205:   // BOOLERR
    case kNumber:
    case kLabelSst:
    case 0x0204:   // LABEL
    case 0x00D6:   // RSTRING
    case kRow:
        return true;
    default:
        return false;
    }
}

// Records of the cell table that cover a range of rows: first row, last row.
bool isFormulaRange(quint16 type)
{
    return type == 0x0221 /* ARRAY */ || type == 0x04BC /* SHRFMLA */ || type == 0x0236 /* TABLE */;
}

bool isInCellTable(quint16 type)
{
    return isCell(type) || isFormulaRange(type) || type == kDbCell || type == 0x0207 /* STRING */;
}

constexpr quint16 kMergedCells = 0x00E5;
constexpr quint16 kNote = 0x001C;
constexpr quint16 kHyperlink = 0x01B8;

}   // namespace

GlobalsFacts scanGlobals(const RecordStream &stream)
{
    GlobalsFacts facts;
    const Substream &g = stream.globals();
    int xfCount = 0;
    for (int i = g.first; i <= g.last; ++i) {
        const Record &r = stream.records()[size_t(i)];
        if (r.depth != 1)
            continue;
        switch (r.type) {
        case kFilePass:
            facts.encrypted = true;
            break;
        case kSst:
            if (facts.sst < 0) {
                facts.sst = facts.sstLast = i;
                while (facts.sstLast + 1 < g.last && stream.records()[size_t(facts.sstLast + 1)].type == kContinue)
                    ++facts.sstLast;
            }
            break;
        case kExtSst:
            if (facts.sst >= 0)   // an index without a table indexes nothing
                facts.extSst = i;
            break;
        case kXf: {
            // Cell formats have the style bit clear. XF 15 is the conventional default cell
            // format; failing that, the first cell format serves.
            const bool style = r.length >= 6 && (get16(stream.data(i) + 4) & 0x0004);
            if (r.length >= 6 && !style && (facts.cellXf < 0 || xfCount == 15))
                facts.cellXf = xfCount;
            ++xfCount;
            break;
        }
        default:
            break;
        }
    }
    facts.eof = g.last;
    return facts;
}

bool scanSheet(const RecordStream &stream, const Substream &sheet, SheetFacts *facts, QString *error)
{
    auto tooShort = [&](const Record &r) {
        *error = QStringLiteral("record 0x%1 at %2 is too short").arg(r.type, 4, 16, QLatin1Char('0')).arg(r.offset);
        return false;
    };
    auto used = [&](int row) { facts->lastUsedRow = std::max(facts->lastUsedRow, row); };
    int lastCellTableRecord = -1;
    for (int i = sheet.first; i <= sheet.last; ++i) {
        const Record &r = stream.records()[size_t(i)];
        if (r.depth != 1)
            continue;   // an embedded chart's records (its cached values among them)
        const char *d = stream.data(i);
        if (isInCellTable(r.type))
            lastCellTableRecord = i;
        if (isCell(r.type) || r.type == kNote) {
            if (r.length < 2)
                return tooShort(r);
            used(get16(d));
        } else if (isFormulaRange(r.type) || r.type == kHyperlink) {
            if (r.length < 4)
                return tooShort(r);
            used(get16(d + 2));
        } else if (r.type == kMergedCells) {
            const int count = r.length >= 2 ? get16(d) : -1;
            if (count < 0 || r.length < 2 + 8 * count)
                return tooShort(r);
            for (int m = 0; m < count; ++m)
                used(get16(d + 2 + 8 * m + 2));
        } else if (r.type == kDimensions) {
            if (r.length != 14)
                return tooShort(r);
            facts->dimensions = i;
        } else if (r.type == kIndex) {
            if (r.length < 16 || (r.length - 16) % 4 != 0)
                return tooShort(r);
            facts->index = i;
        } else if (r.type == kDefaultRowHeight && r.length >= 4) {
            const quint16 height = get16(d + 2);
            if (height >= 2 && height <= 8192)
                facts->rowHeight = height;
        }
        if (r.type == kDbCell)
            facts->rowBlocks = true;
    }
    if (facts->dimensions < 0) {
        *error = QStringLiteral("the first sheet has no DIMENSIONS record");
        return false;
    }
    facts->insertAfter = lastCellTableRecord >= 0 ? lastCellTableRecord : facts->dimensions;
    // A record continued in CONTINUE records ends after them.
    while (facts->insertAfter + 1 < sheet.last
           && stream.records()[size_t(facts->insertAfter + 1)].type == kContinue)
        ++facts->insertAfter;
    facts->rowBlocks = facts->rowBlocks || facts->index >= 0;
    return true;
}

}   // namespace biff
