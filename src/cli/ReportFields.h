#pragma once
// The JSON form of the records several commands report (see cli/CliOutput.h), so that a device
// looks the same in every command's output. Texts a device sent are escaped as in the plain
// output (escapedDeviceText): control characters as \t, \xHH, ...
#include "devices/onvif/ProbeMatches.h"
#include "devices/records/DeviceRecords.h"
#include "devices/search/SearchMarks.h"

#include <QJsonObject>

// A device our search found, at 0-based row of the list: "row" (1-based, as the plain line's
// first field), "address", "port", "httpPort", "mac", "cloudId", "version", "date", "mask",
// "gateway", "hostName", "native" (true), "onvif" (null) and "marks" (the search marks' names).
QJsonObject searchedDeviceJson(const SDK_CONFIG_NET_COMMON_V2 &record, int row, const SearchMarks &marks);

// A device of the ONVIF probe: "endpoint", "address", "webAddress", "name", "hardware",
// "location".
QJsonObject onvifDeviceJson(const OnvifDevice &device);

// What a log-in read of the device: "version", "date", "serialNo", "model".
QJsonObject loggedInDeviceJson(const DEV_INFO &record);
