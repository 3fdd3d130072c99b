/*
 * Turns the device table into the FoundDevice list that both plan dialogs take and runs
 * CommissionDialog for the ticked devices or for a CSV plan. Each entry point first checks that
 * the admin password fits the write without log-in. It then runs the dialog through runDialog if
 * set, otherwise exec, and returns whether the plan was written. The constructor fills services
 * with an ICMP probe, the network-record write without log-in and a LAN search for the verify
 * column. services and runDialog are public and can be replaced before a plan is run.
 */
#include "network/gui/CommissionPanel.h"

#include "app/AppConfig.h"
#include "devices/DeviceTable.h"
#include "devices/search/CSearchDeviceThread.h"
#include "network/NetRecordWrite.h"
#include "widgets/CMessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>

namespace {
// Milliseconds each probe waits for an answer.
constexpr int kProbeTimeoutMs = 500;
// Milliseconds the verify search runs after a write.
constexpr int kVerifySearchMs = 3000;
}

CommissionPanel::CommissionPanel(DeviceTable &rows, QWidget *panel) : rows(rows), panel(panel)
{
    services.probe = icmpAddressProbe(kProbeTimeoutMs);
    services.write = writeNetRecordWithoutLogin;
    // A new LAN search each time the dialog verifies.
    services.search = [] { return foundDevicesOf(searchLan(kVerifySearchMs)); };
}

QList<FoundDevice> CommissionPanel::listedDevices(QList<int> *ticked) const
{
    const QList<int> checked = rows.checkedRows();
    QList<FoundDevice> listed;
    for (int row = 0; row < rows.rowCount(); ++row) {
        DEV_INFO record{};
        // Rows whose record cannot be copied are left out, so listed indexes can differ from table
        // rows. With rows 0 and 2 ticked and row 1 skipped, ticked becomes [0, 1].
        if (!rows.copyRowRecord(row, &record))
            continue;
        // An ONVIF row goes through its session (its MAC once logged in).
        const std::shared_ptr<OnvifRow> onvif = rows.records().onvif(row);
        const FoundDevice device = onvif ? foundDeviceOf(onvif) : foundDeviceOf(record);
        // A device is written by its MAC: one without is only an address to keep clear of.
        if (ticked && checked.contains(row) && !device.mac.isEmpty())
            ticked->append(int(listed.size()));
        listed.append(device);
    }
    return listed;
}

bool CommissionPanel::run(CommissionDialog &dialog)
{
    if (runDialog)
        runDialog(dialog);
    else
        dialog.exec();
    // True even when the dialog is closed after the write.
    return dialog.applied();
}

bool CommissionPanel::passwordFits(const QString &adminPassword) const
{
    // Checked on the local 8-bit bytes, the same bytes the dialog receives as its password.
    if (passwordFitsNetRecord(adminPassword.toLocal8Bit()))
        return true;
    CMessageBox::warning(panel, tr("Prompt"), QCoreApplication::translate("NetParamWidget", kPasswordTooLongText));
    return false;
}

bool CommissionPanel::planTicked(const QString &adminPassword)
{
    if (!passwordFits(adminPassword))
        return false;
    QList<int> ticked;
    QList<FoundDevice> listed = listedDevices(&ticked);
    // Ticked rows without a MAC do not count, so ticking only such rows also ends here.
    if (ticked.isEmpty()) {
        CMessageBox::warning(panel, tr("Prompt"), tr("Tick the devices to plan addresses for."));
        return false;
    }
    // Only the ticked devices are planned; the other listed devices remain as addresses to keep
    // clear of.
    CommissionDialog dialog(std::move(listed), ticked, services, adminPassword.toLocal8Bit(), panel);
    return run(dialog);
}

bool CommissionPanel::importPlan(const QString &adminPassword)
{
    if (!passwordFits(adminPassword))
        return false;
    const QString path = QFileDialog::getOpenFileName(panel, tr("Import Plan"), QString(), tr("CSV (*.csv)"));
    if (path.isEmpty())
        return false;
    return importPlanFile(path, adminPassword);
}

bool CommissionPanel::importPlanFile(const QString &path, const QString &adminPassword)
{
    if (!passwordFits(adminPassword))
        return false;
    const AddressPlanFile file = readAddressPlanFile(path);
    if (!file.usable()) {
        QStringList lines;
        // At most 20 problems are listed: 25 give 20 lines and "... and 5 more".
        for (const PlanProblem &problem : file.problems.mid(0, 20))
            lines << planProblemLine(problem);
        if (file.problems.size() > 20)
            lines << tr("... and %1 more").arg(file.problems.size() - 20);
        // An unusable file with no problems lists no device.
        if (lines.isEmpty())
            lines << tr("The file lists no device.");
        CMessageBox::warning(panel, tr("Prompt"),
                             tr("%1 cannot be used; nothing is written.").arg(QDir::toNativeSeparators(path))
                                 + QLatin1Char('\n') + lines.join(QLatin1Char('\n')));
        return false;
    }
    // No ticked list: the file names the devices to plan.
    CommissionDialog dialog(listedDevices(nullptr), file, services, adminPassword.toLocal8Bit(), panel);
    return run(dialog);
}
