/*
 * Connects the upgrade widgets to the upgrade core. browse fills the path line, and upgrade hands
 * the path and the ticked rows to the driver, turning each refusal into a warning box. confirmQuit
 * and shutDown deal with upgrades still running when the program ends. The worker reports changes
 * through a handler that posts a reap back to this object's thread.
 */
#include "upgrade/gui/UpgradePanel.h"

#include "devices/DeviceRowCells.h"
#include "devices/DeviceTable.h"
#include "upgrade/UpgradeMessages.h"
#include "upgrade/gui/UpgradeProgressDelegate.h"
#include "widgets/CMessageBox.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTableView>
#include <QWidget>

namespace {

const char kBrowseStartFolder[] = "/home";

}   // namespace

UpgradePanel::UpgradePanel(DeviceTable &rows, QWidget *panel, QLineEdit *fileLine, QTableView *table)
    : rows(rows), panel(panel), fileLine(fileLine), worker(rows), jobs(worker)
{
    // The delegate gets the table as its parent, which then deletes it.
    table->setItemDelegateForColumn(COL_STATUS, new UpgradeProgressDelegate(table));
    // Threads of ended upgrades are joined on the user-interface thread, soon after they end.
    worker.setChangeHandler([this] {
        // The handler may run on an upgrade thread; the queued call makes reapFinished run on the
        // thread this panel lives in.
        QMetaObject::invokeMethod(
            this, [this] { worker.reapFinished(); }, Qt::QueuedConnection);
    });
}

UpgradePanel::~UpgradePanel()
{
    shutDown();
}

void UpgradePanel::browse()
{
    const QString chosen = QFileDialog::getOpenFileName(panel, upgradeText(kChooseFileCaption),
                                                        QString::fromLatin1(kBrowseStartFolder),
                                                        upgradeText(kUpgradeFileFilter));
    if (!chosen.isEmpty())
        fileLine->setText(chosen);
}

void UpgradePanel::warn(const QString &text)
{
    CMessageBox::warning(panel->window(), upgradeText(kPromptTitle), text, upgradeText(kOkButton));
}

void UpgradePanel::upgrade()
{
    const QString programPath = fileLine->text();
    switch (jobs.start(programPath, rows.checkedRows())) {
    case FileUpgradeDriver::Start::Started:
        break;
    case FileUpgradeDriver::Start::NoProgram:
        warn(upgradeText(kSelectProgramText));
        break;
    case FileUpgradeDriver::Start::NoDevice:
        warn(upgradeText(kSelectDeviceText));
        break;
    case FileUpgradeDriver::Start::ProgramUnreadable:
        // Problems with the program file put the path after the message.
        warn(QStringLiteral("%1 %2").arg(upgradeText(kProgramUnreadableText), programPath));
        break;
    case FileUpgradeDriver::Start::ProgramEmpty:
        warn(QStringLiteral("%1 %2").arg(upgradeText(kProgramEmptyText), programPath));
        break;
    case FileUpgradeDriver::Start::ProgramTooLarge:
        warn(QStringLiteral("%1 %2").arg(upgradeText(kProgramTooLargeText), programPath));
        break;
    case FileUpgradeDriver::Start::PictureNotLogo:
        warn(QStringLiteral("%1 %2").arg(upgradeText(kPictureNotLogoText), programPath));
        break;
    case FileUpgradeDriver::Start::Busy:
        warn(upgradeText(kUpgradeBusyText));
        break;
    }
}

bool UpgradePanel::confirmQuit()
{
    // Reaps first, so upgrades that have ended but are not yet joined do not count as busy.
    worker.reapFinished();
    if (!worker.busy())
        return true;
    // Only an answer of 0 lets the program quit; Yes is the first button passed.
    return CMessageBox::question(panel->window(), upgradeText(kPromptTitle),
                                 upgradeText(kQuitWhileUpgradingText), upgradeText(kYesButton),
                                 upgradeText(kNoButton))
        == 0;
}

void UpgradePanel::shutDown()
{
    // The driver stops before the worker ends its threads, and the handler is cleared last, so
    // ended threads post no further reap to this panel; the destructor calls this as well.
    jobs.stop();
    worker.stopAll();
    worker.setChangeHandler({});
}
