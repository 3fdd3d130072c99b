#include "maintenance/gui/LoginPanel.h"

#include "devices/sdk/DeviceSdk.h"
#include "devices/gui/ChangedKeyPrompt.h"
#include "maintenance/gui/LoginDlg.h"

#include <QCheckBox>
#include <QLineEdit>

bool LoginPanel::askCredentials(int row, LoginDlg &dialog, const QString &defaultUser)
{
    const uint64_t generation = rows.records().generation();
    DEV_INFO record{};
    if (!rows.copyRowRecord(row, &record))
        return false;
    dialog.setLoginMode(true);
    dialog.setDevInfo(record);
    if (record.szUserName[0] == '\0' && !defaultUser.isEmpty())
        dialog.userEdit()->setText(defaultUser);
    // The dialog runs its own event loop: the row is logged in only if the list is still the one
    // the row belonged to.
    return dialog.exec() == QDialog::Accepted && generation == rows.records().generation();
}

bool LoginPanel::loginRow(int row, DEV_INFO *loggedIn)
{
    const uint64_t generation = rows.records().generation();
    DEV_INFO record{};
    if (!rows.copyRowRecord(row, &record))
        return false;
    LoginDlg dialog(panel);
    if (!askCredentials(row, dialog))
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

bool LoginPanel::askOnvifLogin(int row, OnvifLoginAnswer *answer)
{
    LoginDlg dialog(panel);
    QCheckBox *wholeSite = dialog.addOption(
        QCoreApplication::translate("LoginPanel", "Use for every ONVIF device in the list (site password)"),
        QStringLiteral("sitePasswordOption"));
    if (!askCredentials(row, dialog, QStringLiteral("admin")))
        return false;
    answer->user = dialog.userEdit()->text();
    answer->password = dialog.passwordEdit()->text();
    answer->wholeSite = wholeSite->isChecked();
    return true;
}

bool LoginPanel::askNewDevice(DEV_INFO *added)
{
    LoginDlg dialog(panel);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *added = DeviceLogin::addedDeviceRecord(dialog.devInfo());
    return true;
}
