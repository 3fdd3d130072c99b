/*
 * Reboots, resets and collects web addresses for the ticked rows. Each pass works on a copy of the
 * row's record from copyRowRecord and writes it back with storeRecord where the session changed.
 * Resets run off the owner's thread: rows of ours on CResetConfigThread workers, whose stop comes
 * back queued to resetFinished, and ONVIF rows on plain QThreads that post their status back
 * themselves. Every run is a child QThread and counts as a job of the record list from start to
 * end.
 */
#include "maintenance/DeviceMaintenance.h"

#include "devices/DeviceKind.h"
#include "devices/DeviceRowCells.h"
#include "devices/session/LoginLogout.h"
#include "devices/session/LoginMessages.h"
#include "maintenance/CResetConfigThread.h"
#include "maintenance/DeviceOperations.h"

#include <QHostAddress>
#include <QThread>

DeviceMaintenance::DeviceMaintenance(DeviceTable &rows, QObject *parent)
    : QObject(parent), rows(rows), firstRun(new CResetConfigThread(this))
{
    firstRun->setTimeout(RESET_TIMEOUT_MS);
    // The run emits stop on its own thread, so this connection is queued and resetFinished runs on
    // the owner's thread.
    connect(firstRun, &CResetConfigThread::stop, this, &DeviceMaintenance::resetFinished);
}

DeviceMaintenance::~DeviceMaintenance()
{
    // A QThread destroyed while still running aborts the program, so the runs are waited for
    // before QObject deletes its children.
    waitForResetRuns();
}

void DeviceMaintenance::rebootCheckedDevices(const std::function<void(int row, RebootOutcome)> &report)
{
    for (int row : rows.checkedRows()) {
        DEV_INFO record{};
        // Rows without a record are skipped and get no report.
        if (!rows.copyRowRecord(row, &record))
            continue;
        if (const std::shared_ptr<OnvifRow> onvif = onvifRowOf(rows, row)) {
            if (!onvif->loggedIn())
                report(row, RebootOutcome::NotLoggedIn);
            else
                report(row, rebootOnvifDevice(*onvif) > 0 ? RebootOutcome::Rebooted : RebootOutcome::Failed);
            continue;
        }
        if (record.lLoginID < 1) {
            report(row, RebootOutcome::NotLoggedIn);
            continue;
        }
        // Only a successful reboot is stored back, carrying the logged-out session; a failure
        // leaves the table's record as it was.
        if (rebootDevice(record)) {
            rows.storeRecord(record);
            report(row, RebootOutcome::Rebooted);
        } else {
            report(row, RebootOutcome::Failed);
        }
    }
}

void DeviceMaintenance::resetCheckedDevices(OnvifFactoryDefault onvifMode)
{
    for (int row : rows.checkedRows()) {
        DEV_INFO record{};
        if (!rows.copyRowRecord(row, &record))
            continue;
        if (const std::shared_ptr<OnvifRow> onvif = onvifRowOf(rows, row)) {
            if (!onvif->loggedIn()) {
                if (onvif->loginWithKeptCredentials() <= 0) {
                    rows.setRowText(row, COL_STATUS, onvifResultText(onvif->state().lastError));
                    return;   // as for a device of ours that cannot be logged in
                }
                storeOnvifRecord(rows, row, *onvif);
                rows.setRowText(row, COL_STATUS, tr("Login Success"));
            }
            startOnvifResetRun(row, onvif, onvifMode);
            continue;
        }
        if (record.lLoginID < 1) {
            int error = 0;
            const bool loggedIn = loginDevice(record, &error);
            // Stored even on failure, so the table keeps whatever the log-in attempt left in the
            // record.
            rows.storeRecord(record);
            if (!loggedIn) {
                rows.setRowText(row, COL_STATUS, loginErrorText(error));
                return;   // the pass ends at the first device that cannot be logged in
            }
            rows.setRowText(row, COL_STATUS, tr("Login Success"));
        }
        startResetRun(record);
    }
}

void DeviceMaintenance::startResetRun(const DEV_INFO &record)
{
    CResetConfigThread *run = firstRun;
    // firstRun is never deleted by this path; extra runs delete themselves when they finish.
    if (run->isRunning()) {
        run = new CResetConfigThread(this);
        run->setTimeout(RESET_TIMEOUT_MS);
        connect(run, &CResetConfigThread::stop, this, &DeviceMaintenance::resetFinished);
        connect(run, &QThread::finished, run, &QObject::deleteLater);
    }
    run->setDevInfo(record);
    // The job begins here and ends in resetFinished, on the owner's thread.
    rows.records().beginJob();
    run->start();
}

void DeviceMaintenance::startOnvifResetRun(int row, const std::shared_ptr<OnvifRow> &device,
                                           OnvifFactoryDefault mode)
{
    rows.records().beginJob();
    // The shared_ptr capture keeps the device alive for the run. The failure text is built in the
    // worker, and the cell is changed only from the queued lambda on this object's thread.
    QThread *run = QThread::create([this, row, device, mode] {
        const int result = resetOnvifDevice(*device, mode);
        const QString failure = result > 0 ? QString() : onvifResultText(device->state().lastError);
        rows.records().endJob();
        QMetaObject::invokeMethod(
            this, [this, row, result, failure] {
                rows.setRowText(row, COL_STATUS, result > 0 ? tr("Reset Config Success") : tr("Reset config unsuccessful") + QStringLiteral(": ") + failure);
            },
            Qt::QueuedConnection);
    });
    // Parenting makes waitForResetRuns find this run.
    run->setParent(this);
    connect(run, &QThread::finished, run, &QObject::deleteLater);
    run->start();
}

void DeviceMaintenance::resetFinished(int result, int row)
{
    rows.records().endJob();
    if (!factoryResetSucceeded(result)) {
        rows.setRowText(row, COL_STATUS, tr("Reset config unsuccessful"));
        return;
    }
    rows.setRowText(row, COL_STATUS, tr("Reset Config Success"));
    DEV_INFO record{};
    // Re-reads the row's current record rather than the run's copy, and logs it out only when it
    // still holds a session.
    if (rows.copyRowRecord(row, &record) && record.lLoginID > 0) {
        logoutDevice(record);
        rows.storeRecord(record);
    }
}

void DeviceMaintenance::waitForResetRuns()
{
    for (QThread *run : findChildren<QThread *>())
        run->wait();
}

QList<QUrl> DeviceMaintenance::webPageUrls() const
{
    QList<QUrl> urls;
    for (int row : rows.checkedRows()) {
        DEV_INFO record{};
        if (!rows.copyRowRecord(row, &record))
            continue;
        const QString address = QString::fromLatin1(fieldText(record.szIP));
        const QHostAddress parsed(address);
        if (parsed.protocol() != QAbstractSocket::IPv4Protocol || parsed.toString() != address)
            continue;
        urls << QUrl(QStringLiteral("http://%1:%2").arg(address).arg(record.NetCommon.HttpPort));
    }
    return urls;
}
