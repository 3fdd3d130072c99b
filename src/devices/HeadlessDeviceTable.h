#pragma once
// A device table without widgets, for quillmark-cli: rows of records, their ticks and the texts
// of their cells. A status text (setRowStatus, from any thread) is stored and handed to the
// listener at once, in the order of the calls.
#include "devices/DeviceTable.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <mutex>

class HeadlessDeviceTable : public DeviceTable {
public:
    using StatusListener = std::function<void(int row, int column, const QString &text)>;
    explicit HeadlessDeviceTable(StatusListener listener = {}) : m_listener(std::move(listener)) {}

    // Appends a row holding a copy of record (and the ONVIF device behind it, if any); returns
    // its row.
    int addRow(const DEV_INFO &record, bool checked, DeviceRecordList::Onvif onvif = nullptr);

    int rowCount() const override { return m_devices.size(); }
    QList<int> checkedRows() const override;
    QString rowText(int row, int column) const override;
    void setRowText(int row, int column, const QString &text) override;
    bool copyRowRecord(int row, DEV_INFO *out) const override { return m_devices.copyRow(row, out); }
    void storeRecord(const DEV_INFO &record) override;
    void setRowStatus(int row, int column, const QString &text) override;
    DeviceRecordList &records() override { return m_devices; }

private:
    const StatusListener m_listener;
    DeviceRecordList m_devices;
    QSet<int> m_checked;
    mutable std::mutex m_cellsLock;   // guards m_cells; held while the listener runs
    QHash<QPair<int, int>, QString> m_cells;
};
