#pragma once
// The values a device's version request carries, derived from its record as filled by a log-in.
#include "devices/records/DeviceRecords.h"

#include <string>

constexpr int kExpectLatest = 0;   // the online upgrade always asks for the latest firmware
constexpr int kManualFalse = 0;    // and never marks the request as manual
constexpr char kRequestLanguage[] = "SimpChinese";

struct VersionRequestValues {
    std::string uuid;         // DeviceInfo.SerialNo
    std::string devId;        // from DeviceInfo.SoftwareVersion (devIdOfVersion)
    int devType = 0;          // GetVersionInfo's devType: 0 IPC, 1 DVR, 2 NR
    std::string curVersion;   // DeviceInfo.BuildTime as "yyyy-mm-dd"
};

// Texts are converted from the local code page to UTF-8.
VersionRequestValues versionRequestValues(const DEV_INFO &record);

// The part of a version text after its third ".", or the whole text when it has fewer than
// three; every "." removed. "V4.02.R11.34500140.10010.131800" gives "3450014010010131800".
QByteArray devIdOfVersion(const QByteArray &softwareVersion);

// DeviceInfo.DeviceType as GetVersionInfo's devType: 2 is an IPC (0), 0 and 3 a DVR (1), any
// other an NR (2).
int devTypeOfDevice(int32_t deviceType);
