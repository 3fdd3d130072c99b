// xls-append: appends one device row to a workbook exactly as the device panel's export does.
#include "cli/CliCommand.h"
#include "cli/CommandLine.h"
#include "maintenance/DeviceExport.h"

// Appends one device row to a workbook through exportDevices, the same call the device panel's
// export uses, and prints the new row's number.
static CliCommand xlsAppendCommand(
    "xls-append", "xls-append FILE IP PORT MAC CLOUDID VERSION DATE", [](const QStringList &args) {
        CommandLine line("xls-append", QStringLiteral("Appends one device row to an Excel 97-2003 workbook as the "
                                                      "device panel's export does, and prints its row number."));
        line.addArgument(QStringLiteral("FILE"), QStringLiteral("the workbook, made when it does not exist"));
        line.addArgument(QStringLiteral("IP"), QStringLiteral("the device's IPv4 address"));
        line.addArgument(QStringLiteral("PORT"), QStringLiteral("its TCP port, 1 to 65535"));
        line.addArgument(QStringLiteral("MAC"), QStringLiteral("its MAC address"));
        line.addArgument(QStringLiteral("CLOUDID"), QStringLiteral("its cloud ID"));
        line.addArgument(QStringLiteral("VERSION"), QStringLiteral("its firmware version"));
        line.addArgument(QStringLiteral("DATE"), QStringLiteral("its build date"));
        int exitCode = 0;
        if (!line.parse(args, &exitCode))
            return exitCode;
        Ipv4Word address = 0;
        uint16_t port = 0;
        // IP and PORT are only validated here; the row stores the arguments as they were typed,
        // not the parsed values.
        if (!line.readIpv4Address(QStringLiteral("IP"), line.argument(1), &address)
            || !line.readPort(QStringLiteral("PORT"), line.argument(2), &port))
            return kUsageError;
        const DeviceExportRow row{line.argument(1), line.argument(2), line.argument(3),
                                  line.argument(4), line.argument(5), line.argument(6)};
        const DeviceExportResult result = exportDevices(line.argument(0), {row});
        if (!result.succeeded()) {
            QString text = deviceExportMessage(result);
            // The detail text is added to the message for every failure except SaveFailed.
            if (!result.detail.isEmpty() && result.status != DeviceExportResult::SaveFailed)
                text += QStringLiteral(" (%1)").arg(result.detail);
            cliErr(text + QLatin1Char('\n'));
            return 1;
        }
        reportField(QStringLiteral("file"), line.argument(0));
        // firstRow is the row of the single appended device, because the list holds only one row.
        reportField(QStringLiteral("row"), result.firstRow, QStringLiteral("row %1\n").arg(result.firstRow));
        return 0;
    });
