#pragma once
// Result and error codes of the device protocol and the SDK (docs/device-protocol.md). Devices send
// the log-in, read and write codes in their replies; the SDK adds its own for what it finds on its
// side (time-outs, a changed key).

enum SdkCode : int {
    SDK_NETWORK_ERROR = 0,   // log-in: network error
    SDK_SYSTEM_BUSY = 7,     // log-in: device busy
    SDK_ERR_GENERIC = -2,    // read: generic failure
    SDK_TIMEOUT = -10005,
    SDK_ERR_NOT_SUPPORTED = -11300,   // read: command not supported by the device
    SDK_LOGIN_BAD_PASSWORD = -11301,
    SDK_LOGIN_NO_USER = -11302,
    SDK_LOGIN_USER_LOCKED = -11303,
    SDK_LOGIN_BLACKLISTED = -11304,
    SDK_LOGIN_ALREADY = -11305,
    SDK_LOGIN_NO_DEVICE = -11307,
    SDK_LOGIN_KEY_CHANGED = -11330,       // log-in: the device's key is not the one pinned for its MAC,
                                          // or the device is not the one expected (another MAC)
    SDK_LOGIN_KEYS_UNREADABLE = -11331,   // log-in: the known-devices file cannot be read
    SDK_DEVICE_UNPROVEN = -11332,         // the device's answer did not prove it holds the user's keys
    SDK_SAVED_RESTART_NEEDED = -11401,
};
