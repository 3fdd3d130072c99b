#include "maintenance/gui/MaintenancePanel.h"

#include "widgets/CMessageBox.h"

#include <QDesktopServices>
#include <QWidget>

MaintenancePanel::MaintenancePanel(DeviceTable &rows, QWidget *panel)
    : panel(panel), maintenance(rows)
{
}

void MaintenancePanel::reboot()
{
    maintenance.rebootCheckedDevices([this](DeviceMaintenance::RebootOutcome outcome) {
        switch (outcome) {
        case DeviceMaintenance::RebootOutcome::NotLoggedIn:
            CMessageBox::critical(panel->window(), tr("Prompt"), tr("No Login"), tr("OK"));
            break;
        case DeviceMaintenance::RebootOutcome::Rebooted:
            CMessageBox::information(panel->window(), tr("Prompt"), tr("Reboot Success"), tr("OK"));
            break;
        case DeviceMaintenance::RebootOutcome::Failed:
            CMessageBox::critical(panel->window(), tr("Prompt"), tr("Reboot Failed"), tr("OK"));
            break;
        }
    });
}

void MaintenancePanel::reset()
{
    maintenance.resetCheckedDevices();
}

void MaintenancePanel::openWebPages()
{
    for (const QUrl &url : maintenance.webPageUrls())
        QDesktopServices::openUrl(url);
}
