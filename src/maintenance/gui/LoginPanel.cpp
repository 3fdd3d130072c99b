#include "maintenance/gui/LoginPanel.h"

#include "maintenance/gui/LoginDlg.h"

bool LoginPanel::loginRow(int row, DEV_INFO *loggedIn)
{
    const uint64_t generation = rows.records().generation();
    DEV_INFO record{};
    if (!rows.copyRowRecord(row, &record))
        return false;

    LoginDlg dialog(panel);
    dialog.setLoginMode(true);
    dialog.setDevInfo(record);
    // The dialog runs its own event loop: the row is logged in only if the list is still the one
    // the row belonged to.
    if (dialog.exec() != QDialog::Accepted || generation != rows.records().generation())
        return false;
    return login.loginRow(row, dialog.devInfo().szUserName, dialog.devInfo().szPassword, loggedIn);
}

bool LoginPanel::askNewDevice(DEV_INFO *added)
{
    LoginDlg dialog(panel);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *added = DeviceLogin::addedDeviceRecord(dialog.devInfo());
    return true;
}
