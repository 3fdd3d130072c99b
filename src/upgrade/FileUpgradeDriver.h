#pragma once
// The upgrade from a program file: one driver thread per start walks the chosen rows in row
// order and runs the upgrade worker for each, one after the other. The worker returns once a
// device has accepted the file, so the devices upgrade side by side. Used by the device panel's
// Upgrade button and by quillmark-cli upgrade.
#include "upgrade/UpgradeWorker.h"

#include <QList>
#include <QString>

#include <atomic>
#include <thread>

class FileUpgradeDriver {
public:
    enum class Start {
        Started,
        NoProgram,           // the path is empty
        ProgramUnreadable,   // the path names no readable file
        ProgramEmpty,        // the file holds no byte
        ProgramTooLarge,     // the file is larger than a device is sent (kMaxUpgradeFileBytes)
        PictureNotLogo,      // a picture whose name is no logo picture's (a PNG, a .jpeg): never sent
        NoDevice,            // no row chosen
        Busy,                // an upgrade (this one's or an online upgrade's) is still under way
    };

    explicit FileUpgradeDriver(UpgradeWorker &worker) : m_worker(worker) {}
    ~FileUpgradeDriver();   // stop()

    // Upgrades rows (in the order given) with the program file; returns at once.
    Start start(const QString &programPath, const QList<int> &rows);
    // Waits until the driver has started its last device.
    void waitForDriver();
    // No further device is started; waits for the driver.
    void stop();

private:
    UpgradeWorker &m_worker;
    std::thread m_driver;
    std::atomic<bool> m_cancelled{false};
};
