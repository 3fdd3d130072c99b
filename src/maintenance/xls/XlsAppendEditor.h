#pragma once
// The record edit behind XlsAppend: the new rows go into the first sheet's cell table, their
// strings into the shared string table, and every record that counts rows or holds a stream
// position is brought up to date; every other record is copied as it is.
#include "maintenance/xls/BiffRecordStream.h"
#include "maintenance/xls/BiffStrings.h"
#include "maintenance/xls/XlsSheetScan.h"

#include <vector>

namespace biff {

// The new rows as cells pointing into the shared string table.
struct NewRow {
    int row;
    std::vector<std::pair<quint16, quint32>> cells;   // column, string index
};

struct NewCells {
    std::vector<NewRow> rows;       // rows holding at least one cell, in order
    std::vector<QString> strings;   // strings the table does not hold yet, in table order
    quint32 cellCount = 0;
    int firstColumn = 256;   // the format's column count: no cell yet
    int lastColumn = -1;
};

// The new Workbook stream: stream with cells added after the first sheet's last used row.
QByteArray editWorkbookStream(const RecordStream &stream, const GlobalsFacts &globals, const SheetFacts &sheet,
                              const SstContents &sst, const NewCells &cells);

}   // namespace biff
