#pragma once
// The device panel's Export button: the device table appended to an Excel 97-2003 workbook the
// user chooses (DeviceExport does the work), or written as a CSV file (DeviceCsvExport).
#include <QObject>

class DeviceTable;
class QWidget;

class ExportPanel : public QObject {
    Q_OBJECT
public:
    // panel: the device panel, parent of the file dialog; its window parents the message boxes.
    ExportPanel(const DeviceTable &rows, QWidget *panel);

    void exportTable();

private:
    void exportCsv(const QString &path);

    const DeviceTable &rows;
    QWidget *panel;
};
