#include "cli/CliCommand.h"
#include "cli/CommandLine.h"
#include "devices/search/CSearchDeviceThread.h"
#include "devices/DeviceRows.h"
#include "devices/sdk/SdkSettings.h"
#include "devices/sdk/SearchRanges.h"
#include "devices/onvif/WsDiscovery.h"
#include "devices/search/OnvifMerge.h"
#include "app/LocalText.h"
#include "network/addressing/Ipv4Address.h"

#include <algorithm>
#include <thread>

static CliCommand searchCommand(
    "search", "search [--target ADDR[:PORT]] [--range SPEC] [--onvif] [--wait MS]", [](const QStringList &args) {
        CommandLine line("search", QStringLiteral("Searches for devices and prints one line per device, the "
                                                  "device table's columns separated by tabs."));
        line.addOption(QStringLiteral("target"), QStringLiteral("ADDR[:PORT]"),
                       QStringLiteral("where to send the search, instead of the setting Device/SearchDestinations "
                                      "(a comma-separated list; port %1 when left out)")
                           .arg(kDefaultSearchPort));
        line.addOption(QStringLiteral("range"), QStringLiteral("SPEC"),
                       QStringLiteral("also send the search to every address of SPEC, one datagram each, "
                                      "instead of the setting Device/SearchRanges: comma-separated "
                                      "addresses, ranges FIRST-LAST and networks ADDRESS/BITS, at most "
                                      "%1 addresses, sent at Device/SearchRangeRate a second (at most %2)")
                           .arg(kMaxSearchRangeAddresses).arg(kMaxSearchRangeRate));
        line.addSwitch(QStringLiteral("onvif"),
                       QStringLiteral("also probe for ONVIF devices (WS-Discovery, to the setting "
                                      "Device/OnvifDestination, 239.255.255.250:3702 by default). Every line "
                                      "then has three more fields: Type (Native, ONVIF or both), the ONVIF web "
                                      "address and name / hardware / location; devices only ONVIF answered "
                                      "follow the others, with only their address filled of the first seven"));
        line.addOption(QStringLiteral("wait"), QStringLiteral("MS"),
                       QStringLiteral("how long to collect answers, 0 to 600000 milliseconds (5000)"));
        int exitCode = 0;
        if (!line.parse(args, &exitCode))
            return exitCode;
        int waitMs = 5000;
        if (line.isSet(QStringLiteral("wait"))
            && !line.readNumber(QStringLiteral("--wait"), line.value(QStringLiteral("wait")), 0, 600000, &waitMs))
            return kUsageError;
        if (line.isSet(QStringLiteral("target"))) {
            // Every entry is checked: a mistyped target must not fall back to searching every
            // network the PC is on.
            const QString target = line.value(QStringLiteral("target"));
            for (const QString &entry : target.split(QLatin1Char(','))) {
                Ipv4Word address = 0;
                uint16_t port = 0;
                if (!line.readIpv4Endpoint(QStringLiteral("--target"), entry, kDefaultSearchPort, &address, &port))
                    return kUsageError;
            }
            // The SDK takes its search destinations from this setting.
            qputenv("QUILLMARK_SEARCHDESTINATIONS", target.toLatin1());
        }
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
        for (size_t row = 0; row < devices.size(); ++row) {
            QString text = searchResultLine(devices[row], int(row));
            if (onvif) {
                const uint32_t address = ipv4FromBytes(devices[row].HostIP);
                const auto same = std::find_if(onvifDevices.cbegin(), onvifDevices.cend(),
                                               [&](const OnvifDevice &d) { return d.address == address; });
                text += QLatin1Char('\t') + deviceTypeText(true, merged.nativeAlsoOnvif[row]);
                if (same != onvifDevices.cend())
                    text += QLatin1Char('\t') + escapedDeviceText(same->webAddress) + QLatin1Char('\t')
                            + onvifDescription(*same);
                else
                    text += QStringLiteral("\t\t");
            }
            cliOut(text + QLatin1Char('\n'));
        }
        int row = int(devices.size());
        for (const OnvifDevice &device : merged.onvifOnly) {
            const QStringList cells{QString::number(++row), ipv4Text(device.address), QString(), QString(),
                                    QString(), QString(), QString(), deviceTypeText(false, true),
                                    escapedDeviceText(device.webAddress), onvifDescription(device)};
            cliOut(cells.join(QLatin1Char('\t')) + QLatin1Char('\n'));
        }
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
