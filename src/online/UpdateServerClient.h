#pragma once
// The two exchanges with the update server: GetVersionInfo asks "/list" for the newest firmware
// of a device, StartDownload fetches "/download" into the file named by the device record.
// Both return an UpdateResult code and write their diagnostic lines to the debug output.
// Any number of threads may use one client at once; each exchange has its own connection.
#include "devices/records/DeviceRecords.h"
#include "online/UpdateResult.h"
#include "online/UpdateServerSetting.h"

#include <atomic>
#include <functional>
#include <string>

constexpr long kVersionAnswerLimit = 10240;   // bytes; a longer version answer is refused

// Download progress of a table row: a percentage 1 to 100, each larger than the last, or -1 once
// when a transfer that had begun failed. Called on the downloading thread.
using DownloadProgress = std::function<void(int row, int percent)>;

class UpdateServerClient {
public:
    // limits: the protocol's time limits unless a test shortens them.
    explicit UpdateServerClient(UpdateServerAddress server, ExchangeLimits limits = {});

    // devType 0 "IPC", 1 "DVR", 2 "NR"; expectImportant and manual 0 or 1. On success (0) answer
    // holds the body, which names FileName, DevID, Date, FileSize, FileLevel and ChangeLog.
    int GetVersionInfo(const std::string &uuid, const std::string &devId, int devType,
                       const std::string &curVersion, int expectImportant,
                       const std::string &language, int manual, std::string &answer) const;

    // Writes the file to record.szProgramPath (local 8-bit text) through a temporary file beside
    // it, which becomes the file only when every announced byte arrived and was written; on any
    // failure no file is left. Progress goes to progress (may be empty) for row record.nIndex.
    // Failures after the server accepted the request: 4 for an answer without a positive
    // Content-Length, 3 for a body cut short or silent too long, 9 when the file cannot be written.
    // A Content-Length above the limits' maxFirmwareBytes, or other than offeredSize when that is
    // known (0 or more), is refused with 4 before a byte is written.
    int StartDownload(const std::string &uuid, const std::string &devId, const std::string &fileName,
                      const std::string &date, int manual, const DEV_INFO &record,
                      const DownloadProgress &progress, int64_t offeredSize = -1) const;

    const UpdateServerAddress &server() const { return address; }
    const ExchangeLimits &exchangeLimits() const { return limits; }

    // While flag is raised, running and new exchanges end soon as network failures (3), leaving
    // no file. The flag must outlive the client's exchanges.
    void setCancelFlag(const std::atomic<bool> *flag) { cancel = flag; }

private:
    UpdateServerAddress address;
    ExchangeLimits limits;
    const std::atomic<bool> *cancel = nullptr;
};
