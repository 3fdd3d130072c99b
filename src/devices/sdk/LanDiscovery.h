#pragma once
// The UDP side of the device protocol: LAN search and the write without log-in, sent to every
// search destination (docs/device-protocol.md, "Discovery and the write without log-in").
#include "devices/records/DeviceRecords.h"
#include "devices/protocol/Socket.h"

#include <vector>

// A search answer: exactly one frame SEARCH_REPLY with the request's sequence and a whole
// 560-byte record whose Mac is not empty. False for anything else.
bool parseSearchReply(const void *datagram, size_t size, uint32_t sequence,
                      SDK_CONFIG_NET_COMMON_V2 *out);

struct SearchOutcome {
    int result = 0;           // 0 when the search ran, else an SDK error code
    int count = 0;            // records gathered, one per MAC
    bool overflowed = false;  // another device answered when all maxRecords places were taken
};

// Gathers search answers for timeoutMs into records, back to back, one per MAC text (the latest
// answer of a device replaces its earlier one in place). Datagrams that are not an answer to
// this search take no place. Ends early when one device more than maxRecords answers.
SearchOutcome searchLan(const std::vector<proto::Endpoint> &destinations,
                        SDK_CONFIG_NET_COMMON_V2 *records, int maxRecords, int timeoutMs);

// Writes a record without log-in to the device whose Mac the record names, proving the password
// the record holds. The device's result (1, SDK_SAVED_RESTART_NEEDED, a log-in error) or
// SDK_TIMEOUT / SDK_ERR_GENERIC.
int writeWithoutLogin(const std::vector<proto::Endpoint> &destinations, int command, int flag,
                      const NET_COMMON_CONFIG &record, int timeoutMs);
