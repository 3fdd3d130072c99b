/*
 * Tracks one row's upgrade, which has two parts: callbacks and a watcher thread. Ended runs once,
 * after both parts report that they are over. Status text is written to the row only when it
 * changes and is frozen once an outcome is shown.
 */
#include "upgrade/RowUpgradeTracker.h"

#include "devices/DeviceRowCells.h"
#include "devices/sdk/DeviceSdk.h"
#include "upgrade/UpgradeMessages.h"

namespace {

// How long a callback waits for the worker to take SdkBeginUpgrade's answer; it returns at once
// after starting the transfer, so this only guards against a fault.
constexpr auto kStartDecisionWait = std::chrono::seconds(30);

}   // namespace

RowUpgradeTracker::RowUpgradeTracker(int row_, int loginId_, bool sendsPatch_, DeviceTable &rows, Ended ended)
    : row(row_), loginId(loginId_), sendsPatch(sendsPatch_), m_rows(rows), m_ended(std::move(ended))
{
}

RowUpgradeTracker::~RowUpgradeTracker()
{
    // Stops and joins first, because the watcher thread uses this object.
    stopWatcher();
    joinWatcher();
}

void RowUpgradeTracker::startWatcher(const std::function<void(RowUpgradeTracker &)> &routine)
{
    m_watcher = std::thread([this, routine] {
        routine(*this);
        // Reported whatever routine did, so the watcher part always ends.
        watcherOver();
    });
}

bool RowUpgradeTracker::joinWatcher()
{
    if (!m_watcher.joinable())
        return true;
    // Joining from the watcher thread itself cannot work; false says no join happened.
    if (m_watcher.get_id() == std::this_thread::get_id())
        return false;
    m_watcher.join();
    return true;
}

void RowUpgradeTracker::stopWatcher()
{
    // Wakes both the socket wait and the event wait, so a sleeping watcher sees the flag at once.
    m_stop = true;
    m_socketWaker.wake();
    m_wakeUp.set();
}

void RowUpgradeTracker::setUpgradeHandle(int handle)
{
    if (handle > 0)
        m_upgradeHandle = handle;
}

void RowUpgradeTracker::endSdkUpgrade()
{
    const int handle = m_upgradeHandle.load();
    // exchange ensures SdkEndUpgrade runs at most once, even across threads.
    if (handle > 0 && !m_sdkEnded.exchange(true))
        deviceSdk().SdkEndUpgrade(handle);
}

void RowUpgradeTracker::startDecided()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_startDecided = true;
    }
    m_decided.notify_all();
}

void RowUpgradeTracker::waitForStartDecision()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Returns after 30 seconds even if no decision came.
    m_decided.wait_for(lock, kStartDecisionWait, [this] { return m_startDecided; });
}

void RowUpgradeTracker::show(const QString &text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_outcomeShown || text == m_lastText)
        return;
    m_lastText = text;
    m_rows.setRowStatus(row, COL_STATUS, text);
}

void RowUpgradeTracker::showDeviceProgress(int percent)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Drops a lower percent, such as 40 after 55; the lock ends before show, which takes the
        // same mutex.
        if (percent < m_deviceProgress)
            return;
        m_deviceProgress = percent;
    }
    show(upgradeProgressText(percent));
}

void RowUpgradeTracker::showOutcome(const QString &text, UpgradeOutcome outcome)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_outcomeShown = true;
    m_outcome = outcome;
    // The outcome is recorded even when the text is unchanged.
    if (text == m_lastText)
        return;
    m_lastText = text;
    m_rows.setRowStatus(row, COL_STATUS, text);
}

UpgradeOutcome RowUpgradeTracker::outcome() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_outcome;
}

void RowUpgradeTracker::callbacksOver()
{
    partOver(true);
}

void RowUpgradeTracker::watcherOver()
{
    partOver(false);
}

void RowUpgradeTracker::partOver(bool callbacks)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        (callbacks ? m_callbacksOver : m_watcherOver) = true;
        if (!m_callbacksOver || !m_watcherOver || m_endedCalled)
            return;
        m_endedCalled = true;
    }
    if (m_ended)
        m_ended(*this);
}
