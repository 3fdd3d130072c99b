/*
 * Drives firmware upgrades of table rows. upgradeDevice logs a row in, prepares its program file
 * (a logo picture built into a program, or the patch firmware put in its place) and starts the
 * SDK's transfer with a RowUpgradeTracker as the callback's context; ONVIF rows get a thread of
 * their own instead. The SDK's callback reaches showProgress through the tracker, and when the
 * tracker ends, rowEnded records the outcome, queues a logout and moves the tracker to m_finished.
 * reapFinished later joins finished threads and runs queued logouts off the SDK's thread. Each
 * record-table beginJob is paired with one endJob: per run (tryBeginRun/endRun), per SDK row
 * (startTransfer/rowEnded) and per ONVIF row (startOnvifUpgrade/onvifRowEnded).
 */
#include "upgrade/UpgradeWorker.h"

#include "app/AppConfig.h"
#include "base/LocalText.h"
#include "devices/DeviceKind.h"
#include "devices/DeviceRowCells.h"
#include "devices/records/ConfigRecords.h"
#include "devices/sdk/DeviceSdk.h"
#include "devices/sdk/SdkSettings.h"
#include "devices/session/LoginLogout.h"
#include "devices/session/LoginMessages.h"
#include "upgrade/PatchRule.h"
#include "upgrade/UpgradeMessages.h"
#include "upgrade/logo/LogoProgram.h"

#include <QLoggingCategory>

// Every callback's total and position at debug level (QT_LOGGING_RULES="quillmark.upgrade.debug=true");
// failures always.
Q_LOGGING_CATEGORY(upgradeLog, "quillmark.upgrade", QtInfoMsg)

namespace {

// Milliseconds SdkReadConfig may take to read the upgrade information a logo program is built
// from.
constexpr int kUpgradeInfoTimeoutMs = 4000;
const char kSkipCheckVendor[] = "SkipCheck";

}   // namespace

// A port from the "UpgradeStatusPort" setting is taken only when it is a number from 1 to 65535: "
// 8080 " trims to 8080 and is used, while "0", "70000" or an empty text keep the default port.
UpgradeSettings UpgradeSettings::fromConfig()
{
    UpgradeSettings settings;
    settings.applicationFolder = applicationDir();
    settings.workFolder = writableDataDir();
    bool isNumber = false;
    const uint port = deviceSetting(QStringLiteral("UpgradeStatusPort")).trimmed().toUInt(&isNumber);
    if (isNumber && port >= 1 && port <= 65535)
        settings.statusChannel.port = uint16_t(port);
    return settings;
}

UpgradeWorker::UpgradeWorker(DeviceTable &rows, UpgradeSettings settings)
    : m_rows(rows), m_settings(std::move(settings))
{
}

UpgradeWorker::~UpgradeWorker()
{
    // Blocks until the active run has ended and every row's upgrade is over.
    stopAll();
}

// ---- runs ----

bool UpgradeWorker::tryBeginRun()
{
    // Joins and logs out what ended since the last call before asking whether the worker is idle.
    reapFinished();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Refused while stopping or while anything still runs; the previous run's outcomes are
        // cleared only once a new run begins.
        if (m_stopping || !idleLocked())
            return false;
        m_runActive = true;
        m_outcomes.clear();
    }
    m_rows.records().beginJob();
    return true;
}

void UpgradeWorker::endRun()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A second call does nothing, so the run's single beginJob meets a single endJob.
        if (!m_runActive)
            return;
        m_runActive = false;
    }
    m_rows.records().endJob();
    // Also wakes stopAll, which waits for m_runActive to fall.
    notifyChange();
}

bool UpgradeWorker::stopping() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stopping;
}

// ---- one device ----

void UpgradeWorker::failBeforeStart(int row, const QString &text)
{
    // The row then has an outcome although no tracker was ever made for it.
    m_rows.setRowStatus(row, COL_STATUS, text);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_outcomes[row] = UpgradeOutcome::Failed;
}

void UpgradeWorker::upgradeDevice(int row, const QString &programPath)
{
    // Upgrades start one device at a time; once stopAll has raised m_stopping, a call that takes
    // this lock returns at once.
    const std::lock_guard<std::mutex> oneAtATime(m_callMutex);
    if (stopping())
        return;
    DEV_INFO record{};
    // A row that is gone shows nothing and gets no outcome.
    if (!m_rows.copyRowRecord(row, &record))
        return;
    if (const std::shared_ptr<OnvifRow> onvif = onvifRowOf(m_rows, row)) {
        startOnvifUpgrade(row, onvif, programPath);
        return;
    }
    if (!logInForUpgrade(row, record))
        return;
    QString file;
    if (prepareProgramFile(row, programPath, record, &file))
        startTransfer(row, record, file);
}

bool UpgradeWorker::logInForUpgrade(int row, DEV_INFO &record)
{
    // A session id of 1 or above is reused as it stands.
    if (record.lLoginID >= 1)
        return true;
    int error = 0;
    const bool loggedIn = loginDevice(record, &error);
    // The live record takes the login id and device information, so the row shows the session; a
    // failed login also clears bPatch.
    m_rows.records().modifyRow(row, [&](DEV_INFO &live) {
        live.lLoginID = record.lLoginID;
        live.DeviceInfo = record.DeviceInfo;
        if (!loggedIn)
            live.bPatch = 0;
    });
    if (!loggedIn) {
        failBeforeStart(row, loginErrorText(error));
        return false;
    }
    m_rows.setRowStatus(row, COL_STATUS, upgradeText(kLoginSuccessText));
    return true;
}

bool UpgradeWorker::prepareProgramFile(int row, const QString &programPath, DEV_INFO &record, QString *file)
{
    const PatchSettings patch = readPatchSettings();
    // The local copy is marked too: startTransfer reads its bPatch to decide sendsPatch.
    if (needsPatch(record.DeviceInfo, patch)) {
        record.bPatch = 1;
        m_rows.records().modifyRow(row, [](DEV_INFO &live) { live.bPatch = 1; });
    }

    *file = programPath;
    if (namesLogoPicture(programPath)) {
        // For a logo picture the device's upgrade information is read; after a failed read the
        // error shows and the build still goes on, with a value-initialised info, while after a
        // successful read the vendor field is overwritten with kSkipCheckVendor.
        UPGRADE_INFO info{};
        int returned = 0;
        const int read = deviceSdk().SdkReadConfig(record.lLoginID, CMD_UPGRADE_INFO, -1, &info,
                                                   int(sizeof info), &returned, kUpgradeInfoTimeoutMs);
        if (read < 0) {
            m_rows.setRowStatus(row, COL_STATUS,
                                withErrorCode(kUpgradeInfoFailedText, deviceSdk().SdkLastError()));
            info = UPGRADE_INFO{};
        } else {
            copyField(info.szVendor, kSkipCheckVendor);
        }
        QString built;
        QString why;
        // Logo programs are built under the work folder, or under the application folder when no
        // work folder is set.
        if (buildLogoProgram(programPath, info, built, logoWorkFolder(m_settings.workFolder.isEmpty() ? m_settings.applicationFolder : m_settings.workFolder), &why) < 0) {
            qCWarning(upgradeLog) << "row" << row << "logo program:" << why;
            failBeforeStart(row, upgradeText(kMakeProgramFailedText));
            return false;
        }
        *file = built;
    }
    // The patch firmware replaces whatever file was chosen, a built logo program included.
    if (record.bPatch == 1) {
        *file = patchProgramPath(m_settings.applicationFolder, patch);
        if (file->isEmpty()) {
            qCWarning(upgradeLog) << "row" << row << "needs the patch firmware, but PatchFile"
                                  << patch.patchFile << "is not a plain file name";
            // bPatch is cleared again so the row is not left marked for a patch that was never
            // sent.
            m_rows.records().modifyRow(row, [](DEV_INFO &live) { live.bPatch = 0; });
            failBeforeStart(row, withCode(kUpgradeFailedText, SDK_ERR_GENERIC));
            return false;
        }
    }
    return true;
}

void UpgradeWorker::startTransfer(int row, const DEV_INFO &record, const QString &file)
{
    // The row's watcher, then the upgrade.
    auto job = std::make_shared<RowUpgradeTracker>(row, record.lLoginID, record.bPatch == 1, m_rows,
                                                   [this](RowUpgradeTracker &ended) { rowEnded(ended); });
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A row already upgrading is not started again; the tracker made above is dropped before
        // its watcher was ever started.
        if (m_active.count(row)) {
            qCWarning(upgradeLog) << "row" << row << "is still being upgraded; not started again";
            return;
        }
        m_active[row] = job;
        // Until the new upgrade ends, outcome(row) answers None.
        m_outcomes.erase(row);
    }
    // Paired with the endJob in rowEnded.
    m_rows.records().beginJob();
    const StatusChannelSettings channel = m_settings.statusChannel;
    DeviceTable &rows = m_rows;
    // The watcher thread is running before the upgrade starts; it blocks on the row's event until
    // a burning callback wakes it.
    job->startWatcher([&rows, channel](RowUpgradeTracker &self) { watchUpgradeStatus(self, rows, channel); });

    const QByteArray localPath = file.toLocal8Bit();
    // The raw tracker pointer is the callback's user data; m_active holds the tracker until
    // rowEnded, and onUpgradeProgress takes a shared_ptr of its own for each call.
    const int started = deviceSdk().SdkBeginUpgrade(record.lLoginID, localPath.constData(), 0,
                                                    &UpgradeWorker::onUpgradeProgress, job.get());
    // "Start Upgrade" is shown before startDecided releases the callbacks, so no progress text can
    // come before it.
    if (started > 0) {
        job->setUpgradeHandle(started);
        job->show(upgradeText(kStartUpgradeText));
        job->startDecided();
        return;
    }
    // After a refused start the callbacks are released, the watcher is stopped and the callbacks
    // are declared over; once the watcher has returned, the tracker ends and rowEnded runs as it
    // does for a finished upgrade.
    const int code = deviceSdk().SdkLastError();
    qCInfo(upgradeLog) << "row" << row << "upgrade not started:" << code;
    job->showOutcome(withCode(kUpgradeFailedText, code), UpgradeOutcome::Failed);
    m_rows.records().modifyRow(row, [](DEV_INFO &live) { live.bPatch = 0; });
    job->startDecided();
    job->stopWatcher();
    job->callbacksOver();
}

// ---- ONVIF devices ----

void UpgradeWorker::startOnvifUpgrade(int row, const std::shared_ptr<OnvifRow> &device, const QString &programPath)
{
    // Logo pictures are refused for ONVIF devices.
    if (namesLogoPicture(programPath)) {
        failBeforeStart(row, upgradeText(kLogoNotForOnvifText));
        return;
    }
    if (!device->loggedIn()) {
        const int login = device->loginWithKeptCredentials();
        // A login result of 0 or below is a failure.
        if (login <= 0) {
            failBeforeStart(row, onvifResultText(device->state().lastError));
            return;
        }
        storeOnvifRecord(m_rows, row, *device);
        m_rows.setRowStatus(row, COL_STATUS, upgradeText(kLoginSuccessText));
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_active.count(row) || m_onvifActive.count(row)) {
            qCWarning(upgradeLog) << "row" << row << "is still being upgraded; not started again";
            return;
        }
        m_outcomes.erase(row);
    }
    // Paired with the endJob in onvifRowEnded.
    m_rows.records().beginJob();
    m_rows.setRowStatus(row, COL_STATUS, upgradeText(kStartUpgradeText));
    // stopAll raises m_onvifCancel, which the session sees through this pointer.
    if (const std::shared_ptr<OnvifSession> session = device->session())
        session->setCancel(&m_onvifCancel);
    // The lock is held until the thread is stored in m_onvifActive, so onvifRowEnded, which takes
    // it on that thread, always finds its entry.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_onvifActive[row] = std::thread([this, row, device, programPath] {
        QString version;
        const int result = upgradeOnvifDevice(*device, programPath, &version, [this, row](const QString &stage) {
            m_rows.setRowStatus(row, COL_STATUS, stage);
        });
        storeOnvifRecord(m_rows, row, *device);
        // A result above 0 is success.
        if (result > 0) {
            // The row shows the firmware the device now runs, as its record does.
            m_rows.setRowStatus(row, COL_VERSION, escapedDeviceText(version));
            m_rows.setRowStatus(row, COL_STATUS, upgradeText(kUpgradeSuccessText));
        } else {
            const OnvifError error = device->state().lastError;
            m_rows.setRowStatus(row, COL_STATUS, withCode(kUpgradeFailedText, result) + QStringLiteral(": ") + onvifResultText(error));
        }
        // The thread's last step: its std::thread object moves to m_onvifFinished for reapFinished
        // to join.
        onvifRowEnded(row, result > 0 ? UpgradeOutcome::Succeeded : UpgradeOutcome::Failed);
    });
}

void UpgradeWorker::onvifRowEnded(int row, UpgradeOutcome outcome)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_outcomes[row] = outcome;
        const auto it = m_onvifActive.find(row);
        if (it != m_onvifActive.end()) {
            // Not joined here: this runs on the very thread being moved.
            m_onvifFinished.push_back(std::move(it->second));
            m_onvifActive.erase(it);
        }
    }
    m_rows.records().endJob();
    notifyChange();
}

// ---- the SDK's callback ----

namespace {

// One callback for the row's upgrade: the first matching case of the table of the callback.
void showProgress(RowUpgradeTracker &job, int total, int position)
{
    DeviceTable &rows = job.rows();
    DEV_INFO copy{};
    const bool hasRecord = rows.copyRowRecord(job.row, &copy);
    if (hasRecord)
        qCDebug(upgradeLog) << "row" << job.row << "total" << total << "position" << position;

    // -1 is success, or a patch that went in when sendsPatch is set; -2 shows "Upgrade Fail"; any
    // other negative position goes through upgradeErrorText, so -11807 shows "Invalid hardware".
    if (position < 0) {   // the final callback
        if (position == -1 && job.sendsPatch) {
            // Without a record the row is gone: nothing is shown and the outcome stays None, yet
            // the SDK's upgrade is still ended.
            if (hasRecord)
                job.showOutcome(upgradeText(kNeedUpgradeTwiceText), UpgradeOutcome::NeedsSecondUpgrade);
            job.endSdkUpgrade();
            rows.records().modifyRow(job.row, [](DEV_INFO &live) { live.bPatch = 0; });
        } else if (position == -1) {
            if (hasRecord)
                job.showOutcome(upgradeText(kUpgradeSuccessText), UpgradeOutcome::Succeeded);
            job.endSdkUpgrade();
        } else {
            const QString text = position == -2 ? upgradeText(kUpgradeFailText) : upgradeErrorText(position);
            if (hasRecord) {
                job.showOutcome(text, UpgradeOutcome::Failed);
                qCInfo(upgradeLog) << "row" << job.row << text << position;
            }
            job.endSdkUpgrade();
        }
        // The watcher is stopped before the callbacks are declared over; the tracker ends once
        // both parts are over.
        job.stopWatcher();
        job.callbacksOver();
        return;
    }
    if (!hasRecord)
        return;
    // A total of -1 marks the burning, where position is already a percentage.
    if (total == -1) {
        job.showDeviceProgress(position);
        job.wakeWatcher();   // the device burns: its status channel is open now
    } else if (total > 0) {
        // A total of 0 (or below, other than -1) has no share to show.
        job.show(sendProgressText(int(int64_t(position) * 100 / total)));
    }
}

}   // namespace

void UpgradeWorker::onUpgradeProgress(int, int upgradeHandle, int total, int position, void *user)
{
    auto *job = static_cast<RowUpgradeTracker *>(user);
    // A callback without user data is ignored.
    if (!job)
        return;
    // Kept alive until this call returns, even if the row's upgrade ends meanwhile.
    const std::shared_ptr<RowUpgradeTracker> keep = job->shared_from_this();
    // Taken from each callback as well: a callback can come before SdkBeginUpgrade has returned
    // the handle.
    job->setUpgradeHandle(upgradeHandle);
    // Blocks until the worker has shown "Start Upgrade" or the refused start.
    job->waitForStartDecision();
    showProgress(*job, total, position);
}

// ---- the end of a row's upgrade, and of everything ----

void UpgradeWorker::rowEnded(RowUpgradeTracker &job)
{
    // This can run on the SDK's thread, the watcher's or the worker's, whichever finished last.
    const UpgradeOutcome outcome = job.outcome();
    m_rows.records().endJob();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_outcomes[job.row] = outcome;
        // A device that took its firmware restarts: its session is over. Logged out later, not
        // here: this may be the SDK's thread, inside its last callback, holding the session.
        if (outcome == UpgradeOutcome::Succeeded || outcome == UpgradeOutcome::NeedsSecondUpgrade)
            m_pendingLogouts.push_back({job.row, job.loginId});
        const auto it = m_active.find(job.row);
        // Only this tracker is removed from m_active.
        if (it != m_active.end() && it->second.get() == &job) {
            // Kept in m_finished instead of being destroyed here: this may be the watcher thread
            // itself, which cannot join itself, so reapFinished joins it later.
            m_finished.push_back(it->second);
            m_active.erase(it);
        }
    }
    notifyChange();
}

void UpgradeWorker::notifyChange()
{
    // The handler is copied under the lock and called outside it, so it may call back into the
    // worker's locking methods.
    std::function<void()> handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        handler = m_changeHandler;
    }
    // Wakes waitUntilIdle and stopAll.
    m_changed.notify_all();
    if (handler)
        handler();
}

void UpgradeWorker::setChangeHandler(std::function<void()> handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_changeHandler = std::move(handler);
}

bool UpgradeWorker::busy() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !idleLocked();
}

bool UpgradeWorker::waitUntilIdle(int timeoutMs)
{
    bool idle = false;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto isIdle = [this] { return idleLocked(); };
        // A negative timeout waits without limit.
        if (timeoutMs < 0) {
            m_changed.wait(lock, isIdle);
            idle = true;
        } else {
            idle = m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), isIdle);
        }
    }
    // Runs after the wait, without the lock, whether or not idle was reached.
    reapFinished();
    return idle;
}

UpgradeOutcome UpgradeWorker::outcome(int row) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_outcomes.find(row);
    // None for a row not tried in this run or still upgrading.
    return it == m_outcomes.end() ? UpgradeOutcome::None : it->second;
}

void UpgradeWorker::reapFinished()
{
    std::vector<std::shared_ptr<RowUpgradeTracker>> finished;
    std::vector<std::pair<int, int>> logouts;
    std::vector<std::thread> onvifFinished;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        finished.swap(m_finished);
        logouts.swap(m_pendingLogouts);
        onvifFinished.swap(m_onvifFinished);
    }
    // ONVIF threads are joined before the queued logouts run.
    for (std::thread &thread : onvifFinished) {
        if (thread.get_id() == std::this_thread::get_id()) {
            thread.detach();   // asked from that very thread, which is about to end
            continue;
        }
        thread.join();
    }
    for (const auto &[row, loginId] : logouts)
        logoutRowSession(m_rows, row, loginId);
    std::vector<std::shared_ptr<RowUpgradeTracker>> keep;
    for (const std::shared_ptr<RowUpgradeTracker> &job : finished) {
        // joinWatcher returns false when called on the watcher's own thread; such a tracker waits
        // in m_finished for the next call.
        if (!job->joinWatcher())
            keep.push_back(job);   // asked from that very watcher: joined next time
    }
    if (!keep.empty()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished.insert(m_finished.end(), keep.begin(), keep.end());
    }
}

void UpgradeWorker::stopAll()
{
    std::vector<std::shared_ptr<RowUpgradeTracker>> running;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // From here tryBeginRun and upgradeDevice refuse new work.
        m_stopping = true;
        m_onvifCancel = true;
        // The run's owner starts no further device; the one it is at ends within the SDK's time-outs.
        m_changed.wait(lock, [this] { return !m_runActive; });
        for (const auto &entry : m_active)
            running.push_back(entry.second);
    }
    for (const std::shared_ptr<RowUpgradeTracker> &job : running) {
        // The stop flag goes up and the watcher is woken first, then the SDK's upgrade is ended,
        // and only then are the callbacks declared over; each tracker ends once its watcher
        // returns.
        job->stopWatcher();
        job->endSdkUpgrade();   // no callback comes after this
        job->callbacksOver();
    }
    // Every wait of a stopped watcher ends at once; connecting ends within one attempt.
    waitUntilIdle(-1);
}
