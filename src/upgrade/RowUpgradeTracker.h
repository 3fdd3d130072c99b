#pragma once
// One table row's upgrade, from the moment its watcher is prepared until the upgrade has ended:
// the row's wake-up event and stop flag, its status watcher thread, the SDK's upgrade handle and
// the texts it shows.
//
// Three threads touch it: the worker that starts it, the SDK thread whose progress callback
// reports the transfer and the burning, and the row's watcher following the device's status
// channel (progress only: the outcome is the callback's). The upgrade has ended once both are
// over: the SDK will call back no more (a final callback came, or the upgrade was ended through
// the SDK) and the watcher thread has returned.
// Then the owner's `ended` handler runs, once, on whichever thread finished last.
#include "base/Socket.h"
#include "devices/DeviceTable.h"
#include "upgrade/ManualResetEvent.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

enum class UpgradeOutcome {
    None,                 // no outcome (not started, or stopped before one came)
    Succeeded,            // "Upgrade Success"
    NeedsSecondUpgrade,   // the patch firmware went in: "Special Firmware,Need Upgrade Twice"
    Failed,
};

class RowUpgradeTracker : public std::enable_shared_from_this<RowUpgradeTracker> {
public:
    using Ended = std::function<void(RowUpgradeTracker &)>;
    // sendsPatch: the device is sent the patch firmware (its record's bPatch was 1).
    RowUpgradeTracker(int row, int loginId, bool sendsPatch, DeviceTable &rows, Ended ended);
    ~RowUpgradeTracker();   // joins the watcher thread
    RowUpgradeTracker(const RowUpgradeTracker &) = delete;
    RowUpgradeTracker &operator=(const RowUpgradeTracker &) = delete;

    const int row;
    const int loginId;   // the session the upgrade runs on
    // Decided once, when the upgrade starts; the final callback's outcome text depends on it.
    const bool sendsPatch;
    DeviceTable &rows() const { return m_rows; }

    // ---- the watcher ----
    // Starts the watcher thread running routine(*this); the upgrade counts as ended only once
    // it has returned.
    void startWatcher(const std::function<void(RowUpgradeTracker &)> &routine);
    // Joins the watcher thread unless called on it. True when it is joined (or never ran).
    bool joinWatcher();
    ManualResetEvent &wakeUpEvent() { return m_wakeUp; }
    const proto::Waker &socketWaker() const { return m_socketWaker; }
    // The device is burning: the watcher starts following its status channel.
    void wakeWatcher() { m_wakeUp.set(); }
    // The upgrade has ended: the stop flag is raised before the watcher is woken, and a wait on
    // its socket ends at once.
    void stopWatcher();
    bool stopRaised() const { return m_stop.load(); }

    // ---- the SDK's side ----
    void setUpgradeHandle(int handle);
    // Ends the SDK's upgrade (SdkEndUpgrade) the first time it is called; later calls do nothing.
    // After it returns from any thread but the SDK's own, no callback comes any more.
    void endSdkUpgrade();
    // The worker has its answer from SdkBeginUpgrade (and showed "Start Upgrade"). Callbacks
    // wait for it, so that no progress shows before the start.
    void startDecided();
    void waitForStartDecision();

    // ---- the row's texts (status column) ----
    // A step of the upgrade; nothing more shows once an outcome is shown, and a text equal to
    // the one shown last is not shown again.
    void show(const QString &text);
    // "Upgrade Progress: <percent>": the callback and the watcher both report the burning, each
    // a little behind the other at times; the row never goes back to a lower percentage.
    void showDeviceProgress(int percent);
    // An outcome: shown even after another one (the later one stays).
    void showOutcome(const QString &text, UpgradeOutcome outcome);
    UpgradeOutcome outcome() const;

    // ---- the end ----
    // No more callbacks will come (a final callback, a refused start, or the upgrade ended
    // through the SDK).
    void callbacksOver();
    // Called by the watcher thread as it returns.
    void watcherOver();

private:
    void partOver(bool callbacks);

    DeviceTable &m_rows;
    const Ended m_ended;
    ManualResetEvent m_wakeUp;         // the row's wake-up event
    std::atomic<bool> m_stop{false};   // the row's stop flag
    proto::Waker m_socketWaker;
    std::thread m_watcher;
    std::atomic<int> m_upgradeHandle{0};
    std::atomic<bool> m_sdkEnded{false};

    mutable std::mutex m_mutex;   // guards the members below
    std::condition_variable m_decided;
    bool m_startDecided = false;
    QString m_lastText;
    int m_deviceProgress = -1;
    bool m_outcomeShown = false;
    UpgradeOutcome m_outcome = UpgradeOutcome::None;
    bool m_callbacksOver = false;
    bool m_watcherOver = false;
    bool m_endedCalled = false;
};
