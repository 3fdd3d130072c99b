#pragma once
// One device's whole download: the version query, the answer read as JSON, the file's path in
// the device's subfolder of the programs folder, and the transfer.
#include "online/UpdateServerClient.h"

#include <QString>

struct FirmwareDownload {
    int code = UPDATE_UNUSABLE_ANSWER;   // 0 downloaded; else GetVersionInfo's or StartDownload's
                                         // code, or -1 for an answer that cannot be used
    QString path;                        // the downloaded file when code is 0
};

// record: the device's logged-in record; its szProgramPath is emptied first, set to the path
// just before the transfer and emptied again when the transfer fails. The device's subfolder
// (programsFolder/szIP) must exist. Answers that are not JSON, lack a string FileName, Date or
// DevID, or name a file that is not a plain file name give -1, and nothing is written.
FirmwareDownload downloadFirmware(const UpdateServerClient &client, DEV_INFO &record,
                                  const QString &programsFolder, const DownloadProgress &progress);
