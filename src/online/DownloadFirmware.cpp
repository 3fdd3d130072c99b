/*
 * Runs one device's firmware download: the version query, parsing the offer, bounding its size,
 * building the file path and starting the transfer. Each failing step returns at once with its
 * code. record.szProgramPath holds a path only from just before the transfer, and a transfer
 * failure clears it again.
 */
#include "online/DownloadFirmware.h"

#include "online/ExchangeDebug.h"
#include "online/ProgramsFolder.h"
#include "online/RequestValues.h"
#include "online/VersionOffer.h"

#include "online/UpdateRequests.h"

#include <QtDebug>

FirmwareDownload downloadFirmware(const UpdateServerClient &client, DEV_INFO &record,
                                  const QString &programsFolder, const DownloadProgress &progress)
{
    FirmwareDownload result;
    // Cleared first so that an early return leaves no earlier path behind.
    copyField(record.szProgramPath, "");
    const VersionRequestValues values = versionRequestValues(record);
    std::string answer;
    result.code = client.GetVersionInfo(values.uuid, values.devId, values.devType, values.curVersion,
                                        kExpectLatest, kRequestLanguage, kManualFalse, answer);
    // The client's own code is returned unchanged.
    if (result.code != UPDATE_SUCCESS)
        return result;

    VersionOffer offer;
    if (!parseVersionOffer(answer, &offer)) {
        qCDebug(onlineLog, "downloadFirmware::the version answer is not usable JSON");
        result.code = UPDATE_UNUSABLE_ANSWER;
        return result;
    }
    // The offer's size bounds the download: a server may not announce more than it offered, nor
    // offer more than the firmware maximum.
    bool sized = false;
    // FileSize arrives as text; toLongLong fails on anything but a whole number, such as "12kB".
    const qlonglong offeredSize = QByteArray::fromStdString(offer.fileSize).toLongLong(&sized);
    // Zero, negative or above the client's maxFirmwareBytes is refused; with a limit of 100,
    // FileSize "150" gives UPDATE_UNUSABLE_ANSWER.
    if (!sized || offeredSize <= 0 || offeredSize > client.exchangeLimits().maxFirmwareBytes) {
        qDebug("downloadFirmware::refusing FileSize \"%s\" for %s (1 to %lld bytes taken)",
               jsonEscaped(offer.fileSize).c_str(), fieldText(record.szIP).constData(),
               static_cast<long long>(client.exchangeLimits().maxFirmwareBytes));
        result.code = UPDATE_UNUSABLE_ANSWER;
        return result;
    }
    // An empty path means the offered name cannot be used as a file name; the subfolder is named
    // after the device's IP.
    const QString path = firmwarePath(programsFolder, fieldText(record.szIP), offer.fileName);
    if (path.isEmpty()) {
        qCDebug(onlineLog, "downloadFirmware::refusing file name \"%s\" for %s", jsonEscaped(offer.fileName).c_str(),
                fieldText(record.szIP).constData());
        result.code = UPDATE_UNUSABLE_ANSWER;
        return result;
    }
    // Set before the transfer, which receives record along with the path.
    copyField(record.szProgramPath, path.toLocal8Bit());
    result.code = client.StartDownload(values.uuid, offer.devId, offer.fileName, offer.date,
                                       kManualFalse, record, progress, offeredSize);
    if (result.code != UPDATE_SUCCESS) {
        copyField(record.szProgramPath, "");
        return result;
    }
    // path is filled only on success, so a failed result never carries one.
    result.path = path;
    return result;
}
