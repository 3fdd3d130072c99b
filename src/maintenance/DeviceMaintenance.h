#pragma once
// Reboot, factory reset and web pages of the ticked devices of the device table. The device
// panel's Reboot, ResetConfig and Web buttons call these through MaintenancePanel, which shows
// the message boxes.
#include "devices/DeviceTable.h"
#include "devices/OnvifRow.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>

class CResetConfigThread;

class DeviceMaintenance : public QObject {
    Q_OBJECT
public:
    enum class RebootOutcome { NotLoggedIn,
                               Rebooted,
                               Failed };

    explicit DeviceMaintenance(DeviceTable &rows, QObject *parent = nullptr);
    ~DeviceMaintenance() override;   // waits for the reset runs

    // Reboots every ticked device in row order; a device that is not logged in is not tried.
    // report is called for each device (its row) before the next one is rebooted. A rebooted
    // device is logged out.
    void rebootCheckedDevices(const std::function<void(int row, RebootOutcome)> &report);

    // Logs in every ticked device that is not logged in and starts a reset run for each, every
    // run on its own copy of the record. The pass ends at the first device that cannot be logged
    // in (its status column says why). ONVIF devices (logged in when ticked) are reset Soft
    // (the network kept) or Hard, as onvifMode says.
    void resetCheckedDevices(OnvifFactoryDefault onvifMode = OnvifFactoryDefault::Soft);
    // A reset run for row ended with result: the status column says how; a reset device is
    // logged out.
    void resetFinished(int result, int row);
    // Waits for every reset run (ours and ONVIF's).
    void waitForResetRuns();

    // "http://address:port" of every ticked device, in row order; devices whose address is not
    // a plain IPv4 address are left out (other text could change where the address leads).
    QList<QUrl> webPageUrls() const;

private:
    void startResetRun(const DEV_INFO &record);
    void startOnvifResetRun(int row, const std::shared_ptr<OnvifRow> &device, OnvifFactoryDefault mode);

    DeviceTable &rows;
    CResetConfigThread *firstRun;   // serves when free; further runs get workers of their own
};
