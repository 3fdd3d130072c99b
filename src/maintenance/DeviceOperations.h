#pragma once
// Reboot and factory reset of one logged-in device through the device SDK, shared by the device
// panel and quillmark-cli. Every call blocks for up to its time-out. (Log-in and log-out:
// devices/session/LoginLogout.h.)
#include "devices/records/DeviceRecords.h"

constexpr int REBOOT_TIMEOUT_MS = 4000;
constexpr int RESET_TIMEOUT_MS = 8000;

// Reboots a logged-in device. On success the session is gone: the record is logged out.
bool rebootDevice(DEV_INFO &record);

// Writes the factory-reset request (command 33) over the session loginId. Returns the SDK result.
int writeFactoryReset(int loginId, int timeoutMs);

// A reset counts as done when the write succeeded or timed out: the device answers a reset
// request and then goes away to restore its defaults, so a time-out usually means it is busy
// doing just that.
bool factoryResetSucceeded(int result);
