#include "devices/search/CSearchDeviceThread.h"

#include "devices/sdk/DeviceSdk.h"
#include "devices/search/SearchResults.h"

#include <QDebug>
#include <algorithm>
#include <vector>

CSearchDeviceThread::CSearchDeviceThread()
    : QThread(nullptr)
{
}

std::vector<SDK_CONFIG_NET_COMMON_V2> searchLan(int waitMs)
{
    std::vector<char> buffer(SDK_SCAN_BUFFER_SIZE, 0);
    int bytesWritten = 0;
    const bool done =
        deviceSdk().SdkScanLan(buffer.data(), int(buffer.size()), &bytesWritten, waitMs) != 0;
    // Never trust the count beyond the buffer we handed over.
    bytesWritten = std::clamp(bytesWritten, 0, int(buffer.size()));
    qDebug().noquote() << QStringLiteral("search device:%1")
                              .arg(bytesWritten / int(sizeof(SDK_CONFIG_NET_COMMON_V2)));
    if (!done)
        return {};
    return uniqueDevicesInAddressOrder(buffer.data(), bytesWritten);
}

void CSearchDeviceThread::run()
{
    const std::vector<SDK_CONFIG_NET_COMMON_V2> devices = searchLan(nSearchTime);
    // Answers that all lack a MAC text count as nothing found: the panel must leave the
    // searching state either way.
    if (devices.empty()) {
        emit stop();
        return;
    }
    for (const SDK_CONFIG_NET_COMMON_V2 &record : devices)
        emit deviceSearch(record);
}
