/*
 * Starts an online upgrade run from the device panel. start reads the server setting anew on each
 * call and warns in a message box when it is missing or malformed. It then hands the address, the
 * ticked rows and the programs folder to OnlineUpgradeJobs and turns each refusal into a warning.
 * shutDown, also run by the destructor, stops the jobs.
 */
#include "online/gui/OnlineUpgradePanel.h"

#include "devices/DeviceTable.h"
#include "online/OnlineMessages.h"
#include "widgets/CMessageBox.h"

#include <QDir>
#include <QWidget>

OnlineUpgradePanel::OnlineUpgradePanel(DeviceTable &rows, QWidget *panel, FirmwareInstaller &installer)
    : rows(rows), panel(panel), onlineJobs(rows, installer)
{
}

OnlineUpgradePanel::~OnlineUpgradePanel()
{
    shutDown();
}

void OnlineUpgradePanel::warn(const QString &text)
{
    CMessageBox::warning(panel->window(), onlineText(kOnlinePromptTitle), text, onlineText(kOnlineOkButton));
}

void OnlineUpgradePanel::start()
{
    const UpdateServerSetting server = updateServerSetting();
    if (server.state == UpdateServerSetting::NotConfigured) {
        warn(onlineText(kNoUpdateServerText));
        return;
    }
    if (server.state == UpdateServerSetting::Malformed) {
        warn(QStringLiteral("%1 %2").arg(onlineText(kBadUpdateServerText), server.value));
        return;
    }
    const QString folder = onlineProgramsFolder();
    switch (onlineJobs.start(server.address, rows.checkedRows(), folder)) {
    case OnlineUpgradeJobs::Start::Started:
        break;
    case OnlineUpgradeJobs::Start::Busy:
        warn(onlineText(kOnlineBusyText));
        break;
    case OnlineUpgradeJobs::Start::FolderFailed:
        // The folder is shown with native separators when the jobs could not prepare it.
        warn(QStringLiteral("%1 %2").arg(onlineText(kProgramsFolderFailedText), QDir::toNativeSeparators(folder)));
        break;
    case OnlineUpgradeJobs::Start::NoDevice:
        warn(onlineText(kNoDeviceSelectedText));
        break;
    }
}

void OnlineUpgradePanel::shutDown()
{
    onlineJobs.stop();
}
