#pragma once
// Log-in of a listed device with new credentials, and the record of a device added by hand.
// The dialogs that ask for the credentials are LoginPanel's.
#include "devices/DeviceTable.h"
#include "devices/OnvifRow.h"

#include <QCoreApplication>

class DeviceLogin {
    Q_DECLARE_TR_FUNCTIONS(DeviceLogin)
public:
    explicit DeviceLogin(DeviceTable &rows) : rows(rows) {}

    // Logs row's device out, then in again with user and password; keeps the credentials in
    // the row's record even when the log-in fails, and shows the outcome in the row (status,
    // and version and date once logged in). True when logged in, with the record in *loggedIn.
    // An ONVIF row logs in over ONVIF (the password may be longer than the record's field: the
    // row keeps it in memory for later log-ins); the MAC, serial number and version cells fill.
    bool loginRow(int row, const char *user, const char *password, DEV_INFO *loggedIn,
                  int *error = nullptr);

    // The record of a device added by hand, as the log-in dialog filled it: the cloud ID is the
    // serial number the device reported.
    static DEV_INFO addedDeviceRecord(const DEV_INFO &fromDialog);

private:
    bool loginOnvif(int row, OnvifRow &device, const QString &user, const QString &password, DEV_INFO *loggedIn);

    DeviceTable &rows;
};
