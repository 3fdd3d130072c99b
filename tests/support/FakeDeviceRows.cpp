/*
 * Implements a device table without widgets over a DeviceRecordList. Each row is the nIndex that
 * the list gives its record; the ticked set records which rows are checked, and withoutRecord
 * holds rows whose record must stay invisible. Cell texts sit in a hash keyed by row and column,
 * and setRowStatus appends to a list under a mutex so calls from any thread stay in order.
 */
#include "support/FakeDeviceRows.h"

int FakeDeviceRows::addRow(const DEV_INFO &record, bool checked)
{
    // The row number is the nIndex that append gives the stored copy.
    const int row = devices.append(record)->nIndex;
    if (checked)
        ticked.insert(row);
    return row;
}

int FakeDeviceRows::addRowWithoutRecord(bool checked)
{
    // A row without a record still stores an empty record, so row numbers stay dense. Membership
    // in withoutRecord then hides it from checkedRows and copyRowRecord.
    const int row = addRow(DEV_INFO{}, checked);
    withoutRecord.insert(row);
    return row;
}

void FakeDeviceRows::setChecked(const QList<int> &rows)
{
    ticked = QSet<int>(rows.begin(), rows.end());
}

QList<int> FakeDeviceRows::checkedRows() const
{
    QList<int> rows;
    // Rows come back in ascending order, and ticks on rows at or past rowCount are ignored.
    for (int row = 0; row < rowCount(); ++row) {
        if (ticked.contains(row) && !withoutRecord.contains(row))
            rows << row;
    }
    return rows;
}

void FakeDeviceRows::setRowText(int row, int column, const QString &text)
{
    cells[{row, column}] = text;
}

bool FakeDeviceRows::copyRowRecord(int row, DEV_INFO *out) const
{
    return !withoutRecord.contains(row) && devices.copyRow(row, out);
}

void FakeDeviceRows::storeRecord(const DEV_INFO &record)
{
    // The row to overwrite is found by record.nIndex, not by position.
    devices.modifyRow(record.nIndex, [&record](DEV_INFO &live) { live = record; });
}

void FakeDeviceRows::setRowStatus(int row, int column, const QString &text)
{
    // The lock lets setRowStatus run on worker threads while statusCalls copies the list.
    std::lock_guard<std::mutex> lock(statusLock);
    statuses << QStringLiteral("%1,%2:%3").arg(row).arg(column).arg(text);
}

QStringList FakeDeviceRows::statusCalls() const
{
    std::lock_guard<std::mutex> lock(statusLock);
    return statuses;
}
