#pragma once
// The device panel's log-in paths: double-click on a row (new credentials for a listed device)
// and Add device. The log-in dialog asks; DeviceLogin does the work.
#include "devices/session/DeviceLogin.h"

class QWidget;

class LoginPanel {
public:
    // panel: the device panel, parent of the dialogs.
    LoginPanel(DeviceTable &rows, QWidget *panel) : rows(rows), panel(panel), login(rows) {}

    // Asks new credentials for row's device and logs it in with them. True when logged in, with
    // the record in *loggedIn.
    bool loginRow(int row, DEV_INFO *loggedIn);
    // Asks for a device to add; the dialog logs in. True with the new record in *added.
    bool askNewDevice(DEV_INFO *added);

private:
    DeviceTable &rows;
    QWidget *panel;
    DeviceLogin login;
};
