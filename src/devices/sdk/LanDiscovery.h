#pragma once
// The UDP side of the device protocol: LAN search and the write without log-in, sent to every
// search destination (docs/device-protocol.md, "Discovery and the write without log-in").
#include "base/Socket.h"
#include "devices/records/DeviceRecords.h"
#include "devices/sdk/DeviceSdk.h"

#include <vector>

// A search answer: exactly one frame SEARCH_REPLY with the request's sequence and a whole
// 560-byte record whose Mac is not empty. False for anything else.
bool parseSearchReply(const void *datagram, size_t size, uint32_t sequence,
                      SDK_CONFIG_NET_COMMON_V2 *out);

struct SearchOutcome {
    int result = 0;                     // 0 when the search ran, else an SDK error code
    int count = 0;                      // records gathered, one per MAC
    bool overflowed = false;            // another device answered when all maxRecords places were taken
    std::vector<uint32_t> cutSources;   // sources whose further devices were dropped (host order)
};

// Addresses the search is also sent to one by one, at most ratePerSecond datagrams a second.
struct RangeSend {
    std::vector<uint32_t> addresses;   // host order
    uint16_t port = 0;
    int ratePerSecond = 1000;
};

// Sends the search to every destination at once, then to each range address in turn, paced: a
// datagram leaves no sooner than 1/ratePerSecond after the one before, so no second ever holds
// more than ratePerSecond + 1 of them. Gathers search answers into records, back to back, with
// each answer's UDP source in its SourceIP, one per MAC (in its canonical form), announced address
// and source (the latest copy of an answer replaces its earlier one in place), until timeoutMs
// after the last datagram sent. Datagrams that are not an answer to this search take
// no place. Ends early when one device more than maxRecords answers, or when watch.stop is set.
// watch hears of every answer that takes or refreshes a place, right after it was stored.
// One source address takes at most maxPerSource places: its further devices are dropped (the
// source goes to cutSources and watch.onSourceCut once), so no host can fill the list alone.
SearchOutcome searchLan(const std::vector<proto::Endpoint> &destinations,
                        SDK_CONFIG_NET_COMMON_V2 *records, int maxRecords, int timeoutMs,
                        const RangeSend &ranges = RangeSend(),
                        const SdkScanWatch &watch = SdkScanWatch(),
                        int maxPerSource = SDK_SCAN_MAX_DEVICES);

// Writes a record without log-in to the device whose Mac the record names, proving the password
// the record holds. Only answers from deviceAddress (where the search saw the device; host order)
// are taken (the write's answer also from the record's new address). A challenge whose cost is
// not acceptable or lower than the device announced before, and a success without the device's
// signature, are passed over, as the device's own answer may follow. Returns the device's result
// (1, SDK_SAVED_RESTART_NEEDED, a log-in error); SDK_DEVICE_UNPROVEN when only unsigned successes
// came (or an error after one); SDK_ERR_GENERIC when only too cheap challenges came; SDK_TIMEOUT.
int writeWithoutLogin(const std::vector<proto::Endpoint> &destinations, int command, int flag,
                      const NET_COMMON_CONFIG &record, int timeoutMs, uint32_t deviceAddress);
