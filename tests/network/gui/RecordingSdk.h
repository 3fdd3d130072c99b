/*
 * Wraps the network SDK for tests: each overridden call appends "name(arguments)" to calls and
 * then forwards to NetworkDeviceSdk, so a test can clear calls, act, and compare the list. Only
 * SdkWriteConfigWithoutLogin changes what it forwards, capping the time-out at 1000 ms and keeping
 * its buffer in lastWritten; the other calls pass their time-outs on as asked.
 */
#pragma once
// For widget tests against devicesim: the real network SDK, with every call written down and
// time-outs of more than a second cut to one, so that a silent device costs a second, not ten.
#include "devices/sdk/NetworkDeviceSdk.h"

#include <QString>
#include <QStringList>

class RecordingSdk : public NetworkDeviceSdk {
public:
    explicit RecordingSdk(const SdkSettings &settings) : NetworkDeviceSdk(settings) {}

    QStringList calls;   // "name(arguments)" in call order

    // Neither login form records the password, and both appear as "SdkLogin", so callNames counts
    // them alike.
    int SdkLogin(const char *ip, uint16_t port, const char *userName, const char *password,
                 DEVICE_INFO_BLOCK *deviceInfo, int mode, int *errorCode) override
    {
        calls << QStringLiteral("SdkLogin(%1,%2,%3)").arg(ip).arg(port).arg(userName);
        return NetworkDeviceSdk::SdkLogin(ip, port, userName, password, deviceInfo, mode, errorCode);
    }
    int SdkLoginExpecting(const char *mac, const char *ip, uint16_t port, const char *userName,
                          const char *password, DEVICE_INFO_BLOCK *deviceInfo, int *errorCode) override
    {
        calls << QStringLiteral("SdkLogin(%1,%2,%3)").arg(ip).arg(port).arg(userName);
        return NetworkDeviceSdk::SdkLoginExpecting(mac, ip, port, userName, password, deviceInfo, errorCode);
    }
    void SdkLogout(int handle) override
    {
        calls << QStringLiteral("SdkLogout(%1)").arg(handle);
        NetworkDeviceSdk::SdkLogout(handle);
    }
    int SdkWriteConfigWithoutLogin(int command, int flag, const void *buffer, int size,
                                   int timeoutMs) override
    {
        // The time-out recorded is the one asked for, before the cap below.
        calls << QStringLiteral("SdkWriteConfigWithoutLogin(%1,%2,%3,%4)")
                     .arg(command)
                     .arg(flag)
                     .arg(size)
                     .arg(timeoutMs);
        // Copies size bytes from buffer; each such write replaces the previous copy.
        lastWritten = QByteArray(static_cast<const char *>(buffer), size);
        return NetworkDeviceSdk::SdkWriteConfigWithoutLogin(command, flag, buffer, size,
                                                            qMin(timeoutMs, 1000));
    }
    int SdkReadConfig(int handle, int command, int channel, void *buffer, int size, int *returned,
                      int timeoutMs) override
    {
        calls << QStringLiteral("SdkReadConfig(%1,%2)").arg(command).arg(timeoutMs);
        return NetworkDeviceSdk::SdkReadConfig(handle, command, channel, buffer, size, returned, timeoutMs);
    }
    int SdkWriteConfig(int handle, int command, int channel, const void *buffer, int size,
                       int timeoutMs) override
    {
        calls << QStringLiteral("SdkWriteConfig(%1,%2)").arg(command).arg(timeoutMs);
        return NetworkDeviceSdk::SdkWriteConfig(handle, command, channel, buffer, size, timeoutMs);
    }
    uint8_t SdkReboot(int handle, int reserved, int timeoutMs) override
    {
        calls << QStringLiteral("SdkReboot(%1,%2)").arg(handle).arg(timeoutMs);
        return NetworkDeviceSdk::SdkReboot(handle, reserved, timeoutMs);
    }

    // Keeps the text before the first "(", so two calls to one function give two equal names in
    // call order.
    QStringList callNames() const
    {
        QStringList names;
        for (const QString &call : calls)
            names << call.section(QLatin1Char('('), 0, 0);
        return names;
    }

    // Empty until SdkWriteConfigWithoutLogin is first called.
    QByteArray lastWritten;
};
