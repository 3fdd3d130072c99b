#pragma once
// The device panel's online upgrade: the ticked devices upgraded from the update server. Not
// built yet: the panel keeps its button disabled until it is. The work (the update client, the
// upgrade jobs) belongs in src/online/, talking to the table through DeviceRowsAccess; this part
// keeps the dialogs and message boxes.
#include <QObject>

class DeviceRowsAccess;
class QWidget;

class OnlineUpgradePanel : public QObject {
    Q_OBJECT
public:
    // panel: the device panel, parent of the dialogs.
    OnlineUpgradePanel(DeviceRowsAccess &rows, QWidget *panel);

    void start();

private:
    [[maybe_unused]] DeviceRowsAccess &rows;
    [[maybe_unused]] QWidget *panel;
};
