#pragma once
// The device panel's maintenance buttons: Reboot, ResetConfig and Web, acting on ticked rows.
// The work is DeviceMaintenance's; this part asks before a reboot or reset (naming the devices),
// shows the reboot outcomes in one box and opens the pages.
#include "maintenance/DeviceMaintenance.h"

#include <QObject>

class QWidget;

class MaintenancePanel : public QObject {
    Q_OBJECT
public:
    // panel: the device panel, whose window parents the message boxes.
    MaintenancePanel(DeviceTable &rows, QWidget *panel);

    void reboot();   // asks, then one box with every ticked device's outcome
    // Asks first; ONVIF devices among the ticked ones are reset Soft or Hard, as the installer
    // chooses.
    void reset();
    void openWebPages();   // in the desktop's browser, in row order
    DeviceMaintenance &work() { return maintenance; }

private:
    // Asks how far the ticked ONVIF devices are reset (none ticked: Soft, without asking); false
    // when the installer cancels.
    bool askOnvifResetMode(OnvifFactoryDefault *mode);
    // The ticked rows' devices under a question; true when the user chose `action`.
    bool confirm(const QString &question, const QString &action, const QList<int> &ticked) const;

    DeviceTable &rows;
    QWidget *panel;
    DeviceMaintenance maintenance;
};
