#pragma once
// The batch address assignment over the device table (the AutoconfigIP button): the plan from
// the table's rows, then one write without log-in per planned device. The dialog and the
// message boxes are BatchAddressPanel's.
#include "devices/DeviceTable.h"
#include "network/addressing/BatchAddressPlan.h"

#include <QByteArray>

#include <functional>

// The plan for the table: the ticked devices, in row order, around the addresses the others hold.
BatchPlan planBatchForRows(const DeviceTable &rows, Ipv4Word start);

enum class BatchStep {
    GatewayOutsideSubnet,   // the device's new gateway is outside its new subnet; written anyway
    Writing,                // the write to the device starts
    Written,                // the device took its address
    WriteRefused,           // the device refused (a wrong password) or did not answer
};

// Writes every assignment of plan in order, each with mask, gateway and the admin password
// (devices of our protocol: the write without log-in; ONVIF devices: through their session, the
// row's record following the device).
// report is called at each step of each device, before the next step.
void writeBatchAddresses(DeviceTable &rows, const BatchPlan &plan, Ipv4Word mask,
                         Ipv4Word gateway, const QByteArray &password,
                         const std::function<void(BatchStep)> &report);
