#include "upgrade/UpgradeStatusChannel.h"

#include "base/Socket.h"
#include "devices/DeviceTable.h"
#include "devices/sdk/DeviceSdk.h"
#include "upgrade/RowUpgradeTracker.h"
#include "upgrade/UpgradeMessages.h"
#include "upgrade/UpgradeStatusScan.h"

#include <cerrno>

namespace {

constexpr int kConnectAttempts = 3;
constexpr size_t kReceiveSize = 2048;

// Connects to the device's status channel; an invalid socket with the last attempt's error code
// in *error, or when the stop flag was raised meanwhile.
proto::Socket connectToDevice(RowUpgradeTracker &job, const DEV_INFO &record,
                              const StatusChannelSettings &settings, int *error)
{
    *error = EINVAL;
    const QByteArray address = fieldText(record.szIP);
    proto::Endpoint device;
    // A plain dotted address only: the record's text names no port of its own.
    if (address.contains(':') || !proto::Endpoint::parse(address.toStdString(), settings.port, &device))
        return proto::Socket();
    for (int attempt = 0; attempt < kConnectAttempts && !job.stopRaised(); ++attempt) {
        proto::IoStatus status = proto::IoStatus::Error;
        proto::Socket socket = proto::tcpConnect(device, settings.connectTimeoutMs, &status, error,
                                                 &job.socketWaker());
        if (socket.valid())
            return socket;
    }
    return proto::Socket();
}

// Follows the channel until its final status, the stop flag or a failure.
void follow(RowUpgradeTracker &job, const proto::Socket &socket, const StatusChannelSettings &settings)
{
    UpgradeStatusReader reader;
    char buffer[kReceiveSize];
    while (!job.stopRaised()) {
        int error = 0;
        const proto::WaitStatus wait =
            proto::waitReadable(socket, job.socketWaker(), proto::Deadline(settings.waitMs), &error);
        if (wait == proto::WaitStatus::Woken)
            return;   // woken only together with the stop flag
        if (wait == proto::WaitStatus::Timeout)
            continue;
        if (wait == proto::WaitStatus::Error) {
            job.wakeUpEvent().waitFor(std::chrono::milliseconds(settings.failedWaitPauseMs));
            job.show(withSpacedCode(kSelectFailedText, error));
            return;
        }
        size_t received = 0;
        const proto::IoStatus status =
            proto::receiveSome(socket, buffer, sizeof buffer, &received, proto::Deadline(0), &error);
        if (status == proto::IoStatus::Timeout)
            continue;   // readable, yet nothing to read after all
        if (status == proto::IoStatus::Closed) {
            if (!job.stopRaised())
                job.show(upgradeText(kStatusClosedText));
            return;
        }
        if (status != proto::IoStatus::Ok) {
            // A stream socket that failed stays failed: going on would only spin.
            job.show(withSpacedCode(kRecvErrorText, error));
            return;
        }
        const StatusScan scan = reader.feed(buffer, received);
        for (const int percent : scan.progress)
            job.showDeviceProgress(percent);
        // The channel is plain TCP: anyone on the segment can speak on it, so its final status
        // decides nothing. The outcome is the session's, which the device signs by its TLS key.
        if (scan.finalStatus != 0)
            return;
    }
}

}   // namespace

void logoutRowSession(DeviceTable &rows, int row, int loginId)
{
    if (loginId <= 0)
        return;
    bool held = false;
    rows.records().modifyRow(row, [&](DEV_INFO &live) {
        if (live.lLoginID == loginId) {
            live.lLoginID = 0;
            held = true;
        }
    });
    if (held)
        deviceSdk().SdkLogout(loginId);
}

void watchUpgradeStatus(RowUpgradeTracker &job, DeviceTable &rows, const StatusChannelSettings &settings)
{
    job.wakeUpEvent().wait();
    job.wakeUpEvent().reset();
    if (job.stopRaised())
        return;
    DEV_INFO record{};
    if (!rows.copyRowRecord(job.row, &record) || record.nPort == 0)
        return;
    int error = 0;
    const proto::Socket socket = connectToDevice(job, record, settings, &error);
    if (!socket.valid()) {
        if (!job.stopRaised())
            job.show(withSpacedCode(kConnectFailedText, error));
        return;
    }
    follow(job, socket, settings);
}
