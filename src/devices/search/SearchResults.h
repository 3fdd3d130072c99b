#pragma once
// Turns the raw answer buffer of a LAN search into the list the device table shows: one entry per
// MAC address, announced address and source address (the last copy wins), ordered by address.
#include "devices/records/DeviceRecords.h"

#include <cstdint>
#include <vector>

// The ordering key of an address a.b.c.d: a*255^3 + b*255^2 + c*255 + d in unsigned 32-bit
// arithmetic. The base is 255, so neighbouring addresses such as 10.0.0.255 and 10.0.1.0 share a key.
uint32_t searchOrderKey(const uint8_t hostIP[4]);

// Reads bytesWritten / 560 records from buffer (a partial record at the end is ignored), drops
// records without a MAC text, keeps the last record of every MAC text with one announced and
// source address (HostIP, SourceIP) and orders the rest by
// searchOrderKey. Records with equal keys come in descending order of their MAC text.
std::vector<SDK_CONFIG_NET_COMMON_V2> uniqueDevicesInAddressOrder(const void *buffer,
                                                                  int bytesWritten);
