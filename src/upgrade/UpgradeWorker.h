#pragma once
// The per-device upgrade worker and the state of every row's upgrade, shared by the upgrade from
// a file (FileUpgradeDriver: the device panel's Upgrade button, quillmark-cli upgrade) and the online
// upgrade.
//
// One run at a time. A run (the local driver, or an online upgrade's install pass) owns the
// worker between tryBeginRun() and endRun() and calls upgradeDevice() for its devices one after
// the other; tryBeginRun() refuses while another run owns it or while any row's upgrade has not
// ended, so two runs never upgrade the same devices at once. While a run or a row's upgrade is
// under way the device list counts a job (DeviceRecordList::beginJob), so no search replaces the
// records.
//
// Status texts go to the row's status column through DeviceTable::setRowStatus.
#include "devices/DeviceTable.h"
#include "devices/FirmwareInstaller.h"
#include "upgrade/RowUpgradeTracker.h"
#include "upgrade/UpgradeStatusChannel.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class OnvifRow;

struct UpgradeSettings {
    QString applicationFolder;   // its "Patch" folder
    QString workFolder;          // the logo working folders; empty: applicationFolder
    StatusChannelSettings statusChannel;

    // The application folder, the program's data folder for the logo work (never the
    // installed programs' folder); the status channel's port from UpgradeStatusPort of section
    // "Device" (QUILLMARK_UPGRADESTATUSPORT overrides it), 34560 when not set.
    static UpgradeSettings fromConfig();
};

class UpgradeWorker : public FirmwareInstaller {
public:
    explicit UpgradeWorker(DeviceTable &rows, UpgradeSettings settings = UpgradeSettings::fromConfig());
    ~UpgradeWorker() override;   // stopAll()

    // ---- runs ----
    // True when the caller now owns the run: no other run owns it and every row's upgrade has
    // ended. The owner calls endRun() when it has started its last device.
    bool tryBeginRun() override;
    void endRun() override;
    // True once stopAll() began: a run should start no further device.
    bool stopping() const override;

    // The worker for one device (row), on the run owner's thread: logs in when needed, applies
    // the patch rule, builds a logo program when the path names a picture, prepares the row's
    // status watcher and starts the SDK's upgrade. Returns once the SDK has accepted the file
    // (or the row has failed); the upgrade goes on in the background. Calls never overlap.
    // An ONVIF row (logged in, or with credentials kept) gets a thread of its own that runs the
    // whole ONVIF upgrade (StartFirmwareUpgrade, the upload, the device's return); a picture is
    // refused for it: logo programs are for devices of our own protocol.
    void upgradeDevice(int row, const QString &programPath) override;

    // ---- state ----
    // A run owns the worker, or a row's upgrade has not ended.
    bool busy() const;
    // Waits until nothing is busy (timeoutMs < 0: without limit); true when idle.
    bool waitUntilIdle(int timeoutMs);
    // How the row's last upgrade in this run ended (None: it did not end, or never started).
    UpgradeOutcome outcome(int row) const;
    // Called, from any thread, whenever a run ends or a row's upgrade ends.
    void setChangeHandler(std::function<void()> handler);
    // Joins the watcher threads of rows whose upgrade has ended, and logs out the devices that
    // restart with their new firmware.
    void reapFinished();

    // Ends everything: no further device starts, the run's current device finishes its step,
    // every row's upgrade is ended through the SDK, every watcher is stopped and joined.
    void stopAll();

    // The SDK's progress callback (user: the row's RowUpgradeTracker).
    static void onUpgradeProgress(int reserved, int upgradeHandle, int total, int position, void *user);

private:
    // The steps of upgradeDevice. Each that fails shows why in the row and returns false.
    // A record without a session is logged in; the row keeps the session and the device's identity.
    bool logInForUpgrade(int row, DEV_INFO &record);
    // The file this device gets (*file): the chosen program, a logo program built from the chosen
    // picture, or the patch firmware when the patch rule names the device (record.bPatch).
    bool prepareProgramFile(int row, const QString &programPath, DEV_INFO &record, QString *file);
    // Registers the row's upgrade, starts its status watcher and hands the file to the SDK.
    void startTransfer(int row, const DEV_INFO &record, const QString &file);
    void rowEnded(RowUpgradeTracker &job);
    void startOnvifUpgrade(int row, const std::shared_ptr<OnvifRow> &device, const QString &programPath);
    void onvifRowEnded(int row, UpgradeOutcome outcome);
    void failBeforeStart(int row, const QString &text);
    void notifyChange();
    bool idleLocked() const { return !m_runActive && m_active.empty() && m_onvifActive.empty(); }

    DeviceTable &m_rows;
    const UpgradeSettings m_settings;
    std::mutex m_callMutex;   // upgradeDevice calls one after the other

    mutable std::mutex m_mutex;   // guards the members below
    std::condition_variable m_changed;
    bool m_runActive = false;
    bool m_stopping = false;
    std::map<int, std::shared_ptr<RowUpgradeTracker>> m_active;   // by row: upgrades not ended
    std::vector<std::shared_ptr<RowUpgradeTracker>> m_finished;   // ended, watcher not yet joined
    std::map<int, UpgradeOutcome> m_outcomes;                     // by row, for the current run
    std::vector<std::pair<int, int>> m_pendingLogouts;            // (row, session) of restarted devices
    std::function<void()> m_changeHandler;
    std::map<int, std::thread> m_onvifActive;   // by row: ONVIF upgrades under way
    std::vector<std::thread> m_onvifFinished;   // ended, not yet joined
    std::atomic<bool> m_onvifCancel{false};     // raised by stopAll
};
