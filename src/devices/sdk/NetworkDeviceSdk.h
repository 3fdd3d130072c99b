#pragma once
// The device SDK over Quillmark's own device protocol (docs/device-protocol.md): UDP for search
// and the write without log-in, one TCP session per log-in handle, upgrades on SDK threads.
#include "devices/sdk/DeviceSdk.h"
#include "devices/sdk/DeviceSession.h"
#include "devices/sdk/KeptConnections.h"
#include "devices/sdk/SdkSettings.h"

#include <QString>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class UpgradeTransfer;

class NetworkDeviceSdk : public DeviceSdk {
public:
    NetworkDeviceSdk();   // settings from Config.ini
    explicit NetworkDeviceSdk(const SdkSettings &settings);
    ~NetworkDeviceSdk() override;

    void SdkStartup(int reserved1, int reserved2) override;
    void SdkSetConnectPolicy(int waitMs, int tries) override;
    void SdkShutdown() override;
    int SdkLogin(const char *ip, uint16_t port, const char *userName, const char *password,
                 DEVICE_INFO_BLOCK *deviceInfo, int mode, int *errorCode) override;
    int SdkLoginExpecting(const char *mac, const char *ip, uint16_t port, const char *userName,
                          const char *password, DEVICE_INFO_BLOCK *deviceInfo, int *errorCode) override;
    void SdkLogout(int handle) override;
    int SdkLastError() override;
    int SdkReadConfig(int handle, int command, int channel, void *buffer, int size,
                      int *bytesReturned, int timeoutMs) override;
    int SdkWriteConfig(int handle, int command, int channel, const void *buffer, int size,
                       int timeoutMs) override;
    int SdkWriteConfigWithoutLogin(int command, int flag, const void *buffer, int size,
                                   int timeoutMs) override;
    uint8_t SdkReboot(int handle, int reserved, int timeoutMs) override;
    uint8_t SdkScanLan(void *buffer, int size, int *bytesWritten, int timeoutMs) override;
    uint8_t SdkScanLanWatched(void *buffer, int size, int *bytesWritten, int timeoutMs,
                              const std::vector<uint32_t> &rangeAddresses,
                              const SdkScanWatch &watch) override;
    int SdkBeginUpgrade(int handle, const char *filePath, int reserved,
                        SdkUpgradeProgress callback, void *user) override;
    void SdkEndUpgrade(int upgradeHandle) override;

private:
    // Where the searches of this SDK saw a device (by canonical MAC): the source of its answer and
    // its TCP port; conflict when one search heard the MAC from two sources.
    struct Sighting {
        uint32_t source = 0;
        uint16_t tcpPort = 0;
        bool conflict = false;
    };
    int login(const char *ip, uint16_t port, const char *userName, const char *password,
              DEVICE_INFO_BLOCK *deviceInfo, int *errorCode, const QString &expectedMac);
    void rememberSightings(const SDK_CONFIG_NET_COMMON_V2 *records, int count);
    // The write of a pinned device: a log-in at the address the search saw, the record written
    // in the session, a log-out.
    int writeInSession(const NET_COMMON_CONFIG &record, const QString &mac, const Sighting &at, int timeoutMs);
    std::shared_ptr<DeviceSession> session(int handle);
    SdkSettings settings();
    void reapFinishedJobs();
    void closeEverything();

    const bool m_settingsFromConfig;
    std::atomic<int> m_connectWaitMs{2000};
    std::atomic<int> m_connectTries{1};
    std::atomic<int> m_nextHandle{1};

    std::mutex m_mutex;   // guards the members below
    SdkSettings m_settings;
    std::map<int, std::shared_ptr<DeviceSession>> m_sessions;       // log-in handle -> session
    std::map<int, std::unique_ptr<UpgradeTransfer>> m_jobs;         // upgrade handle -> job
    std::vector<std::unique_ptr<UpgradeTransfer>> m_finishedJobs;   // ended from their own thread
    std::map<QString, Sighting> m_sightings;                        // by canonical MAC
    KeptConnections m_kept;                                         // connections left by log-outs, for the next log-in (locks itself)
};
