/*
 * Implements DeviceTable without widgets. Records live in a DeviceRecordList, ticked rows in a
 * set, and cell texts in a map keyed by row and column under m_cellsLock. setRowStatus writes the
 * cell at once and hands the text to the listener when one is set.
 */
#include "devices/HeadlessDeviceTable.h"

int HeadlessDeviceTable::addRow(const DEV_INFO &record, bool checked, DeviceRecordList::Onvif onvif)
{
    const int row = m_devices.append(record, std::move(onvif))->nIndex;
    if (checked)
        m_checked.insert(row);
    return row;
}

QList<int> HeadlessDeviceTable::checkedRows() const
{
    QList<int> rows;
    for (int row = 0; row < rowCount(); ++row) {
        if (m_checked.contains(row))
            rows << row;
    }
    return rows;
}

QString HeadlessDeviceTable::rowText(int row, int column) const
{
    std::lock_guard<std::mutex> lock(m_cellsLock);
    return m_cells.value({row, column});
}

void HeadlessDeviceTable::setRowText(int row, int column, const QString &text)
{
    std::lock_guard<std::mutex> lock(m_cellsLock);
    m_cells[{row, column}] = text;
}

void HeadlessDeviceTable::storeRecord(const DEV_INFO &record)
{
    m_devices.modifyRow(record.nIndex, [&record](DEV_INFO &live) { live = record; });
}

void HeadlessDeviceTable::setRowStatus(int row, int column, const QString &text)
{
    // Status for a row that does not exist is dropped before the cell map or the listener is
    // touched.
    if (row < 0 || row >= rowCount())
        return;
    std::lock_guard<std::mutex> lock(m_cellsLock);
    m_cells[{row, column}] = text;
    if (m_listener)
        m_listener(row, column, text);
}
