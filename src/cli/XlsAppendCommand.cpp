// xls-append: appends one device row to a workbook exactly as the device panel's export does.
#include "cli/CliCommand.h"
#include "maintenance/DeviceExport.h"

static CliCommand xlsAppendCommand(
    "xls-append", "xls-append FILE IP PORT MAC CLOUDID VERSION DATE", [](const QStringList &args) {
        if (args.size() != 7) {
            cliErr(QStringLiteral("usage: quillmark-cli xls-append FILE IP PORT MAC CLOUDID VERSION DATE\n"));
            return 2;
        }
        const DeviceExportRow row{args[1], args[2], args[3], args[4], args[5], args[6]};
        const DeviceExportResult result = exportDevices(args[0], {row});
        if (!result.succeeded()) {
            QString text = deviceExportMessage(result);
            if (!result.strDetail.isEmpty() && result.status != DeviceExportResult::SaveFailed)
                text += QStringLiteral(" (%1)").arg(result.strDetail);
            cliErr(text + QLatin1Char('\n'));
            return 1;
        }
        cliOut(QStringLiteral("row %1\n").arg(result.nFirstRow));
        return 0;
    });
