#pragma once
// The device panel's log-in paths: double-click on a row (new credentials for a listed device)
// and Add device. The log-in dialog asks; DeviceLogin does the work.
#include "devices/session/DeviceLogin.h"

#include <QString>

class LoginDlg;
class QWidget;

// What the installer gave for an ONVIF device: the credentials, and whether they are the site's,
// for every ONVIF device listed.
struct OnvifLoginAnswer {
    QString user;
    QString password;
    bool wholeSite = false;
};

class LoginPanel {
public:
    // panel: the device panel, parent of the dialogs.
    LoginPanel(DeviceTable &rows, QWidget *panel) : rows(rows), panel(panel), login(rows) {}

    // Asks new credentials for row's device and logs it in with them. True when logged in, with
    // the record in *loggedIn.
    bool loginRow(int row, DEV_INFO *loggedIn);
    // Asks credentials for row's ONVIF device; the caller logs in off the user-interface thread.
    // False when cancelled, or when the list changed while the dialog was open.
    bool askOnvifLogin(int row, OnvifLoginAnswer *answer);
    // Asks for a device to add; the dialog logs in. True with the new record in *added.
    bool askNewDevice(DEV_INFO *added);

private:
    // Runs dialog in log-in mode for row's device (defaultUser when the row names none); true
    // when accepted while the list is still the one the row belonged to.
    bool askCredentials(int row, LoginDlg &dialog, const QString &defaultUser = QString());

    DeviceTable &rows;
    QWidget *panel;
    DeviceLogin login;
};
