#pragma once
// Log-in and log-out of one device record through the device SDK, shared by every feature that
// logs in and by quillmark-cli. A log-in blocks for up to the SDK's time-out.
#include "devices/records/DeviceRecords.h"

constexpr int NET_COMMON_READ_TIMEOUT_MS = 3000;
constexpr int NET_COMMON_LOGIN_READ_SIZE = 144;   // the part of the network record a log-in reads

// Logs in with the record's szIP, nPort, szUserName and szPassword; the SDK fills DeviceInfo.
// A record that holds a MAC (NetCommon.Mac: a listed device) logs in only to the device with that
// MAC. The result goes into lLoginID. Returns true when logged in; otherwise *errorCode holds the
// SDK's reason.
bool loginDevice(DEV_INFO &record, int *errorCode);

// Logs the record out if it is logged in and clears lLoginID.
void logoutDevice(DEV_INFO &record);
