/*
 * Walks a BIFF8 stream record by record, grouping the records into substreams by matching BOF and
 * EOF records. parseGlobals must run first: it reads the globals at position 0 and collects the
 * sheet positions from its BOUNDSHEET records. parseSheets then requires those sheets to follow
 * one another from where the globals end.
 */
#include "maintenance/xls/BiffRecordStream.h"

#include <algorithm>

namespace biff {

namespace {
constexpr int kMaxNesting = 4;   // a sheet holding a chart is two deep
}

bool RecordStream::parseSubstream(int offset, QString *error)
{
    Substream sub;
    int depth = 0;
    int pos = offset;
    for (;;) {
        // Not even a 4-byte header is left before the matching EOF.
        if (pos + 4 > stream.size()) {
            *error = QStringLiteral("the part starting at %1 ends without its EOF record").arg(offset);
            return false;
        }
        Record r{get16(stream.constData() + pos), pos, get16(stream.constData() + pos + 2), 0};
        if (r.end() > stream.size()) {
            *error = QStringLiteral("record 0x%1 at %2 runs past the end of the stream").arg(r.type, 4, 16, QLatin1Char('0')).arg(pos);
            return false;
        }
        // Only the part's first record must be a BOF; its first two data words are the version and
        // the kind.
        if (depth == 0) {
            if (r.type != kBof || r.length < 4) {
                *error = QStringLiteral("no BOF record at %1").arg(pos);
                return false;
            }
            sub.first = int(recordList.size());
            sub.version = get16(stream.constData() + r.dataOffset());
            sub.kind = get16(stream.constData() + r.dataOffset() + 2);
        }
        // A BOF gets the depth after its increment and the matching EOF the depth before its
        // decrement, so a top-level EOF has depth 1, like its BOF.
        if (r.type == kBof && ++depth > kMaxNesting) {
            *error = QStringLiteral("parts nested too deep at %1").arg(pos);
            return false;
        }
        r.depth = depth;
        recordList.push_back(r);
        pos = r.end();
        if (r.type == kEof && --depth == 0) {
            sub.last = int(recordList.size()) - 1;
            substreamList.push_back(sub);
            // Where the next part must start; after the last sheet, the bytes from here on are the
            // tail.
            tail = pos;
            return true;
        }
    }
}

bool RecordStream::parseGlobals(QString *error)
{
    if (!parseSubstream(0, error))
        return false;
    const Substream &g = globals();
    for (int i = g.first; i <= g.last; ++i) {
        const Record &r = recordList[size_t(i)];
        // Depth 1 only: sheet records inside a nested part are not the workbook's sheets.
        if (r.type != kBoundSheet || r.depth != 1)
            continue;
        if (r.length < 6) {
            *error = QStringLiteral("sheet record at %1 is too short").arg(r.offset);
            return false;
        }
        sheetPositionList.push_back(get32(data(i)));
    }
    return true;
}

bool RecordStream::parseSheets(QString *error)
{
    // Sorted and deduplicated, so sheets are parsed in stream order and a position named twice is
    // parsed once. For example, globals ending at 1200 with sheets at 3400 and 1200 pass only if
    // the sheet at 1200 ends at 3400.
    std::vector<quint32> positions = sheetPositionList;
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    for (quint32 position : positions) {
        if (position != quint32(tail)) {
            *error = QStringLiteral("a sheet starts at %1, not where the part before it ends (%2)").arg(position).arg(tail);
            return false;
        }
        if (!parseSubstream(tail, error))
            return false;
    }
    return true;
}

int RecordStream::substreamAt(quint32 offset) const
{
    for (size_t i = 0; i < substreamList.size(); ++i)
        if (quint32(recordList[size_t(substreamList[i].first)].offset) == offset)
            return int(i);
    return -1;
}

}   // namespace biff
