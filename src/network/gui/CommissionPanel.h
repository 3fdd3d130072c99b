#pragma once
// The device panel's address plans: "Address Plan" (the ticked devices from a first address) and
// "Import Plan" (a CSV plan file), both shown in CommissionDialog before anything is written.
#include "network/gui/CommissionDialog.h"

#include <QObject>

class DeviceTable;
class QWidget;

class CommissionPanel : public QObject {
    Q_OBJECT
public:
    // panel: the device panel, parent of the dialogs and message boxes.
    CommissionPanel(DeviceTable &rows, QWidget *panel);

    // True when a plan was written (the caller searches again to show the new addresses).
    bool planTicked(const QString &adminPassword);
    bool importPlan(const QString &adminPassword);
    bool importPlanFile(const QString &path, const QString &adminPassword);

    // The probe, the write and the search the dialogs use; tests replace them.
    CommissionServices services;
    // Runs each dialog (exec by default); tests drive it instead.
    std::function<void(CommissionDialog &)> runDialog;

private:
    QList<FoundDevice> listedDevices(QList<int> *ticked) const;
    // False, after a box saying so, for a password the write without log-in cannot carry.
    bool passwordFits(const QString &adminPassword) const;
    bool run(CommissionDialog &dialog);

    DeviceTable &rows;
    QWidget *panel;
};
