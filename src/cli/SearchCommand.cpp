#include "cli/CliCommand.h"
#include "devices/search/CSearchDeviceThread.h"
#include "devices/DeviceRows.h"
#include "devices/sdk/SdkSettings.h"

static CliCommand searchCommand(
    "search", "search [--target ADDR[:PORT]] [--wait MS]", [](const QStringList &args) {
        int waitMs = 5000;
        for (int i = 0; i < args.size(); ++i) {
            const bool hasValue = i + 1 < args.size();
            if (args[i] == QLatin1String("--target") && hasValue) {
                // A mistyped target must not fall back to searching every network the PC is on.
                const QString target = args[++i];
                QStringList rejected;
                if (SdkSettings::parseDestinations(target, kDefaultSearchPort, &rejected).empty()
                    || !rejected.isEmpty()) {
                    cliErr(QStringLiteral("quillmark-cli: --target needs ADDRESS[:PORT], not '%1'\n")
                               .arg(target));
                    return 2;
                }
                // The SDK takes its search destinations from this setting.
                qputenv("QUILLMARK_SEARCHDESTINATIONS", target.toLocal8Bit());
            } else if (args[i] == QLatin1String("--wait") && hasValue) {
                bool isNumber = false;
                waitMs = args[++i].toInt(&isNumber);
                if (!isNumber || waitMs < 0) {
                    cliErr(QStringLiteral("quillmark-cli: --wait needs milliseconds\n"));
                    return 2;
                }
            } else {
                cliErr(QStringLiteral("usage: quillmark-cli search [--target ADDR[:PORT]] [--wait MS]\n"));
                return 2;
            }
        }
        bool capReached = false;
        const std::vector<SDK_CONFIG_NET_COMMON_V2> devices = searchLan(waitMs, &capReached);
        for (size_t row = 0; row < devices.size(); ++row)
            cliOut(searchResultLine(devices[row], int(row)) + QLatin1Char('\n'));
        if (devices.empty()) {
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
