#pragma once
// The firmware installer as the online upgrade sees it: one run at a time, in which devices are
// given a program file one after the other. The upgrade from a file's worker (UpgradeWorker)
// implements it; the device panel and quillmark-cli hand that worker to the online upgrade, which
// so needs nothing of the upgrade feature but these calls.
#include <QString>

class FirmwareInstaller {
public:
    virtual ~FirmwareInstaller() = default;

    // True when the caller now owns the run: no other run owns it and no device's upgrade is
    // still under way. The owner calls endRun() when it has started its last device.
    virtual bool tryBeginRun() = 0;
    virtual void endRun() = 0;
    // True once the installer is being stopped: a run should start no further device.
    virtual bool stopping() const = 0;
    // Upgrades row's device with the program file, on the run owner's thread; returns once the
    // device has accepted the file (or the row has failed). Calls never overlap.
    virtual void upgradeDevice(int row, const QString &programPath) = 0;
};
