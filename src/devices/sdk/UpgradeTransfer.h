#pragma once
// One firmware upgrade on an SDK thread: streams the file over the device's session, then
// follows the device's burning, reporting each step through the SdkUpgradeProgress callback.
#include "devices/sdk/DeviceSdk.h"
#include "devices/sdk/DeviceSession.h"

#include <QFile>

#include <atomic>
#include <memory>
#include <thread>

class UpgradeTransfer {
public:
    UpgradeTransfer(int handle, std::shared_ptr<DeviceSession> session, std::unique_ptr<QFile> file,
                    SdkUpgradeProgress callback, void *user, int idleTimeoutMs);
    ~UpgradeTransfer();   // cancels and joins

    void start();
    // No more callbacks after the one running now; the thread ends soon after.
    void cancel() { m_cancelled = true; }
    void join();
    bool onJobThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    void run();
    void report(int total, int position);
    // The final callback: -1 done, -2 failed, below -2 the device's code.
    void finish(int position) { report(-1, position); }
    bool streamFile(DeviceSession::Lock &lock);
    void followBurning(DeviceSession::Lock &lock);

    const int m_handle;
    std::shared_ptr<DeviceSession> m_session;
    std::unique_ptr<QFile> m_file;
    const SdkUpgradeProgress m_callback;
    void *const m_user;
    const int m_idleTimeoutMs;
    std::atomic<bool> m_cancelled{false};
    std::thread m_thread;
};
