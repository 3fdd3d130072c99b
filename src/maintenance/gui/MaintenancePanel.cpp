// The device panel's maintenance buttons: Reboot, ResetConfig and Web, acting on ticked rows.
#include "devices/DeviceRows.h"
#include "devices/gui/LeftWidget.h"
#include "maintenance/CResetConfigThread.h"
#include "maintenance/DeviceOperations.h"
#include "maintenance/LoginErrors.h"
#include "ui/CMessageBox.h"

#include <QDesktopServices>
#include <QHostAddress>
#include <QUrl>

void LeftWidget::on_RebootButton_clicked()
{
    for (int row : checkedRows()) {
        DEV_INFO record{};
        if (!copyRowRecord(row, &record))
            continue;
        if (record.lLoginID < 1) {
            CMessageBox::critical(window(), tr("Prompt"), tr("No Login"), tr("OK"));
            continue;
        }
        if (rebootDevice(record)) {
            storeRecord(record);
            CMessageBox::information(window(), tr("Prompt"), tr("Reboot Success"), tr("OK"));
        } else {
            CMessageBox::critical(window(), tr("Prompt"), tr("Reboot Failed"), tr("OK"));
        }
    }
}

void LeftWidget::on_ResetButton_clicked()
{
    for (int row : checkedRows()) {
        DEV_INFO record{};
        if (!copyRowRecord(row, &record))
            continue;
        if (record.lLoginID < 1) {
            int error = 0;
            const bool loggedIn = loginDevice(record, &error);
            storeRecord(record);
            if (!loggedIn) {
                setCell(row, COL_STATUS, loginErrorText(error));
                return;   // the pass ends at the first device that cannot be logged in
            }
            setCell(row, COL_STATUS, tr("Login Success"));
        }
        startResetRun(record);
    }
}

// Every device gets its own run on its own copy of the record. The panel's first worker serves
// when it is free; further runs get workers of their own that go away when done.
void LeftWidget::startResetRun(const DEV_INFO &record)
{
    CResetConfigThread *run = pResetThread;
    if (run->isRunning()) {
        run = new CResetConfigThread(this);
        run->setTimeout(RESET_TIMEOUT_MS);
        connect(run, &CResetConfigThread::stop, this, &LeftWidget::stopResetConfig);
        connect(run, &QThread::finished, run, &QObject::deleteLater);
    }
    run->setDevInfo(record);
    devices.beginJob();
    run->start();
}

void LeftWidget::stopResetConfig(int ret, int nIndex)
{
    devices.endJob();
    if (!factoryResetSucceeded(ret)) {
        setCell(nIndex, COL_STATUS, tr("Reset config unsuccessful"));
        return;
    }
    setCell(nIndex, COL_STATUS, tr("Reset Config Success"));
    DEV_INFO record{};
    if (copyRowRecord(nIndex, &record) && record.lLoginID > 0) {
        logoutDevice(record);
        storeRecord(record);
    }
}

void LeftWidget::on_WebButton_clicked()
{
    for (int row : checkedRows()) {
        DEV_INFO record{};
        if (!copyRowRecord(row, &record))
            continue;
        // Only a plain address goes into the URL: other text could change where it leads.
        const QString address = QString::fromLatin1(fieldText(record.szIP));
        const QHostAddress parsed(address);
        if (parsed.protocol() != QAbstractSocket::IPv4Protocol || parsed.toString() != address)
            continue;
        QDesktopServices::openUrl(
            QUrl(QStringLiteral("http://%1:%2").arg(address).arg(record.NetCommon.HttpPort)));
    }
}
