#pragma once
// Plans the addresses of a batch assignment: every checked device in table order receives the
// next address counting up from the start address in the last octet, passing over the
// addresses that unchecked devices hold. The whole plan is made before anything is written,
// so a batch that cannot be completed is refused before the first device changes.
#include "base/Ipv4Address.h"

#include <vector>

struct BatchRow {
    bool checked = false;
    bool hasRecord = false;   // rows without a device record are passed over
    Ipv4Word address = 0;     // the device's present address
};

struct BatchAssignment {
    int row;
    Ipv4Word address;
};

struct BatchPlan {
    enum Status {
        Ready,           // assignments holds one address per checked device, in row order
        TooFewDevices,   // fewer than two checked devices
        Shortage,        // the addresses up to .254 do not suffice
    };
    Status status = TooFewDevices;
    std::vector<BatchAssignment> assignments;
};

BatchPlan planBatchAddresses(const std::vector<BatchRow> &rows, Ipv4Word start);
