/*
 * Logs a table row's device in again with new credentials and writes the outcome into the row's
 * cells through DeviceTable. A native row logs out and in on a copy of the row's record, which is
 * then stored back; an ONVIF row goes through loginOnvifRow on the row's OnvifRow and leaves the
 * record untouched.
 */
#include "devices/session/DeviceLogin.h"

#include "base/LocalText.h"
#include "devices/DeviceKind.h"
#include "devices/DeviceRowCells.h"
#include "devices/session/LoginLogout.h"
#include "devices/session/LoginMessages.h"

bool DeviceLogin::loginRow(int row, const char *user, const char *password, DEV_INFO *loggedIn,
                           int *error)
{
    DEV_INFO record{};
    // An unknown row returns false and leaves *error as it was.
    if (!rows.copyRowRecord(row, &record))
        return false;
    if (error)
        *error = 0;
    // The ONVIF branch returns before any logout, with *error left at 0.
    if (const std::shared_ptr<OnvifRow> onvif = onvifRowOf(rows, row))
        return loginOnvif(row, *onvif, QString::fromLocal8Bit(user), QString::fromLocal8Bit(password), loggedIn);
    // Logging out first releases the old session before loginDevice overwrites lLoginID.
    logoutDevice(record);
    copyField(record.szUserName, user);
    copyField(record.szPassword, password);
    int failure = 0;
    const bool success = loginDevice(record, &failure);
    // The record is stored whether or not the log-in worked, so the row keeps the typed
    // credentials and the new lLoginID.
    rows.storeRecord(record);
    if (error)
        *error = failure;
    if (!success) {
        rows.setRowText(row, COL_STATUS, loginErrorText(failure));
        return false;
    }
    rows.setRowText(row, COL_STATUS, tr("Login Success"));
    rows.setRowText(row, COL_VERSION, deviceText(record.DeviceInfo.SoftwareVersion));
    rows.setRowText(row, COL_DATE, BuildDateText(record.DeviceInfo.BuildTime));
    if (loggedIn)
        *loggedIn = record;
    return true;
}

bool DeviceLogin::loginOnvif(int row, OnvifRow &device, const QString &user, const QString &password,
                             DEV_INFO *loggedIn)
{
    device.keepCredentials(user, password);
    if (loginOnvifRow(rows, row, device, user, password) <= 0) {
        rows.setRowText(row, COL_STATUS, onvifResultText(device.state().lastError));
        return false;
    }
    // The cells are indexed by column constant, so the list must reach the largest of these
    // columns.
    const QList<QString> cells = onvifRowCells(device.state(), row);
    for (const int column : {COL_IP, COL_PORT, COL_MAC, COL_CLOUDID, COL_VERSION})
        rows.setRowText(row, column, cells[column]);
    rows.setRowText(row, COL_STATUS, tr("Login Success"));
    if (loggedIn)
        rows.copyRowRecord(row, loggedIn);
    return true;
}

DEV_INFO DeviceLogin::addedDeviceRecord(const DEV_INFO &fromDialog)
{
    DEV_INFO record = fromDialog;
    copyField(record.szCloudID, fieldText(record.DeviceInfo.SerialNo));
    return record;
}
