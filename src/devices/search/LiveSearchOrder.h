#pragma once
// Where each search answer goes in the device table while the search is still running, so that
// the table grows into exactly the list the whole search gives (uniqueDevicesInAddressOrder): one
// row per MAC text, announced address and source address holding that answer's latest copy, rows
// ordered by searchOrderKey, equal keys in descending order of (MAC text, announced address,
// source). Answers without a MAC text have no place.
#include "devices/records/DeviceRecords.h"

#include <QString>

#include <cstdint>
#include <tuple>
#include <vector>

class LiveSearchOrder {
public:
    struct Place {
        int removedRow = -1;   // the row of the device's earlier answer, to remove first; -1: none
        int row = -1;          // the row the answer goes to (after that removal); -1: no place
    };

    // Takes the answer into the order and tells where its row goes.
    Place add(const SDK_CONFIG_NET_COMMON_V2 &answer);
    int size() const { return int(m_rows.size()); }
    void clear();

private:
    using Identity = std::tuple<QString, uint32_t, uint32_t>;   // MAC text, announced address, source
    struct Entry {
        uint32_t key;
        Identity identity;
    };
    static bool before(const Entry &a, const Entry &b);
    int rowOf(const Entry &entry) const;

    std::vector<Entry> m_rows;   // in table order
};
