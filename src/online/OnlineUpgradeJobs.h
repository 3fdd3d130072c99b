#pragma once
// The online upgrade of chosen rows: one run thread per start creates each device's subfolder of
// the programs folder, downloads every device's newest firmware side by side (one thread per
// device, at most kMaxOnlineDownloads), shows each download's result in the status column, then
// installs the downloaded files one device after the other through the firmware installer (the
// upgrade from a file's worker). Used by the device panel's online upgrade button and by
// quillmark-cli online-upgrade.
//
// The run owns the installer from its start to its end (FirmwareInstaller::tryBeginRun), so a
// local upgrade and an online upgrade never overlap, and a second start is refused while either
// goes on or while a device of an earlier run still burns.
#include "devices/DeviceTable.h"
#include "devices/FirmwareInstaller.h"
#include "online/ExchangeSettings.h"
#include "online/UpdateServerClient.h"

#include <QList>
#include <QString>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

constexpr int kMaxOnlineDownloads = 64;

// Where the "Programs" folder lives: DataFolder of section [Online] (QUILLMARK_DATAFOLDER
// overrides it), else defaultProgramsFolder(): the folder of the executable, or the user's data
// folder when that one is read-only (an installed package). Only its "Programs" subfolder is
// ever emptied.
QString onlineProgramsFolder();

class OnlineUpgradeJobs {
public:
    enum class Start {
        Started,
        Busy,           // an upgrade (online or from a file) is still under way; nothing changed
        FolderFailed,   // the programs folder could not be emptied or created
        NoDevice,       // no row chosen (the programs folder was emptied all the same)
    };

    OnlineUpgradeJobs(DeviceTable &rows, FirmwareInstaller &installer);
    ~OnlineUpgradeJobs();   // stop()

    // Empties programsFolder and upgrades rows (in row order) from server; returns at once.
    // limits: the settings' unless a test gives its own.
    Start start(const UpdateServerAddress &server, const QList<int> &rows, const QString &programsFolder,
                ExchangeLimits limits = exchangeLimitsFromConfig());
    // A run is under way (downloads or the install pass).
    bool running() const { return m_running.load(); }
    // Waits until the run thread has ended.
    void wait();
    // The running downloads end within about a second, leaving no file; no device is installed;
    // waits.
    void stop();

    // The download result of a row in the last run: 0 downloaded, else the code its status
    // column explains; kNotDownloaded when the row got no download.
    static constexpr int kNotDownloaded = -1000;
    int downloadCode(int row) const;

private:
    struct Download {
        int row = 0;
        int code = kNotDownloaded;
        bool loginFailed = false;
        QString path;
        std::thread thread;
    };
    void run(UpdateServerClient client, QList<int> rows, QString programsFolder);
    void download(const UpdateServerClient &client, const QString &programsFolder, Download &slot);

    DeviceTable &m_rows;
    FirmwareInstaller &m_installer;
    std::thread m_runThread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_cancelled{false};
    mutable std::mutex m_codesMutex;
    std::map<int, int> m_codes;
};
