#pragma once
// The device panel's firmware upgrade from a file: Browse chooses the file, Upgrade upgrades the
// ticked devices. The work (FileUpgradeDriver, UpgradeWorker) is core; this part asks for the file,
// shows the "Prompt" boxes, draws the progress bars of the status column and asks before the
// program quits in the middle of an upgrade.
#include "upgrade/FileUpgradeDriver.h"
#include "upgrade/UpgradeWorker.h"

#include <QObject>

class DeviceTable;
class QLineEdit;
class QTableView;
class QWidget;

class UpgradePanel : public QObject {
    Q_OBJECT
public:
    // panel: the device panel, parent of the dialogs; fileLine: the program path; table: the
    // device table, whose status column gets the progress bars.
    UpgradePanel(DeviceTable &rows, QWidget *panel, QLineEdit *fileLine, QTableView *table);
    ~UpgradePanel() override;

    void browse();
    void upgrade();

    // True when the program may quit now: nothing is being upgraded, or the user says so.
    bool confirmQuit();
    // Ends every upgrade (before the device SDK is shut down).
    void shutDown();

    // The worker the online upgrade shares (one run at a time).
    UpgradeWorker &upgradeWorker() { return worker; }

private:
    void warn(const QString &text);

    DeviceTable &rows;
    QWidget *panel;
    QLineEdit *fileLine;
    UpgradeWorker worker;
    FileUpgradeDriver jobs;
};
