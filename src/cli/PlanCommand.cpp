/*
 * Registers "plan". It reads START, the mask, the gateway, the count and the probe timeout, then
 * searches the LAN and picks the found devices that have a MAC, up to --count. CommissionPlan then
 * hands out addresses from START and passes over any address that answers an ICMP probe. The plan
 * goes out as the "plan" field: a CSV header followed by one record per row. Addresses that
 * answered go out as "passedOver". Exit 1 means no device answered or the plan is not Ready; exit
 * 3 means the search hit its cap, so the plan may leave devices out.
 */
#include "base/CsvText.h"
#include "cli/CliCommand.h"
#include "cli/CommandLine.h"
#include "cli/SearchOptions.h"
#include "devices/search/CSearchDeviceThread.h"
#include "network/CommissionPlan.h"

#include <QJsonArray>

// "plan" prints an address plan as CSV that "apply-plan" reads back (its extra columns, the
// present address and the check, are ignored there).
static CliCommand planCommand(
    "plan",
    "plan START [--mask M] [--gateway G] [--count N] [--probe-timeout MS] [--target ADDR[:PORT]] [--range SPEC] "
    "[--wait MS]",
    [](const QStringList &args) {
        CommandLine line("plan", QStringLiteral(
                                     "Searches for devices and plans one new address for each, counting up from START within the "
                                     "subnet: addresses held by a device found and addresses that answer a probe are passed over. "
                                     "Prints the plan as CSV (the file apply-plan reads); writes nothing to any device."));
        line.addArgument(QStringLiteral("START"), QStringLiteral("the first address to hand out"));
        line.addOption(QStringLiteral("mask"), QStringLiteral("M"), QStringLiteral("subnet mask (255.255.255.0)"));
        line.addOption(QStringLiteral("gateway"), QStringLiteral("G"),
                       QStringLiteral("gateway (the first host address of the subnet)"));
        line.addOption(QStringLiteral("count"), QStringLiteral("N"),
                       QStringLiteral("plan the first N devices found, in address order (all)"));
        line.addOption(QStringLiteral("probe-timeout"), QStringLiteral("MS"),
                       QStringLiteral("how long to wait for an answer at each address, 1 to 60000 (500)"));
        addSearchOptions(line);
        int exitCode = 0;
        if (!line.parse(args, &exitCode))
            return exitCode;
        SearchScope scope;
        if (!readSearchOptions(line, &scope, &exitCode))
            return exitCode;
        // The default mask 0xFFFFFF00 is 255.255.255.0. The gateway is worked out only once the
        // mask is final.
        Ipv4Word start = 0, mask = 0xFFFFFF00u, gateway = 0;
        if (!line.readIpv4Address(QStringLiteral("START"), line.argument(0), &start))
            return kUsageError;
        if (line.isSet(QStringLiteral("mask"))
            && !line.readIpv4Address(QStringLiteral("--mask"), line.value(QStringLiteral("mask")), &mask))
            return kUsageError;
        gateway = (start & mask) | 1;
        if (line.isSet(QStringLiteral("gateway"))
            && !line.readIpv4Address(QStringLiteral("--gateway"), line.value(QStringLiteral("gateway")), &gateway))
            return kUsageError;
        // -1 stands for no limit; --count itself accepts 1 to 4096.
        int count = -1;
        if (line.isSet(QStringLiteral("count"))
            && !line.readNumber(QStringLiteral("--count"), line.value(QStringLiteral("count")), 1, 4096, &count))
            return kUsageError;
        int probeTimeout = 500;
        if (line.isSet(QStringLiteral("probe-timeout"))
            && !line.readNumber(QStringLiteral("--probe-timeout"), line.value(QStringLiteral("probe-timeout")), 1,
                                60000, &probeTimeout))
            return kUsageError;

        bool capReached = false;
        std::vector<uint32_t> cutSources;
        // searchLan sets capReached and fills cutSources when it stops at its cap. Its records
        // become the FoundDevice list that the plan's rows index into.
        const QList<FoundDevice> found =
            foundDevicesOf(searchLan(scope.waitMs, &capReached, scope.rangeAddresses, SdkScanWatch(), &cutSources));
        // Both fields are set empty first, so the report carries them even on the early returns
        // below.
        reportField(QStringLiteral("capReached"), capReached);
        reportField(QStringLiteral("passedOver"), QJsonArray());
        reportField(QStringLiteral("plan"), QJsonArray());
        if (found.isEmpty()) {
            cliErr(QStringLiteral("quillmark-cli: no device answered\n"));
            return 1;
        }
        if (capReached)
            cliWarn(QStringLiteral("quillmark-cli: %1\n").arg(searchCapText(int(found.size()), cutSources)));
        QList<int> devices;
        // Devices without a MAC are skipped and do not count toward --count. With count 2 and a
        // first device that lacks a MAC, indexes 1 and 2 are planned. The loop stops as soon as
        // count devices are chosen.
        for (int i = 0; i < found.size() && (count < 0 || devices.size() < count); ++i) {
            if (!found[i].mac.isEmpty())   // a plan file finds devices by their MAC
                devices.append(i);
        }
        // The plan keeps the found list; each row's device field is an index into plan.listed().
        CommissionPlan plan(found);
        const CommissionPlan::Status status =
            plan.planFromStart(devices, start, mask, gateway, icmpAddressProbe(probeTimeout));
        QJsonArray passedOver;
        // The answering addresses are reported and warned about even when the plan fails, so the
        // output shows which addresses were skipped.
        for (Ipv4Word address : plan.answering()) {
            passedOver.append(ipv4Text(address));
            cliWarn(QStringLiteral("quillmark-cli: %1 answers on the network: passed over\n").arg(ipv4Text(address)));
        }
        reportField(QStringLiteral("passedOver"), passedOver);
        // Only a Ready status goes on to print rows. Any other status is printed with its
        // statusText and exits 1.
        if (status != CommissionPlan::Status::Ready) {
            cliErr(QStringLiteral("quillmark-cli: %1\n").arg(CommissionPlan::statusText(status)));
            return 1;
        }
        // The plain form is CSV: its header row, then one record per item.
        reportField(QStringLiteral("plan"), QJsonArray(),
                    csvRecord({QStringLiteral("MAC"), QStringLiteral("Present IP"), QStringLiteral("IP"),
                               QStringLiteral("Mask"), QStringLiteral("Gateway"), QStringLiteral("Check")}));
        for (const CommissionRow &row : plan.rows()) {
            const FoundDevice &device = plan.listed()[row.device];
            const QJsonObject item{{QStringLiteral("mac"), device.mac},
                                   {QStringLiteral("presentAddress"), ipv4Text(device.address)},
                                   {QStringLiteral("address"), ipv4Text(row.planned)},
                                   {QStringLiteral("mask"), ipv4Text(row.mask)},
                                   {QStringLiteral("gateway"), ipv4Text(row.gateway)},
                                   {QStringLiteral("check"), CommissionPlan::checkText(row)}};
            // Each row becomes a JSON object, and a plain CSV record in the header's column order.
            reportItem(QStringLiteral("plan"), item,
                       csvRecord({device.mac, ipv4Text(device.address), ipv4Text(row.planned), ipv4Text(row.mask),
                                  ipv4Text(row.gateway), CommissionPlan::checkText(row)}));
        }
        // 3 marks a plan built from a search that was cut off.
        return capReached ? 3 : 0;
    });
