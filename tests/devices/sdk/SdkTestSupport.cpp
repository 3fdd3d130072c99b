/*
 * Fixtures for the network SDK tests that run against the device simulator process. sdkFor builds
 * a started SDK whose search goes only to the simulator, and loginTo logs in to one simulated
 * device, picked by its index in the fleet. makeProgram writes a firmware archive into a directory
 * and relies on the system's zip tool.
 */
#include "SdkTestSupport.h"

#include "support/ProcessRun.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

std::unique_ptr<NetworkDeviceSdk> sdkFor(const DeviceSimProcess &sim, int upgradeIdleTimeoutMs)
{
    SdkSettings settings;
    proto::Endpoint search;
    proto::Endpoint::parse(sim.searchDestination().toStdString(), 0, &search);
    settings.searchDestinations = {search};
    settings.upgradeIdleTimeoutMs = upgradeIdleTimeoutMs;
    auto sdk = std::make_unique<NetworkDeviceSdk>(settings);
    sdk->SdkStartup(0, 0);
    sdk->SdkSetConnectPolicy(2000, 1);
    return sdk;
}

// When info is null, a local scratch block is passed instead, so SdkLogin always receives a
// buffer. The error code is written back only when error is given. Every device is reached at port
// 34567 and told apart by address.
int loginTo(DeviceSdk &sdk, const DeviceSimProcess &sim, int index, const char *user,
            const char *password, int *error, DEVICE_INFO_BLOCK *info)
{
    DEVICE_INFO_BLOCK scratch{};
    int code = 0;
    const QByteArray ip = sim.deviceAddress(index).toLatin1();
    const int handle = sdk.SdkLogin(ip.constData(), 34567, user, password, info ? info : &scratch, 1, &code);
    if (error)
        *error = code;
    return handle;
}

QString makeProgram(const QString &dir, const QByteArray &hardware, const QByteArray &vendor,
                    int partBytes, const QByteArray &version)
{
    // A random suffix keeps repeated calls into the same directory from overwriting one another.
    const QString work = dir + "/program-" + QString::number(QRandomGenerator::global()->generate());
    QDir().mkpath(work);
    QFile desc(work + "/InstallDesc");
    if (!desc.open(QIODevice::WriteOnly))
        return QString();
    // The hardware and vendor values go in unescaped, so they must not contain quotes. "Version"
    // is added only when the version is non-empty, giving for example
    // {"Hardware":"H","Vendor":"V","Version":"1","UpgradeCommand":[...]}.
    desc.write("{\"Hardware\":\"" + hardware + "\",\"Vendor\":\"" + vendor
               + (version.isEmpty() ? QByteArray() : "\",\"Version\":\"" + version)
               + "\",\"UpgradeCommand\":[{\"Command\":\"Burn\",\"FileName\":\"romfs.bin\"}]}");
    desc.close();
    QFile part(work + "/romfs.bin");
    if (!part.open(QIODevice::WriteOnly))
        return QString();
    QByteArray bytes(partBytes, Qt::Uninitialized);
    for (int i = 0; i < partBytes; ++i)
        bytes[i] = char(QRandomGenerator::global()->generate());   // stored, not compressed away
    part.write(bytes);
    part.close();
    // The archive comes from the system's zip tool, not from our own writer.
    const QString program = work + ".bin";
    // With -j the archive stores the two files without their directory. Any failure along the way
    // returns an empty path.
    if (!runProcess("zip", {"-q", "-j", program, work + "/InstallDesc", work + "/romfs.bin"}).succeeded())
        return QString();
    return program;
}
