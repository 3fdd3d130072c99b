#include "maintenance/gui/LoginPanel.h"

#include "devices/sdk/DeviceSdk.h"
#include "devices/gui/ChangedKeyPrompt.h"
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
    const DEV_INFO &typed = dialog.devInfo();
    int error = 0;
    if (login.loginRow(row, typed.szUserName, typed.szPassword, loggedIn, &error))
        return true;
    // A changed key gets the same warning and way out as in the log-in dialog, not only a word
    // in the status column.
    const QString address = QStringLiteral("%1:%2").arg(QString::fromLocal8Bit(record.szIP)).arg(record.nPort);
    if (error != SDK_LOGIN_KEY_CHANGED || !offerChangedKey(panel, address)
        || generation != rows.records().generation())
        return false;
    return login.loginRow(row, typed.szUserName, typed.szPassword, loggedIn);
}

bool LoginPanel::askNewDevice(DEV_INFO *added)
{
    LoginDlg dialog(panel);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *added = DeviceLogin::addedDeviceRecord(dialog.devInfo());
    return true;
}
