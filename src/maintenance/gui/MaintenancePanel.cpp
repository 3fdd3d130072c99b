#include "maintenance/gui/MaintenancePanel.h"

#include "devices/DeviceKind.h"
#include "widgets/CMessageBox.h"

#include <QDesktopServices>

#include <algorithm>
#include <QWidget>

MaintenancePanel::MaintenancePanel(DeviceTable &rows, QWidget *panel)
    : rows(rows), panel(panel), maintenance(rows)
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
    OnvifFactoryDefault onvifMode = OnvifFactoryDefault::Soft;
    if (askOnvifResetMode(&onvifMode))
        maintenance.resetCheckedDevices(onvifMode);
}

bool MaintenancePanel::askOnvifResetMode(OnvifFactoryDefault *mode)
{
    const QList<int> ticked = rows.checkedRows();
    if (std::none_of(ticked.begin(), ticked.end(), [this](int row) { return onvifRowOf(rows, row) != nullptr; }))
        return true;
    const int choice = CMessageBox::question(
        panel->window(), tr("Prompt"),
        tr("How far should the ticked ONVIF devices be reset? Soft keeps their network settings; "
           "Hard resets those too, so a device may come back at another address."),
        tr("Soft"), tr("Hard"), tr("Cancel"));
    if (choice != 0 && choice != 1)
        return false;
    *mode = choice == 0 ? OnvifFactoryDefault::Soft : OnvifFactoryDefault::Hard;
    return true;
}

void MaintenancePanel::openWebPages()
{
    for (const QUrl &url : maintenance.webPageUrls())
        QDesktopServices::openUrl(url);
}
