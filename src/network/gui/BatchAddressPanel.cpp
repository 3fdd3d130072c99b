// The device panel's batch IP assignment (AutoconfigIP button): every checked device gets the
// next address from the start address, written without log-in; then the list is searched
// again so that the table shows the new addresses.
#include "devices/sdk/DeviceSdk.h"
#include "devices/gui/LeftWidget.h"
#include "network/addressing/BatchAddressPlan.h"
#include "network/gui/ModifyIP.h"
#include "network/NetRecordWrite.h"
#include "ui/CMessageBox.h"

#include <QApplication>
#include <QStandardItemModel>

void LeftWidget::on_AutoconfigIP_clicked()
{
    auto *dialog = findChild<ModifyIP *>();
    if (!dialog)
        dialog = new ModifyIP(this);   // kept, so the typed values stay for the next batch
    if (dialog->exec() != QDialog::Accepted)
        return;

    std::vector<BatchRow> rows;
    for (int row = 0; row < pModel->rowCount(); ++row) {
        const DEV_INFO *record = rowRecord(row);
        rows.push_back({isRowChecked(row), record != nullptr,
                        record ? ipv4FromBytes(record->NetCommon.HostIP) : 0});
    }
    const BatchPlan plan = planBatchAddresses(rows, dialog->beginAddress());
    if (plan.status == BatchPlan::TooFewDevices) {
        CMessageBox::warning(this, tr("Prompt"), tr("Need to choose more than two devices!"));
        return;
    }
    if (plan.status == BatchPlan::Shortage) {
        CMessageBox::warning(this, tr("Prompt"), tr("IP address shortage!"));
        return;
    }

    const QByteArray password = strAdminPassword.toLocal8Bit();
    for (const BatchAssignment &assignment : plan.assignments) {
        const DEV_INFO *record = rowRecord(assignment.row);
        const NET_COMMON_CONFIG net = batchNetRecord(record->NetCommon, assignment.address,
                                                     dialog->mask(), dialog->gateway(), password);
        if (!recordGatewayInSubnet(net))
            CMessageBox::information(this, tr("Prompt"), tr("Set Gateway Failed"));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const int result = writeNetRecordWithoutLogin(net);
        QApplication::restoreOverrideCursor();
        if (result == 0 || result == 1)
            deviceSdk().SdkLogout(record->lLoginID);
        else
            CMessageBox::information(this, tr("Prompt"),
                                     tr("Please check the user name password is correct!"));
    }
    on_SearchButton_clicked();
}
