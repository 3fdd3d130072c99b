#pragma once
// The device panel's firmware upgrade from a file: Browse chooses the file, Upgrade upgrades
// the ticked devices. Not built yet: the panel keeps both buttons disabled until it is. The work
// (upgrade jobs, the status channel) belongs in src/upgrade/, talking to the table through
// DeviceRowsAccess; this part keeps the file dialog and the message boxes.
#include <QObject>

class DeviceRowsAccess;
class QWidget;

class UpgradePanel : public QObject {
    Q_OBJECT
public:
    // panel: the device panel, parent of the dialogs.
    UpgradePanel(DeviceRowsAccess &rows, QWidget *panel);

    void browse();
    void upgrade();

private:
    [[maybe_unused]] DeviceRowsAccess &rows;
    [[maybe_unused]] QWidget *panel;
};
