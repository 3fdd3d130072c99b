/*
 * Runs the batch address assignment from the device panel. It first checks that the admin password
 * fits the network record, then asks for the start address, mask and gateway. It then plans the
 * batch, shows the plan for confirmation and hands it to writeBatchAddresses. The callback turns
 * each progress step into a cursor change or a message box.
 */
#include "network/gui/BatchAddressPanel.h"

#include "devices/DeviceRowCells.h"
#include "network/BatchAddressing.h"
#include "network/NetRecordWrite.h"
#include "network/gui/ModifyIP.h"
#include "widgets/CMessageBox.h"

#include <QApplication>
#include <QCoreApplication>

BatchAddressPanel::BatchAddressPanel(DeviceTable &rows, QWidget *panel)
    : rows(rows), panel(panel)
{
}

bool BatchAddressPanel::run(const QString &adminPassword)
{
    const QByteArray password = adminPassword.toLocal8Bit();
    // Checked before the dialog opens, so an unusable password is refused before the user types
    // any addresses.
    if (!passwordFitsNetRecord(password)) {
        CMessageBox::warning(panel, tr("Prompt"), QCoreApplication::translate("NetParamWidget", kPasswordTooLongText));
        return false;
    }
    if (!dialog)
        dialog = new ModifyIP(panel);
    if (dialog->exec() != QDialog::Accepted)
        return false;

    // Both refusals below come before anything is written, because the plan is complete before
    // writing starts.
    const BatchPlan plan = planBatchForRows(rows, dialog->beginAddress());
    if (plan.status == BatchPlan::TooFewDevices) {
        CMessageBox::warning(panel, tr("Prompt"), tr("Need to choose more than two devices!"));
        return false;
    }
    if (plan.status == BatchPlan::Shortage) {
        CMessageBox::warning(panel, tr("Prompt"), tr("IP address shortage!"));
        return false;
    }

    if (!confirmPlan(plan, dialog->mask(), dialog->gateway()))
        return false;

    writeBatchAddresses(rows, plan, dialog->mask(), dialog->gateway(), password,
                        [this](BatchStep step) {
                            switch (step) {
                            case BatchStep::GatewayOutsideSubnet:
                                CMessageBox::information(panel, tr("Prompt"), tr("Set Gateway Failed"));
                                break;
                            case BatchStep::Writing:
                                QApplication::setOverrideCursor(Qt::WaitCursor);
                                break;
                            case BatchStep::Written:
                                QApplication::restoreOverrideCursor();
                                break;
                            case BatchStep::WriteRefused:
                                QApplication::restoreOverrideCursor();
                                CMessageBox::information(panel, tr("Prompt"),
                                                         tr("Please check the user name password is correct!"));
                                break;
                            }
                        });
    // True even after a refused write or a gateway outside the subnet was reported; only the
    // refusals before writing return false.
    return true;
}

bool BatchAddressPanel::confirmPlan(const BatchPlan &plan, Ipv4Word mask, Ipv4Word gateway) const
{
    QStringList lines;
    for (const BatchAssignment &assignment : plan.assignments)
        lines << QStringLiteral("%1 -> %2").arg(rowDeviceName(rows, assignment.row), ipv4Text(assignment.address));
    const QString text = tr("Write these addresses to %1 devices (mask %2, gateway %3)?")
                             .arg(plan.assignments.size())
                             .arg(ipv4Text(mask), ipv4Text(gateway))
                       + QStringLiteral("\n\n") + boxListText(lines);
    // Only button index 0, Write, confirms.
    return CMessageBox::question(panel, tr("Prompt"), text, tr("Write"), tr("Cancel")) == 0;
}
