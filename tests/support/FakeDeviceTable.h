#pragma once
// A device table without widgets, for the tests of the panel's features: rows of records in a
// DeviceRecordList, ticks, and cell texts. setRowStatus (any thread) keeps the texts in call order.
#include "devices/DeviceTable.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <mutex>

class FakeDeviceTable : public DeviceTable {
public:
    // Appends a row holding a copy of record; returns its row.
    int addRow(const DEV_INFO &record, bool checked = false);
    // Appends a row that holds no device record (copyRowRecord fails for it).
    int addRowWithoutRecord(bool checked = false);
    void setChecked(const QList<int> &rows);   // exactly these rows ticked

    int rowCount() const override { return devices.size(); }
    QList<int> checkedRows() const override;
    QString rowText(int row, int column) const override { return cells.value({row, column}); }
    void setRowText(int row, int column, const QString &text) override;
    bool copyRowRecord(int row, DEV_INFO *out) const override;
    void storeRecord(const DEV_INFO &record) override;
    void setRowStatus(int row, int column, const QString &text) override;
    DeviceRecordList &records() override { return devices; }

    // "row,column:text" of every setRowStatus call so far, in call order.
    QStringList statusCalls() const;

private:
    DeviceRecordList devices;
    QSet<int> ticked;
    QSet<int> withoutRecord;
    QHash<QPair<int, int>, QString> cells;
    mutable std::mutex statusLock;
    QStringList statuses;
};
