#include "devices/session/DeviceLogin.h"

#include "base/LocalText.h"
#include "devices/DeviceRowCells.h"
#include "devices/session/LoginLogout.h"
#include "devices/session/LoginMessages.h"

bool DeviceLogin::loginRow(int row, const char *user, const char *password, DEV_INFO *loggedIn,
                           int *error)
{
    DEV_INFO record{};
    if (!rows.copyRowRecord(row, &record))
        return false;
    logoutDevice(record);
    copyField(record.szUserName, user);
    copyField(record.szPassword, password);
    int failure = 0;
    const bool success = loginDevice(record, &failure);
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

DEV_INFO DeviceLogin::addedDeviceRecord(const DEV_INFO &fromDialog)
{
    DEV_INFO record = fromDialog;
    copyField(record.szCloudID, fieldText(record.DeviceInfo.SerialNo));
    return record;
}
