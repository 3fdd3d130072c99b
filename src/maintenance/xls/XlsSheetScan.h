#pragma once
// What the append editor needs to know of a workbook's globals and of its first sheet, read
// from their records.
#include "maintenance/xls/BiffRecordStream.h"

namespace biff {

struct GlobalsFacts {
    int sst = -1;       // record index of the SST, or -1
    int sstLast = -1;   // its last CONTINUE record (or the SST itself)
    int extSst = -1;    // EXTSST, or -1
    int eof = -1;
    int cellXf = -1;   // the cell format new cells get, or -1 when there is none
    bool encrypted = false;
};

struct SheetFacts {
    int lastUsedRow = -1;      // -1 for an empty sheet
    int insertAfter = -1;      // record index the new rows follow (the end of the cell table)
    int dimensions = -1;       // DIMENSIONS record
    int index = -1;            // INDEX record, or -1
    bool rowBlocks = false;    // the cell table is split into row blocks (DBCELL records)
    quint16 rowHeight = 255;   // default row height in twips
};

GlobalsFacts scanGlobals(const RecordStream &stream);

// False, with the reason in error, when a record the scan reads is too short or the sheet has
// no DIMENSIONS record.
bool scanSheet(const RecordStream &stream, const Substream &sheet, SheetFacts *facts, QString *error);

}   // namespace biff
