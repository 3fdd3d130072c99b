#include "cli/CliCommand.h"
#include "cli/CommandLine.h"
#include "cli/SearchOptions.h"
#include "devices/search/CSearchDeviceThread.h"
#include "devices/DeviceRows.h"
#include "maintenance/DeviceCsvExport.h"

static CliCommand searchCommand(
    "search", "search [--target ADDR[:PORT]] [--wait MS] [--csv]", [](const QStringList &args) {
        CommandLine line("search", QStringLiteral("Searches for devices and prints one line per device, the "
                                                  "device table's columns separated by tabs."));
        addSearchOptions(line);
        line.addSwitch(QStringLiteral("csv"),
                       QStringLiteral("print CSV instead (UTF-8, a header row, the columns the CSV export writes)"));
        int exitCode = 0;
        if (!line.parse(args, &exitCode))
            return exitCode;
        int waitMs = 5000;
        if (!readSearchOptions(line, &waitMs))
            return kUsageError;
        bool capReached = false;
        const std::vector<SDK_CONFIG_NET_COMMON_V2> devices = searchLan(waitMs, &capReached);
        if (line.isSet(QStringLiteral("csv"))) {
            QVector<DeviceExportRow> rows;
            for (size_t row = 0; row < devices.size(); ++row) {
                const QList<QString> cells = searchRowCells(devices[row], int(row));
                rows.append({cells[COL_IP], cells[COL_PORT], cells[COL_MAC], cells[COL_CLOUDID],
                             cells[COL_VERSION], cells[COL_DATE]});
            }
            cliOut(QString::fromUtf8(deviceCsvText(rows)));
        } else {
            for (size_t row = 0; row < devices.size(); ++row)
                cliOut(searchResultLine(devices[row], int(row)) + QLatin1Char('\n'));
        }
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
