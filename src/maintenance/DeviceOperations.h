#pragma once
// Log-in, reboot and factory reset of one device through the device SDK, shared by the device
// panel and quillmark-cli. Every call blocks for up to its time-out.
#include "devices/records/DeviceRecords.h"

constexpr int REBOOT_TIMEOUT_MS = 4000;
constexpr int RESET_TIMEOUT_MS = 8000;
constexpr int NET_COMMON_READ_TIMEOUT_MS = 3000;
constexpr int NET_COMMON_LOGIN_READ_SIZE = 144;   // the part of the network record a log-in reads

// Logs in with the record's szIP, nPort, szUserName and szPassword; the SDK fills DeviceInfo.
// The result goes into lLoginID. Returns true when logged in; otherwise *errorCode holds the
// SDK's reason.
bool loginDevice(DEV_INFO &record, int *errorCode);

// Logs the record out if it is logged in and clears lLoginID.
void logoutDevice(DEV_INFO &record);

// Reboots a logged-in device. On success the session is gone: the record is logged out.
bool rebootDevice(DEV_INFO &record);

// Writes the factory-reset request (command 33) over the session loginId. Returns the SDK result.
int writeFactoryReset(int loginId, int timeoutMs);

// A reset counts as done when the write succeeded or timed out: the device answers a reset
// request and then goes away to restore its defaults, so a time-out usually means it is busy
// doing just that.
bool factoryResetSucceeded(int result);
