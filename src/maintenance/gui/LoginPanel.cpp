// The device panel's log-in paths: double-click on a row, Add device, and the network panel's
// feedback (changed network settings, the typed admin password).
#include "app/LocalText.h"
#include "devices/DeviceRows.h"
#include "devices/gui/LeftWidget.h"
#include "maintenance/DeviceOperations.h"
#include "maintenance/gui/LoginDlg.h"
#include "maintenance/LoginErrors.h"
#include "ui_LeftWidget.h"

#include <QStandardItemModel>


void LeftWidget::on_tableView_doubleClicked(QModelIndex nIndex)
{
    if (!nIndex.isValid())
        return;
    const int row = nIndex.row();
    const uint64_t generation = devices.generation();
    DEV_INFO record{};
    if (!copyRowRecord(row, &record))
        return;

    LoginDlg dialog(this);
    dialog.setLoginMode(true);
    dialog.setDevInfo(record);
    // The dialog runs its own event loop: take the record afresh afterwards, and only if the list
    // is still the one the row belonged to.
    if (dialog.exec() != QDialog::Accepted || generation != devices.generation()
        || !copyRowRecord(row, &record))
        return;

    logoutDevice(record);
    copyField(record.szUserName, dialog.devInfo().szUserName);
    copyField(record.szPassword, dialog.devInfo().szPassword);
    int error = 0;
    const bool loggedIn = loginDevice(record, &error);
    storeRecord(record);
    if (!loggedIn) {
        setCell(row, COL_STATUS, loginErrorText(error));
        return;
    }
    setCell(row, COL_STATUS, tr("Login Success"));
    setCell(row, COL_VERSION, fromLocalText(record.DeviceInfo.SoftwareVersion,
                                            sizeof record.DeviceInfo.SoftwareVersion));
    setCell(row, COL_DATE, BuildDateText(record.DeviceInfo.BuildTime));
    emit sendloginSignal(record);
}

void LeftWidget::on_AddButton_clicked()
{
    LoginDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    DEV_INFO record = dialog.devInfo();
    copyField(record.szCloudID, fieldText(record.DeviceInfo.SerialNo));

    // Appended at the end even if search results arrived while the dialog was open, so that
    // every record's nIndex stays its row.
    const int row = pModel->rowCount();
    record = *appendRow(addedRowCells(record, row), record);
    ui->tableView->selectRow(row);
    emit sendloginSignal(record);
}

void LeftWidget::updateNetParam(DEV_INFO &devinfo)
{
    if (!devices.modifyRow(devinfo.nIndex, [&devinfo](DEV_INFO &live) { live = devinfo; }))
        return;
    setCell(devinfo.nIndex, COL_IP, fromLocalText(devinfo.szIP, sizeof devinfo.szIP));
    setCell(devinfo.nIndex, COL_PORT, QString::number(uint32_t(devinfo.nPort)));
}

void LeftWidget::RecvpasswordInfo(QString PasswordInfo)
{
    strAdminPassword = PasswordInfo;
}
