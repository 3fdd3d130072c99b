#pragma once
// The device table as the device panel's features see it: numbered rows (counted from 0), each
// holding one device's record and the texts of its cells (DeviceColumn). The device panel
// (LeftWidget) implements it, HeadlessDeviceTable without widgets for quillmark-cli; tests use
// tests/support/FakeDeviceTable.h.
//
// A record's nIndex is its row.
#include "devices/DeviceRecordList.h"
#include "devices/records/DeviceRecords.h"

#include <QList>
#include <QString>

class DeviceTable {
public:
    virtual ~DeviceTable() = default;

    // ---- user-interface thread only ----
    virtual int rowCount() const = 0;
    // The ticked rows that hold a record, in row order.
    virtual QList<int> checkedRows() const = 0;
    // The text a cell shows.
    virtual QString rowText(int row, int column) const = 0;
    // Shows text in a cell at once.
    virtual void setRowText(int row, int column, const QString &text) = 0;
    // Call before taking row numbers for work that outlasts the call: rows that are still
    // moving (a search filling the table) settle first. Rows stay put by default.
    virtual void settleRows() {}

    // ---- any thread ----
    // Copies the whole record of row; false when the row holds none.
    virtual bool copyRowRecord(int row, DEV_INFO *out) const = 0;
    // Writes record back to its row (record.nIndex).
    virtual void storeRecord(const DEV_INFO &record) = 0;
    // Queues text for a cell: it reaches the table on the user-interface thread in the order of
    // the calls, and is dropped when a new search has replaced the list meanwhile.
    virtual void setRowStatus(int row, int column, const QString &text) = 0;
    // The records behind the rows: a row's live record (share), the list's generation, and the
    // background jobs (beginJob/endJob) that keep a new search from clearing the list.
    virtual DeviceRecordList &records() = 0;
};
