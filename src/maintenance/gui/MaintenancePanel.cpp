/*
 * Drives the device panel's Reboot, ResetConfig and Web buttons through DeviceMaintenance and puts
 * message boxes around them. Reboot and reset read the ticked rows, do nothing when none is
 * ticked, and ask through confirm first. Reboot then writes each outcome into its row's status
 * cell and gathers all outcomes into one box. Reset first asks how far ONVIF devices go, then
 * hands over.
 */
#include "maintenance/gui/MaintenancePanel.h"

#include "devices/DeviceKind.h"
#include "devices/DeviceRowCells.h"
#include "widgets/CMessageBox.h"

#include <QDesktopServices>

#include <algorithm>
#include <QWidget>

MaintenancePanel::MaintenancePanel(DeviceTable &rows, QWidget *panel)
    : rows(rows), panel(panel), maintenance(rows)
{
}

bool MaintenancePanel::confirm(const QString &question, const QString &action,
                               const QList<int> &ticked) const
{
    QStringList names;
    for (int row : ticked)
        names << rowDeviceName(rows, row);
    // Index 0 is the action button, so Cancel, or any answer other than the action, gives false.
    return CMessageBox::question(panel->window(), tr("Prompt"),
                                 question + QStringLiteral("\n\n") + boxListText(names), action,
                                 tr("Cancel"))
        == 0;
}

void MaintenancePanel::reboot()
{
    const QList<int> ticked = rows.checkedRows();
    if (ticked.isEmpty()
        || !confirm(tr("Reboot %1 devices?").arg(ticked.size()), tr("Reboot"), ticked))
        return;
    QStringList outcomes;
    bool allRebooted = true;
    // Called once for each device the maintenance reports on. The status cell and the summary line
    // are written in the same call, so they agree.
    maintenance.rebootCheckedDevices([&](int row, DeviceMaintenance::RebootOutcome outcome) {
        QString text;
        switch (outcome) {
        case DeviceMaintenance::RebootOutcome::NotLoggedIn:
            text = tr("No Login");
            break;
        case DeviceMaintenance::RebootOutcome::Rebooted:
            text = tr("Reboot Success");
            break;
        case DeviceMaintenance::RebootOutcome::Failed:
            text = tr("Reboot Failed");
            break;
        }
        // A single outcome other than Rebooted turns the summary into a critical box.
        allRebooted = allRebooted && outcome == DeviceMaintenance::RebootOutcome::Rebooted;
        rows.setRowText(row, COL_STATUS, text);
        outcomes << QStringLiteral("%1: %2").arg(rowDeviceName(rows, row), text);
    });
    // No outcome was reported, so no box is shown.
    if (outcomes.isEmpty())
        return;
    const QString summary = boxListText(outcomes);
    if (allRebooted)
        CMessageBox::information(panel->window(), tr("Prompt"), summary, tr("OK"));
    else
        CMessageBox::critical(panel->window(), tr("Prompt"), summary, tr("OK"));
}

void MaintenancePanel::reset()
{
    const QList<int> ticked = rows.checkedRows();
    if (ticked.isEmpty()
        || !confirm(tr("Reset %1 devices to factory settings?").arg(ticked.size()), tr("Reset"), ticked))
        return;
    // Stays Soft when no ticked row is an ONVIF device, because askOnvifResetMode then returns
    // true without setting it.
    OnvifFactoryDefault onvifMode = OnvifFactoryDefault::Soft;
    if (askOnvifResetMode(&onvifMode))
        maintenance.resetCheckedDevices(onvifMode);
}

bool MaintenancePanel::askOnvifResetMode(OnvifFactoryDefault *mode)
{
    const QList<int> ticked = rows.checkedRows();
    // The ticked rows are read again here. If none of them is an ONVIF device, there is nothing to
    // ask.
    if (std::none_of(ticked.begin(), ticked.end(), [this](int row) { return onvifRowOf(rows, row) != nullptr; }))
        return true;
    const int choice = CMessageBox::question(
        panel->window(), tr("Prompt"),
        tr("How far should the ticked ONVIF devices be reset? Soft keeps their network settings; "
           "Hard resets those too, so a device may come back at another address."),
        tr("Soft"), tr("Hard"), tr("Cancel"));
    // Any answer but Soft or Hard, Cancel included, means no reset at all.
    if (choice != 0 && choice != 1)
        return false;
    *mode = choice == 0 ? OnvifFactoryDefault::Soft : OnvifFactoryDefault::Hard;
    return true;
}

void MaintenancePanel::openWebPages()
{
    QStringList unopened;
    // Every URL is tried even after one fails; the failures are gathered for a single box.
    for (const QUrl &url : maintenance.webPageUrls()) {
        if (!QDesktopServices::openUrl(url))
            unopened << url.toString();
    }
    // Without a browser the desktop opens nothing and says nothing: the box does.
    if (!unopened.isEmpty())
        CMessageBox::warning(panel->window(), tr("Prompt"),
                             tr("No web browser could be opened for:") + QLatin1Char('\n')
                                 + boxListText(unopened),
                             tr("OK"));
}
