/*
 * Turns the device table into a batch plan, then writes each planned address and reports every
 * step to the caller. planBatchForRows gives planBatchAddresses one entry per table row.
 * writeBatchAddresses walks the plan's assignments in order, taking ONVIF rows through their
 * session and the rest through the write without log-in.
 */
#include "network/BatchAddressing.h"

#include "devices/DeviceKind.h"
#include "devices/sdk/DeviceSdk.h"
#include "network/NetRecordWrite.h"

BatchPlan planBatchForRows(const DeviceTable &rows, Ipv4Word start)
{
    const QList<int> checked = rows.checkedRows();
    std::vector<BatchRow> table;
    for (int row = 0; row < rows.rowCount(); ++row) {
        DEV_INFO record{};
        const bool hasRecord = rows.copyRowRecord(row, &record);
        // Rows without a record count as holding address 0.
        table.push_back({checked.contains(row), hasRecord,
                         hasRecord ? ipv4FromBytes(record.NetCommon.HostIP) : 0});
    }
    return planBatchAddresses(table, start);
}

void writeBatchAddresses(DeviceTable &rows, const BatchPlan &plan, Ipv4Word mask,
                         Ipv4Word gateway, const QByteArray &password,
                         const std::function<void(BatchStep)> &report)
{
    for (const BatchAssignment &assignment : plan.assignments) {
        DEV_INFO record{};
        // A row whose record cannot be copied is passed over without any report.
        if (!rows.copyRowRecord(assignment.row, &record))
            continue;
        if (const std::shared_ptr<OnvifRow> onvif = onvifRowOf(rows, assignment.row)) {
            if (!gatewayInSubnet(assignment.address, mask, gateway))
                report(BatchStep::GatewayOutsideSubnet);
            report(BatchStep::Writing);
            bool restartNeeded = false;
            if (writeOnvifAddress(*onvif, assignment.address, mask, gateway, &restartNeeded) > 0) {
                // Only a write that returns above 0 stores the ONVIF row's record back into the
                // table.
                storeOnvifRecord(rows, assignment.row, *onvif);
                report(BatchStep::Written);
            } else {
                report(BatchStep::WriteRefused);
            }
            continue;
        }
        const NET_COMMON_CONFIG net = batchNetRecord(record.NetCommon, assignment.address, mask,
                                                     gateway, password);
        if (!recordGatewayInSubnet(net))
            report(BatchStep::GatewayOutsideSubnet);
        report(BatchStep::Writing);
        const int result = writeNetRecordWithoutLogin(net);
        // Results 0 and 1 both count as written; the login ID held in the row's record is then
        // logged out.
        if (result == 0 || result == 1) {
            report(BatchStep::Written);
            deviceSdk().SdkLogout(record.lLoginID);
        } else {
            report(BatchStep::WriteRefused);
        }
    }
}
