#pragma once
// The patch rule: devices of one model whose firmware was built on one date must first get a
// patch firmware (group "Patch" of Config.ini, the file in the folder "Patch" beside the
// executable) instead of the chosen program, and then be upgraded a second time.
#include "devices/records/DeviceRecords.h"

#include <QByteArray>
#include <QString>

struct PatchSettings {
    QByteArray model;    // text the device's ModelName must contain (letter case significant)
    int date = 0;        // the firmware build date yyyymmdd the device must have
    QString patchFile;   // file name inside the folder "Patch"; empty: no patch rule
};

// Group "Patch" of the configuration file: "Model", "Date" (not a number: 0), "PatchFile".
PatchSettings readPatchSettings();

// Only firmware from "V2.20.R06" on (its version text compared byte by byte) takes the test.
bool takesPatchTest(const DEVICE_INFO_BLOCK &info);

// True when the rule is set up (a patch file named) and the device takes the test, its model
// contains the rule's model and its build date is the rule's date.
bool needsPatch(const DEVICE_INFO_BLOCK &info, const PatchSettings &settings);

// applicationFolder/Patch/<PatchFile>; empty when PatchFile is not a plain file name (a name
// with a folder in it could point anywhere).
QString patchProgramPath(const QString &applicationFolder, const PatchSettings &settings);
