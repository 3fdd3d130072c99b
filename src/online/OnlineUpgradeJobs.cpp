/*
 * start reserves the installer, empties the programs folder and launches run on its own thread
 * with a copy of the server client bound to the shared cancel flag. run takes up to
 * kMaxOnlineDownloads rows, starts one download thread per row and joins them all. It then
 * publishes each row's code under m_codesMutex and installs the successful downloads in order.
 * stop raises the cancel flag and joins the run thread, and the destructor calls stop.
 */
#include "online/OnlineUpgradeJobs.h"

#include "app/AppConfig.h"
#include "devices/DeviceRowCells.h"
#include "devices/session/LoginLogout.h"
#include "devices/session/LoginMessages.h"
#include "online/DownloadFirmware.h"
#include "online/OnlineMessages.h"
#include "online/ProgramsFolder.h"

#include <algorithm>
#include <iterator>
#include <vector>

QString onlineProgramsFolder()
{
    const QString dataFolder = onlineSetting(QStringLiteral("DataFolder")).trimmed();
    // An empty or blank DataFolder falls back to the default folder; any other value gets
    // /Programs appended.
    return dataFolder.isEmpty() ? defaultProgramsFolder() : dataFolder + QStringLiteral("/Programs");
}

OnlineUpgradeJobs::OnlineUpgradeJobs(DeviceTable &rows, FirmwareInstaller &installer)
    : m_rows(rows), m_installer(installer)
{
}

OnlineUpgradeJobs::~OnlineUpgradeJobs()
{
    stop();
}

OnlineUpgradeJobs::Start OnlineUpgradeJobs::start(const UpdateServerAddress &server, const QList<int> &rows,
                                                  const QString &programsFolder, ExchangeLimits limits)
{
    // The folder and every device's file belong to the run: nothing is touched while one goes on.
    if (m_running || !m_installer.tryBeginRun())
        return Start::Busy;
    // A previous run has already cleared m_running and released the installer, so this join only
    // waits for its thread to return.
    wait();   // the previous run has ended; its thread only returns now
    if (!resetProgramsFolder(programsFolder)) {
        // Every refusal after tryBeginRun must release the installer, or later starts would find
        // it busy.
        m_installer.endRun();
        return Start::FolderFailed;
    }
    if (rows.isEmpty()) {
        m_installer.endRun();
        return Start::NoDevice;
    }
    {
        std::lock_guard<std::mutex> lock(m_codesMutex);
        m_codes.clear();
    }
    m_cancelled = false;
    m_running = true;
    UpdateServerClient client(server, limits);
    client.setCancelFlag(&m_cancelled);
    // std::thread copies the client, rows and folder, so the caller's objects may go away once
    // start returns.
    m_runThread = std::thread(&OnlineUpgradeJobs::run, this, client, rows, programsFolder);
    return Start::Started;
}

void OnlineUpgradeJobs::wait()
{
    if (m_runThread.joinable())
        m_runThread.join();
}

void OnlineUpgradeJobs::stop()
{
    m_cancelled = true;
    wait();
}

int OnlineUpgradeJobs::downloadCode(int row) const
{
    std::lock_guard<std::mutex> lock(m_codesMutex);
    const auto it = m_codes.find(row);
    return it == m_codes.end() ? kNotDownloaded : it->second;
}

void OnlineUpgradeJobs::run(UpdateServerClient client, QList<int> rows, QString programsFolder)
{
    // Every slot is placed before any thread starts, so no thread's slot ever moves.
    std::vector<Download> downloads;
    downloads.reserve(kMaxOnlineDownloads);
    for (const int row : rows) {
        DEV_INFO record{};
        // Rows whose record cannot be copied are skipped without a status and do not count toward
        // the limit.
        if (!m_rows.copyRowRecord(row, &record))
            continue;
        // The 65th usable row and any after it only get the not-included text.
        if (int(downloads.size()) == kMaxOnlineDownloads) {
            m_rows.setRowStatus(row, COL_STATUS, onlineText(kNotIncludedText));
            continue;
        }
        // Two rows with one address would share a folder: the second one is refused.
        if (!createDeviceFolder(programsFolder, fieldText(record.szIP))) {
            m_rows.setRowStatus(row, COL_STATUS, onlineText(kDeviceFolderFailedText));
            continue;
        }
        // The live row's program path is cleared before downloading, so it names no file from an
        // earlier run.
        m_rows.records().modifyRow(row, [](DEV_INFO &live) { copyField(live.szProgramPath, ""); });
        downloads.emplace_back();
        downloads.back().row = row;
    }
    for (Download &slot : downloads)
        slot.thread = std::thread([this, &client, &programsFolder, &slot] { download(client, programsFolder, slot); });
    for (Download &slot : downloads)
        slot.thread.join();

    // Codes are published only after every download has ended, so downloadCode gives
    // kNotDownloaded for every row until the whole download phase is over.
    for (const Download &slot : downloads) {
        {
            std::lock_guard<std::mutex> lock(m_codesMutex);
            m_codes[slot.row] = slot.code;
        }
        if (!slot.loginFailed)
            m_rows.setRowStatus(slot.row, COL_STATUS, downloadResultText(slot.code));
    }

    // The install pass: one device after the other, each returning once the device took the file.
    for (const Download &slot : downloads) {
        // Cancelling here keeps any further device from being installed; this loop does not
        // interrupt the one already installing.
        if (m_cancelled || m_installer.stopping())
            break;
        if (slot.code == UPDATE_SUCCESS)
            m_installer.upgradeDevice(slot.row, slot.path);
    }
    // m_running drops before the installer is released, so a start arriving in between is still
    // refused by tryBeginRun.
    m_running = false;
    m_installer.endRun();
}

void OnlineUpgradeJobs::download(const UpdateServerClient &client, const QString &programsFolder, Download &slot)
{
    DEV_INFO record{};
    if (!m_rows.copyRowRecord(slot.row, &record))
        return;
    if (record.lLoginID < 1) {
        int error = 0;
        // Login happens only when the row has no login id yet. The login id and device info are
        // written back to the live row whether or not the login succeeded.
        const bool loggedIn = loginDevice(record, &error);
        m_rows.records().modifyRow(slot.row, [&](DEV_INFO &live) {
            live.lLoginID = record.lLoginID;
            live.DeviceInfo = record.DeviceInfo;
        });
        if (!loggedIn) {
            slot.loginFailed = true;
            // Marked so run leaves the login error text in the status column instead of a result
            // text.
            slot.code = UPDATE_UNUSABLE_ANSWER;
            m_rows.setRowStatus(slot.row, COL_STATUS, loginErrorText(error));
            return;
        }
        m_rows.setRowStatus(slot.row, COL_STATUS, onlineText(kLoginSuccessText));
    }
    // A cancel here leaves the slot's code at kNotDownloaded.
    if (m_cancelled)
        return;
    DeviceTable &rows = m_rows;
    const DownloadProgress progress = [&rows](int row, int percent) {
        rows.setRowStatus(row, COL_STATUS, downloadProgressText(percent));
    };
    const FirmwareDownload result = downloadFirmware(client, record, programsFolder, progress);
    // Written back whatever the result, so the live row holds whatever program path
    // downloadFirmware left in the record.
    m_rows.records().modifyRow(slot.row, [&](DEV_INFO &live) {
        std::copy(std::begin(record.szProgramPath), std::end(record.szProgramPath), std::begin(live.szProgramPath));
    });
    slot.code = result.code;
    slot.path = result.path;
}
