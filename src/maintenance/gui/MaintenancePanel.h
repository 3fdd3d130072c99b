#pragma once
// The device panel's maintenance buttons: Reboot, ResetConfig and Web, acting on ticked rows.
// The work is DeviceMaintenance's; this part shows the reboot outcomes and opens the pages.
#include "maintenance/DeviceMaintenance.h"

#include <QObject>

class QWidget;

class MaintenancePanel : public QObject {
    Q_OBJECT
public:
    // panel: the device panel, whose window parents the message boxes.
    MaintenancePanel(DeviceTable &rows, QWidget *panel);

    void reboot();          // one message box per ticked device
    void reset();
    void openWebPages();    // in the desktop's browser, in row order
    DeviceMaintenance &work() { return maintenance; }

private:
    QWidget *panel;
    DeviceMaintenance maintenance;
};
