#!/usr/bin/python3
"""Independent reader for the workbook tests: prints what xlrd finds in an .xls file as JSON.

  xls_dump.py book FILE     {"sheets": [{"name": N, "cells": [[row, col, ctype, value], ...]}]}
                            (empty cells left out; ctype: 1 text, 2 number, 3 date)
  xls_dump.py stream FILE NAME
                            {"size": S, "sha1": H} of the named stream of a compound file,
                            read with xlrd's own compound-document reader
  xls_dump.py formats FILE  {"sheets": [{"name": N, "cells": [[row, col, ctype, value, font
                            weight, number format], ...], "merged": [[r0, r1, c0, c1], ...],
                            "widths": {col: width}}], "streams": {name: sha1}}
                            (xlrd with formatting_info; every stream of the file, hashed)
  xls_dump.py records FILE  {"records": [[type, data as hex], ...]} of the Workbook stream
  xls_dump.py check FILE    {"problems": [...]}: stream positions the Workbook stream records
                            (BOUNDSHEET, INDEX, DBCELL, EXTSST) that do not point where they must
"""
import hashlib
import io
import json
import struct
import sys

import xlrd
import xlrd.compdoc


def dump_book(path):
    log = io.StringIO()
    book = xlrd.open_workbook(path, logfile=log)
    sheets = []
    for sheet in book.sheets():
        cells = []
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                if cell.ctype != xlrd.XL_CELL_EMPTY:
                    cells.append([r, c, cell.ctype, cell.value])
        sheets.append({"name": sheet.name, "cells": cells})
    return {"sheets": sheets, "warnings": log.getvalue()}


def dump_stream(path, name):
    log = io.StringIO()
    with open(path, "rb") as f:
        doc = xlrd.compdoc.CompDoc(f.read(), logfile=log)
    data = doc.get_named_stream(name)
    return {"size": len(data), "sha1": hashlib.sha1(data).hexdigest(), "warnings": log.getvalue()}


def dump_formats(path):
    log = io.StringIO()
    book = xlrd.open_workbook(path, logfile=log, formatting_info=True)
    sheets = []
    for sheet in book.sheets():
        cells = []
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                xf = book.xf_list[cell.xf_index]
                cells.append([r, c, cell.ctype, cell.value, book.font_list[xf.font_index].weight,
                              book.format_map[xf.format_key].format_str])
        widths = {str(c): info.width for c, info in sheet.colinfo_map.items()}
        sheets.append({"name": sheet.name, "cells": cells, "merged": [list(m) for m in sheet.merged_cells],
                       "widths": widths})
    with open(path, "rb") as f:
        doc = xlrd.compdoc.CompDoc(f.read(), logfile=log)
    streams = {}
    for entry in doc.dirlist:
        if entry.etype == 2:
            streams[entry.name] = hashlib.sha1(doc.get_named_stream(entry.name) or b"").hexdigest()
    return {"sheets": sheets, "streams": streams, "warnings": log.getvalue()}


def workbook_records(path):
    log = io.StringIO()
    with open(path, "rb") as f:
        data = xlrd.compdoc.CompDoc(f.read(), logfile=log).get_named_stream("Workbook")
    records, pos = [], 0
    while pos + 4 <= len(data):
        rtype, length = struct.unpack("<HH", data[pos:pos + 4])
        records.append((pos, rtype, data[pos + 4:pos + 4 + length]))
        pos += 4 + length
    return records, log.getvalue()


def dump_records(path):
    records, warnings = workbook_records(path)
    return {"records": [[t, d.hex()] for _, t, d in records], "warnings": warnings}


CELLS = {0x0006, 0x0201, 0x00BE, 0x027E, 0x00BD, 0x0205, 0x0203, 0x00FD, 0x0204, 0x00D6}


def check_positions(path):
    records, warnings = workbook_records(path)
    at = {pos: (t, d) for pos, t, d in records}
    problems = []
    for pos, t, d in records:
        if t == 0x0085:  # BOUNDSHEET: the sheet's BOF
            target = struct.unpack("<I", d[:4])[0]
            if at.get(target, (None,))[0] != 0x0809:
                problems.append("sheet record at %d points at %d, not a BOF" % (pos, target))
        elif t == 0x020B:  # INDEX: DEFCOLWIDTH, then every DBCELL
            ibxf = struct.unpack("<I", d[12:16])[0]
            if ibxf and at.get(ibxf, (None,))[0] != 0x0055:
                problems.append("INDEX at %d: %d is not a DEFCOLWIDTH" % (pos, ibxf))
            for k in range(16, len(d), 4):
                target = struct.unpack("<I", d[k:k + 4])[0]
                if at.get(target, (None,))[0] != 0x00D7:
                    problems.append("INDEX at %d: %d is not a DBCELL" % (pos, target))
        elif t == 0x00D7:  # DBCELL: its first ROW, then the first cell of each row
            first_row = pos - struct.unpack("<I", d[:4])[0]
            if at.get(first_row, (None,))[0] != 0x0208:
                problems.append("DBCELL at %d: %d is not a ROW" % (pos, first_row))
                continue
            rows, p = [], first_row
            while at.get(p, (None,))[0] == 0x0208:
                rows.append(struct.unpack("<H", at[p][1][:2])[0])
                p += 4 + len(at[p][1])
            cell = first_row + 4 + len(at[first_row][1])
            for i, k in enumerate(range(4, len(d), 2)):
                cell += struct.unpack("<H", d[k:k + 2])[0]
                rec = at.get(cell)
                if rec is None or rec[0] not in CELLS or i >= len(rows) or struct.unpack("<H", rec[1][:2])[0] != rows[i]:
                    problems.append("DBCELL at %d: entry %d is not the first cell of row %s" % (pos, i, rows[i:i + 1]))
        elif t == 0x00FF:  # EXTSST: each bucket inside the SST or one of its CONTINUE records
            for k in range(2, len(d), 8):
                target, offset = struct.unpack("<IH", d[k:k + 6])
                if at.get(target - offset, (None,))[0] not in (0x00FC, 0x003C):
                    problems.append("EXTSST bucket %d points at %d, outside the string table" % ((k - 2) // 8, target))
    return {"problems": problems, "warnings": warnings}


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "book":
        result = dump_book(sys.argv[2])
    elif command == "formats":
        result = dump_formats(sys.argv[2])
    elif command == "records":
        result = dump_records(sys.argv[2])
    elif command == "check":
        result = check_positions(sys.argv[2])
    else:
        result = dump_stream(sys.argv[2], sys.argv[3])
    json.dump(result, sys.stdout, ensure_ascii=False)
