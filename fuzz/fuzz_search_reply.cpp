// The search-answer parser and the record conversion that follows it in the device table.
#include "devices/sdk/LanDiscovery.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SDK_CONFIG_NET_COMMON_V2 record;
    // Sequence 0 and the sequence the input itself carries, so that both paths are reached.
    uint32_t sequence = 0;
    if (size >= 12)
        sequence = uint32_t(data[8]) | uint32_t(data[9]) << 8 | uint32_t(data[10]) << 16
                 | uint32_t(data[11]) << 24;
    for (uint32_t s : {0u, sequence}) {
        if (parseSearchReply(data, size, s, &record)) {
            const DEV_INFO info = DevInfoFromSearchRecord(record, 0);
            if (info.szIP[sizeof info.szIP - 1] != 0 || info.szCloudID[sizeof info.szCloudID - 1] != 0)
                __builtin_trap();
        }
    }
    return 0;
}
