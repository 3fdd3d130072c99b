/*
 * Thin wrappers over deviceSdk() for reboot and factory reset.
 */
#include "maintenance/DeviceOperations.h"

#include "devices/records/ConfigRecords.h"
#include "devices/sdk/DeviceSdk.h"
#include "devices/session/LoginLogout.h"

#include <cstring>

bool rebootDevice(DEV_INFO &record)
{
    // A zero result counts as failure, and the record keeps its session.
    if (deviceSdk().SdkReboot(record.lLoginID, 0, REBOOT_TIMEOUT_MS) == 0)
        return false;
    logoutDevice(record);
    return true;
}

int writeFactoryReset(int loginId, int timeoutMs)
{
    CONFIG_FACTORY_RESET request{};
    std::memset(request.bFlags, 1, sizeof request.bFlags);   // restore every part
    return deviceSdk().SdkWriteConfig(loginId, CMD_FACTORY_RESET, -1, &request, sizeof request,
                                      timeoutMs);
}

bool factoryResetSucceeded(int result)
{
    // Every non-negative result counts; of the negative ones, only SDK_TIMEOUT does.
    return result >= 0 || result == SDK_TIMEOUT;
}
