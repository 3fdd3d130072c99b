#!/usr/bin/python3
"""Independent reader for the workbook tests: prints what xlrd finds in an .xls file as JSON.

  xls_dump.py book FILE     {"sheets": [{"name": N, "cells": [[row, col, ctype, value], ...]}]}
                            (empty cells left out; ctype: 1 text, 2 number, 3 date)
  xls_dump.py stream FILE NAME
                            {"size": S, "sha1": H} of the named stream of a compound file,
                            read with xlrd's own compound-document reader
"""
import hashlib
import io
import json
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


if __name__ == "__main__":
    if sys.argv[1] == "book":
        result = dump_book(sys.argv[2])
    else:
        result = dump_stream(sys.argv[2], sys.argv[3])
    json.dump(result, sys.stdout, ensure_ascii=False)
