#include "base/Ipv4Address.h"
#include "base/LocalText.h"
#include "cli/CliCommand.h"
#include "cli/CommandLine.h"
#include "cli/SearchOptions.h"
#include "devices/DeviceRowCells.h"
#include "devices/onvif/WsDiscovery.h"
#include "devices/sdk/SdkSettings.h"
#include "devices/sdk/SearchRanges.h"
#include "devices/search/CSearchDeviceThread.h"
#include "devices/search/OnvifMerge.h"
#include "devices/search/SearchMarks.h"
#include "maintenance/DeviceCsvExport.h"

#include <thread>

namespace {

// The three ONVIF fields after a device's line: Type, the ONVIF web address, its description.
QString onvifFields(const OnvifDevice *same)
{
    QString text = QLatin1Char('\t') + deviceTypeText(true, same != nullptr);
    if (same)
        text += QLatin1Char('\t') + escapedDeviceText(same->webAddress) + QLatin1Char('\t') + onvifDescription(*same);
    else
        text += QStringLiteral("\t\t");
    return text;
}

void printLines(const std::vector<SDK_CONFIG_NET_COMMON_V2> &devices, bool onvif,
                const std::vector<OnvifDevice> &onvifDevices, const OnvifMerge &merged)
{
    for (size_t row = 0; row < devices.size(); ++row) {
        QString text = searchResultLine(devices[row], int(row));
        if (onvif)
            text += onvifFields(merged.onvifOfNative[row] >= 0
                                    ? &onvifDevices[size_t(merged.onvifOfNative[row])] : nullptr);
        cliOut(text + QLatin1Char('\n'));
    }
    int row = int(devices.size());
    for (const OnvifDevice &device : merged.onvifOnly) {
        const QStringList cells{QString::number(++row), ipv4Text(device.address), QString(), QString(),
                                QString(), QString(), QString(), deviceTypeText(false, true),
                                escapedDeviceText(device.webAddress), onvifDescription(device)};
        cliOut(cells.join(QLatin1Char('\t')) + QLatin1Char('\n'));
    }
}

// CSV has the export's columns; a device only ONVIF answered has its address alone.
void printCsv(const std::vector<SDK_CONFIG_NET_COMMON_V2> &devices, const OnvifMerge &merged)
{
    QVector<DeviceExportRow> rows;
    for (size_t row = 0; row < devices.size(); ++row) {
        const QList<QString> cells = searchRowCells(devices[row], int(row));
        rows.append({cells[COL_IP], cells[COL_PORT], cells[COL_MAC], cells[COL_CLOUDID], cells[COL_VERSION],
                     cells[COL_DATE]});
    }
    for (const OnvifDevice &device : merged.onvifOnly)
        rows.append({ipv4Text(device.address), QString(), QString(), QString(), QString(), QString()});
    cliOut(QString::fromUtf8(deviceCsvText(rows)));
}

// A warning on standard error for every device a search mark flags; standard output stays the
// table's lines.
void warnMarked(const std::vector<SDK_CONFIG_NET_COMMON_V2> &devices)
{
    const std::vector<SearchMarks> marks = searchMarks(devices);
    for (size_t row = 0; row < devices.size(); ++row) {
        if (marks[row].marks == 0)
            continue;
        QString explanation = searchMarkExplanation(marks[row]);
        explanation.replace(QLatin1Char('\n'), QLatin1Char(' '));
        cliErr(QStringLiteral("quillmark-cli: warning: device %1 (%2 at %3): %4: %5\n")
                   .arg(row + 1)
                   .arg(marks[row].mac, marks[row].announced, searchMarkText(marks[row].marks),
                        explanation));
    }
}

} // namespace

static CliCommand searchCommand(
    "search", "search [--target ADDR[:PORT]] [--range SPEC] [--onvif] [--wait MS] [--csv]",
    [](const QStringList &args) {
        CommandLine line("search", QStringLiteral("Searches for devices and prints one line per device, the "
                                                  "device table's columns separated by tabs."));
        addSearchOptions(line);
        line.addOption(QStringLiteral("range"), QStringLiteral("SPEC"),
                       QStringLiteral("also send the search to every address of SPEC, one datagram each, "
                                      "instead of the setting Device/SearchRanges: comma-separated "
                                      "addresses, ranges FIRST-LAST and networks ADDRESS/BITS, at most "
                                      "%1 addresses, sent at Device/SearchRangeRate a second (at most %2)")
                           .arg(kMaxSearchRangeAddresses)
                           .arg(kMaxSearchRangeRate));
        line.addSwitch(QStringLiteral("onvif"),
                       QStringLiteral("also probe for ONVIF devices (WS-Discovery, to the setting "
                                      "Device/OnvifDestination, 239.255.255.250:3702 by default). Every line "
                                      "then has three more fields: Type (Native, ONVIF or both), the ONVIF web "
                                      "address and name / hardware / location; devices only ONVIF answered "
                                      "follow the others, with only their address filled of the first seven"));
        line.addSwitch(QStringLiteral("csv"),
                       QStringLiteral("print CSV instead (UTF-8, a header row, the columns the CSV export writes)"));
        int exitCode = 0;
        if (!line.parse(args, &exitCode))
            return exitCode;
        int waitMs = 5000;
        if (!readSearchOptions(line, &waitMs))
            return kUsageError;
        const QString rangeSpec =
            line.isSet(QStringLiteral("range")) ? line.value(QStringLiteral("range")) : searchRangesSetting();
        std::vector<uint32_t> rangeAddresses;
        QString rangeProblem;
        if (!parseSearchRanges(rangeSpec, &rangeAddresses, &rangeProblem)) {
            if (line.isSet(QStringLiteral("range")))
                return line.usageError(QStringLiteral("--range: %1").arg(rangeProblem));
            cliErr(QStringLiteral("quillmark-cli: %1: %2\n")
                       .arg(deviceSettingOrigin(QStringLiteral("SearchRanges")), rangeProblem));
            return 1;
        }
        const bool onvif = line.isSet(QStringLiteral("onvif"));
        proto::Endpoint onvifDestination;
        std::vector<OnvifDevice> onvifDevices;
        std::thread onvifProbe;
        if (onvif && onvifDestinationSetting(&onvifDestination))
            onvifProbe = std::thread([&] { onvifDevices = probeOnvifDevices(onvifDestination, waitMs); });
        bool capReached = false;
        const std::vector<SDK_CONFIG_NET_COMMON_V2> devices = searchLan(waitMs, &capReached, rangeAddresses);
        if (onvifProbe.joinable())
            onvifProbe.join();
        const OnvifMerge merged = mergeOnvifDevices(devices, onvifDevices);
        if (line.isSet(QStringLiteral("csv")))
            printCsv(devices, merged);
        else
            printLines(devices, onvif, onvifDevices, merged);
        warnMarked(devices);
        if (devices.empty() && merged.onvifOnly.empty()) {
            cliErr(QStringLiteral("quillmark-cli: no device answered\n"));
            return 1;
        }
        // The list is printed, but a script must not take it for the whole network.
        if (capReached) {
            cliErr(QStringLiteral("quillmark-cli: %1\n").arg(searchCapText(int(devices.size()))));
            return 3;
        }
        return 0;
    });
