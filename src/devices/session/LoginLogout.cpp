/*
 * Wraps the SDK's log-in and log-out calls for one DEV_INFO, using lLoginID as the record's
 * session state: positive while logged in, zero after a logout.
 */
#include "devices/session/LoginLogout.h"

#include "devices/sdk/DeviceSdk.h"

bool loginDevice(DEV_INFO &record, int *errorCode)
{
    int error = 0;
    // A listed device is expected to be itself: another MAC at its address is refused.
    record.lLoginID = record.NetCommon.Mac[0]
                        ? deviceSdk().SdkLoginExpecting(record.NetCommon.Mac, record.szIP, uint16_t(record.nPort),
                                                        record.szUserName, record.szPassword, &record.DeviceInfo, &error)
                        : deviceSdk().SdkLogin(record.szIP, uint16_t(record.nPort), record.szUserName,
                                               record.szPassword, &record.DeviceInfo, 1, &error);
    if (errorCode)
        *errorCode = error;
    return record.lLoginID > 0;
}

void logoutDevice(DEV_INFO &record)
{
    // Records that are not logged in are skipped, so a second call does nothing.
    if (record.lLoginID > 0) {
        deviceSdk().SdkLogout(record.lLoginID);
        record.lLoginID = 0;
    }
}
