/*
 * Plans a batch in two passes. The first pass counts the checked rows that have a record and
 * collects the addresses held by the unchecked ones. The second pass gives each checked row the
 * next free address in the start address's /24 segment.
 */
#include "network/addressing/BatchAddressPlan.h"

#include <algorithm>

BatchPlan planBatchAddresses(const std::vector<BatchRow> &rows, Ipv4Word start)
{
    BatchPlan plan;
    std::vector<Ipv4Word> held;
    int checked = 0;
    for (const BatchRow &row : rows) {
        if (!row.hasRecord)
            continue;
        if (row.checked)
            ++checked;
        else
            held.push_back(row.address);
    }
    // Returning here keeps the default status TooFewDevices, with no assignments.
    if (checked < 2)
        return plan;

    const Ipv4Word prefix = start & 0xFFFFFF00u;
    unsigned lastOctet = start & 0xFF;
    for (int i = 0; i < int(rows.size()); ++i) {
        if (!rows[i].hasRecord || !rows[i].checked)
            continue;
        // Held addresses are compared in full, so only those in the same /24 block an octet.
        // Example: start .10 and an unchecked device on .11 give two checked rows .10 and .12.
        while (lastOctet <= 254
               && std::find(held.begin(), held.end(), prefix | lastOctet) != held.end())
            ++lastOctet;
        if (lastOctet > 254) {
            plan.status = BatchPlan::Shortage;
            plan.assignments.clear();
            return plan;
        }
        plan.assignments.push_back({i, prefix | lastOctet});
        ++lastOctet;
    }
    plan.status = BatchPlan::Ready;
    return plan;
}
