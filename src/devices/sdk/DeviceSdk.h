#pragma once
// The device SDK: every device operation Quillmark performs goes through this interface.
// The network implementation (NetworkDeviceSdk) speaks the protocol of docs/device-protocol.md.
//
// Every call blocks and honours its time-out (milliseconds). Calls may come from the
// user-interface thread and several worker threads at once; SdkLastError() answers for the
// calling thread. Integer results follow the conventions below.
#include "devices/protocol/ResultCodes.h"
#include "devices/records/ConfigRecords.h"
#include "devices/records/DeviceRecords.h"

#include <algorithm>
#include <climits>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A search's result buffer: room for 4096 search records of 560 bytes.
constexpr int SDK_SCAN_MAX_DEVICES = 4096;
constexpr int SDK_SCAN_BUFFER_SIZE = SDK_SCAN_MAX_DEVICES * 560;

// The largest program file SdkBeginUpgrade sends (the upgrade's progress counts bytes in an int).
constexpr qint64 kMaxUpgradeFileBytes = INT32_MAX;

// Results of SdkScanLan: 0 failed; SDK_SCAN_DONE; SDK_SCAN_OVERFLOWED: done, but more devices
// answered than the buffer holds, so some are missing.
constexpr uint8_t SDK_SCAN_DONE = 1;
constexpr uint8_t SDK_SCAN_OVERFLOWED = 2;

// Watches a search while it runs, on the searching thread: every answer that takes or refreshes
// a device's place, as it arrives; how long the search still waits, each time that is set (at the
// start, and again after the last range datagram); and a flag that ends the search early, looked
// at every few tens of milliseconds. Every member may be empty.
struct SdkScanWatch {
    std::function<void(const SDK_CONFIG_NET_COMMON_V2 &)> onAnswer;
    // A source address (host order) reached its share of the search: its further devices are
    // dropped. Called once per source.
    std::function<void(uint32_t source)> onSourceCut;
    std::function<void(int remainingMs)> onWaitSet;
    const std::atomic<bool> *stop = nullptr;
};

// Upgrade progress callback: (ignored, upgrade handle, total, position, user value).
// total == -1: position is the device's own progress in percent. Otherwise the sent share is
// position * 100 / total. position -1: finished, -2: failed, below -2: the device's error code.
using SdkUpgradeProgress = void (*)(int reserved, int upgradeHandle, int total, int position,
                                    void *user);

class DeviceSdk {
public:
    virtual ~DeviceSdk() = default;

    virtual void SdkStartup(int reserved1, int reserved2) = 0;
    virtual void SdkSetConnectPolicy(int waitMs, int tries) = 0;
    virtual void SdkShutdown() = 0;

    // Handle > 0 on success; otherwise <= 0 and *errorCode holds the reason.
    virtual int SdkLogin(const char *ip, uint16_t port, const char *userName, const char *password,
                         DEVICE_INFO_BLOCK *deviceInfo, int mode, int *errorCode) = 0;
    // SdkLogin to the listed device whose MAC is mac: a device at the address that names another
    // MAC is refused (SDK_LOGIN_KEY_CHANGED) before it sees any proof. An SDK that cannot tell
    // who answers logs in as SdkLogin does.
    virtual int SdkLoginExpecting(const char *mac, const char *ip, uint16_t port, const char *userName,
                                  const char *password, DEVICE_INFO_BLOCK *deviceInfo, int *errorCode)
    {
        (void)mac;
        return SdkLogin(ip, port, userName, password, deviceInfo, 1, errorCode);
    }
    virtual void SdkLogout(int handle) = 0;
    virtual int SdkLastError() = 0;

    // > 0 on success.
    virtual int SdkReadConfig(int handle, int command, int channel, void *buffer, int size,
                              int *bytesReturned, int timeoutMs) = 0;
    // > 0 on success; SDK_SAVED_RESTART_NEEDED: saved, effective after a restart.
    virtual int SdkWriteConfig(int handle, int command, int channel, const void *buffer, int size,
                               int timeoutMs) = 0;
    // Command 20 with a NET_COMMON_CONFIG holding user name and password, addressed by its Mac,
    // to a device a search of this SDK found. 0 or 1 on success; SDK_SAVED_RESTART_NEEDED;
    // SDK_TIMEOUT; SDK_LOGIN_NO_DEVICE when no search found the MAC at one address. A device
    // whose key is pinned is written inside a session (a log-in), never without one.
    virtual int SdkWriteConfigWithoutLogin(int command, int flag, const void *buffer, int size,
                                           int timeoutMs) = 0;
    // Nonzero when done.
    virtual uint8_t SdkReboot(int handle, int reserved, int timeoutMs) = 0;
    // Nonzero when done (SDK_SCAN_DONE or SDK_SCAN_OVERFLOWED); *bytesWritten / 560 records were
    // written into buffer, one per device (per MAC text), holding each device's latest answer.
    virtual uint8_t SdkScanLan(void *buffer, int size, int *bytesWritten, int timeoutMs) = 0;
    // SdkScanLan that also sends the search to each of rangeAddresses (host order) by unicast,
    // paced by the SDK's range rate, and waits timeoutMs after the last of them; watch hears of
    // each answer as it arrives and can end the search early. An SDK that cannot reach single
    // addresses searches as SdkScanLan does; one that cannot tell answers as they arrive reports
    // them all once it is done, and cannot be stopped early.
    virtual uint8_t SdkScanLanWatched(void *buffer, int size, int *bytesWritten, int timeoutMs,
                                      const std::vector<uint32_t> &rangeAddresses,
                                      const SdkScanWatch &watch)
    {
        (void)rangeAddresses;
        if (watch.onWaitSet)
            watch.onWaitSet(timeoutMs);
        const uint8_t result = SdkScanLan(buffer, size, bytesWritten, timeoutMs);
        if (result == 0 || !watch.onAnswer || !buffer || !bytesWritten)
            return result;
        const int records = std::max(0, std::min(*bytesWritten, size)) / int(sizeof(SDK_CONFIG_NET_COMMON_V2));
        for (int i = 0; i < records; ++i)
            watch.onAnswer(static_cast<const SDK_CONFIG_NET_COMMON_V2 *>(buffer)[i]);
        return result;
    }
    // > 0: started; progress arrives through callback on an SDK thread. Else see SdkLastError.
    // The file holds 1 to kMaxUpgradeFileBytes bytes (the protocol announces its size as such).
    virtual int SdkBeginUpgrade(int handle, const char *filePath, int reserved,
                                SdkUpgradeProgress callback, void *user) = 0;
    virtual void SdkEndUpgrade(int upgradeHandle) = 0;
};

// The process's SDK. Until setDeviceSdk() is called it is a NetworkDeviceSdk configured from
// Config.ini (see docs/device-protocol.md, "Settings").
DeviceSdk &deviceSdk();
void setDeviceSdk(std::shared_ptr<DeviceSdk> sdk);
