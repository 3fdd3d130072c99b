#pragma once
// Small helpers shared by the network SDK tests.
#include "devices/sdk/NetworkDeviceSdk.h"
#include "support/DeviceSimProcess.h"

#include <QByteArray>
#include <QString>

#include <memory>

// An SDK whose only search destination is the simulator's search socket.
std::unique_ptr<NetworkDeviceSdk> sdkFor(const DeviceSimProcess &sim, int upgradeIdleTimeoutMs = 180000);

// Logs in to device `index` of a generated fleet; the handle, or 0 with *error.
int loginTo(DeviceSdk &sdk, const DeviceSimProcess &sim, int index, const char *user,
            const char *password, int *error = nullptr, DEVICE_INFO_BLOCK *info = nullptr);

// A firmware program (zip with InstallDesc naming one part) written into dir; its path. A version
// (InstallDesc's "Version") is what the simulated device runs once it burnt the program.
QString makeProgram(const QString &dir, const QByteArray &hardware, const QByteArray &vendor,
                    int partBytes = 300 * 1024, const QByteArray &version = QByteArray());
