/*
 * Implements a device table without widgets on top of a DeviceRecordList, for tests. A row number
 * is the nIndex of its record. Ticks and rows that hide their record are kept as sets of rows, and
 * cell texts are kept in a hash by row and column. Status texts go into a list under a mutex, so
 * calls from several threads keep their order.
 */
#include "support/FakeDeviceTable.h"

int FakeDeviceTable::addRow(const DEV_INFO &record, bool checked)
{
    // Returns the nIndex the list assigned to the appended copy, which is the row number.
    const int row = devices.append(record)->nIndex;
    if (checked)
        ticked.insert(row);
    return row;
}

int FakeDeviceTable::addRowWithoutRecord(bool checked)
{
    // An empty record fills the row so later rows keep consecutive numbers. The withoutRecord mark
    // makes copyRowRecord fail and keeps the row out of checkedRows.
    const int row = addRow(DEV_INFO{}, checked);
    withoutRecord.insert(row);
    return row;
}

void FakeDeviceTable::setChecked(const QList<int> &rows)
{
    ticked = QSet<int>(rows.begin(), rows.end());
}

QList<int> FakeDeviceTable::checkedRows() const
{
    QList<int> rows;
    // Walks rows in order, so the result is sorted, and ticks past the last row are dropped.
    for (int row = 0; row < rowCount(); ++row) {
        if (ticked.contains(row) && !withoutRecord.contains(row))
            rows << row;
    }
    return rows;
}

void FakeDeviceTable::setRowText(int row, int column, const QString &text)
{
    cells[{row, column}] = text;
}

bool FakeDeviceTable::copyRowRecord(int row, DEV_INFO *out) const
{
    return !withoutRecord.contains(row) && devices.copyRow(row, out);
}

void FakeDeviceTable::storeRecord(const DEV_INFO &record)
{
    // Looks the row up by the record's nIndex and replaces the whole stored record.
    devices.modifyRow(record.nIndex, [&record](DEV_INFO &live) { live = record; });
}

void FakeDeviceTable::setRowStatus(int row, int column, const QString &text)
{
    // Serializes appends from any thread; statusCalls takes the same lock to copy the list.
    std::lock_guard<std::mutex> lock(statusLock);
    statuses << QStringLiteral("%1,%2:%3").arg(row).arg(column).arg(text);
}

QStringList FakeDeviceTable::statusCalls() const
{
    std::lock_guard<std::mutex> lock(statusLock);
    return statuses;
}
