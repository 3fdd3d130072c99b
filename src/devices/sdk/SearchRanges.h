#pragma once
// Address ranges the search is also sent to, one unicast datagram per address, so that devices
// behind routers (which never pass a broadcast on) are found too.
#include <QString>

#include <cstdint>
#include <vector>

// The most addresses one search sends to: at the default rate of 1,000 datagrams a second this
// adds about four seconds to a search.
constexpr int kMaxSearchRangeAddresses = 4096;
// The default, and the highest, number of range datagrams sent a second.
constexpr int kMaxSearchRangeRate = 1000;

// Reads a list of ranges separated by commas, each one of
//   10.1.2.7               one address
//   10.1.2.1-10.1.2.254    first to last, inclusive
//   10.1.2.1-254           the same, the last address given by its last number
//   10.1.3.0/24            a network; its network and broadcast addresses are left out up to /30
// Addresses are strict dotted quads; 0.0.0.0/8 and 224.0.0.0 upwards (multicast, broadcast) are
// refused. The addresses come out in the order given, each once; together at most
// kMaxSearchRangeAddresses. On a refusal *problem names the entry and the reason, and *addresses
// is left empty. An empty or blank list is no range at all (true, nothing).
bool parseSearchRanges(const QString &spec, std::vector<uint32_t> *addresses, QString *problem);

// The ranges of the setting Device/SearchRanges (QUILLMARK_SEARCHRANGES), as text.
QString searchRangesSetting();
// Datagrams a second for range searches: Device/SearchRangeRate (QUILLMARK_SEARCHRANGERATE),
// 1 to kMaxSearchRangeRate; kMaxSearchRangeRate when unset or not a number, and higher values are
// cut to it.
int searchRangeRateSetting();
