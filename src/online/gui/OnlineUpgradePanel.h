#pragma once
// The device panel's online upgrade: the ticked devices upgraded with the newest firmware the
// update server offers. The work (OnlineUpgradeJobs) is core; this part reads the server setting
// and shows the "Prompt" boxes.
#include "online/OnlineUpgradeJobs.h"

#include <QObject>

class DeviceTable;
class QWidget;

class OnlineUpgradePanel : public QObject {
    Q_OBJECT
public:
    // panel: the device panel, parent of the message boxes; installer: the upgrade from a file's
    // worker (one run at a time).
    OnlineUpgradePanel(DeviceTable &rows, QWidget *panel, FirmwareInstaller &installer);
    ~OnlineUpgradePanel() override;

    void start();
    // Ends the run (before the upgrade worker and the device SDK are shut down).
    void shutDown();

    OnlineUpgradeJobs &jobs() { return onlineJobs; }

private:
    void warn(const QString &text);

    DeviceTable &rows;
    QWidget *panel;
    OnlineUpgradeJobs onlineJobs;
};
