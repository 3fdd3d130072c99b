#include "devices/sdk/DeviceSdk.h"

#include "devices/sdk/NetworkDeviceSdk.h"

#include <mutex>
#include <vector>

namespace {

std::mutex g_sdkMutex;
std::shared_ptr<DeviceSdk> g_sdk;
// Replaced SDKs stay alive: callers may still hold the reference deviceSdk() gave them.
std::vector<std::shared_ptr<DeviceSdk>> g_replaced;

}   // namespace

DeviceSdk &deviceSdk()
{
    std::lock_guard<std::mutex> lock(g_sdkMutex);
    if (!g_sdk)
        g_sdk = std::make_shared<NetworkDeviceSdk>();
    return *g_sdk;
}

void setDeviceSdk(std::shared_ptr<DeviceSdk> sdk)
{
    std::lock_guard<std::mutex> lock(g_sdkMutex);
    if (g_sdk)
        g_replaced.push_back(std::move(g_sdk));
    g_sdk = std::move(sdk);
}
