/*
 * Implements "upgrade": collects the devices and the password into a headless device table, starts
 * a FileUpgradeDriver on the file for every ticked row, waits for the driver and the worker to
 * finish, and turns the per-device outcomes into the exit status. Status changes reach standard
 * output through a StatusPrinter that the table calls. A file that cannot be used stops the
 * command before any device is upgraded.
 */
#include "base/InputText.h"
#include "cli/CliCommand.h"
#include "cli/DeviceAccess.h"
#include "cli/OnvifAccess.h"
#include "cli/UpgradeRun.h"
#include "upgrade/FileUpgradeDriver.h"

namespace {

const char kUsage[] = "upgrade FILE ADDR[:PORT]|onvif://HOST[:PORT][/PATH]... [--user USER]  (upgrades the "
                      "devices side by side; a picture as FILE becomes a logo program, for devices of our own "
                      "protocol; password from QUILLMARK_PASSWORD or standard input)";

}   // namespace

static CliCommand upgradeCommand(
    "upgrade", kUsage, [](const QStringList &args) {
        CommandLine line("upgrade", QStringLiteral("Logs in to the devices and upgrades them side by side from a program "
                                                   "file, printing each device's status as it changes. A picture as "
                                                   "FILE becomes a start-up logo program."));
        line.addArgument(QStringLiteral("FILE"), QStringLiteral("the program file, or a picture for a logo"));
        line.addArgument(QStringLiteral("ADDR[:PORT]"),
                         QStringLiteral("a device's IPv4 address and TCP port (%1 when left out), or an ONVIF device as "
                                        "onvif://HOST[:PORT][/PATH] (upgraded with StartFirmwareUpgrade and an upload of "
                                        "FILE)")
                             .arg(kDeviceTcpPort));
        // Together with the required ADDR[:PORT] this takes one or more devices; argumentsFrom(1)
        // collects all of them.
        line.addRepeatedArgument(QStringLiteral("ADDR[:PORT]..."), QStringLiteral("more devices"));
        addUserOption(line);
        line.setNotes(QString::fromLatin1(kPasswordNotes)
                      + QStringLiteral("\nExit status: 0 when every device was upgraded, 3 when every device took the "
                                       "first of two programs and needs a second upgrade, 1 when any failed."));
        int exitCode = 0;
        if (!line.parse(args, &exitCode))
            return exitCode;
        const QString program = line.argument(0);
        const QStringList addresses = line.argumentsFrom(1);
        const QString user = userOption(line);

        StatusPrinter printer;
        // The column argument is ignored: each row's status text goes to the printer, which prints
        // only changes.
        HeadlessDeviceTable table([&printer](int row, int, const QString &text) { printer.print(row, text); });
        // This also reads the password; any bad or duplicate address ends the command before the
        // upgrade starts.
        if (!addUpgradeDevices(line, addresses, user, &printer, &table))
            return kUsageError;

        UpgradeWorker worker(table);
        FileUpgradeDriver jobs(worker);
        // Every row was added ticked, so checkedRows() covers all the devices given.
        switch (jobs.start(program, table.checkedRows())) {
        case FileUpgradeDriver::Start::Started:
            break;
        case FileUpgradeDriver::Start::ProgramUnreadable:
            cliErr(QStringLiteral("quillmark-cli upgrade: cannot read %1\n").arg(quotedInput(program)));
            return kUsageError;
        case FileUpgradeDriver::Start::ProgramEmpty:
            cliErr(QStringLiteral("quillmark-cli upgrade: %1 is empty\n").arg(quotedInput(program)));
            return kUsageError;
        case FileUpgradeDriver::Start::ProgramTooLarge:
            cliErr(QStringLiteral("quillmark-cli upgrade: %1 is larger than 2 GiB, more than a device takes\n")
                       .arg(quotedInput(program)));
            return kUsageError;
        case FileUpgradeDriver::Start::PictureNotLogo:
            cliErr(QStringLiteral("quillmark-cli upgrade: %1 is a picture, but only GIF, JPG and BMP pictures "
                                  "(named .gif, .jpg or .bmp) become a start-up logo\n")
                       .arg(quotedInput(program)));
            return kUsageError;
        // Any other start result is reported as a usage error with nothing to upgrade.
        default:
            return line.usageError(QStringLiteral("nothing to upgrade"));
        }
        // The driver is waited for before the worker, because the driver hands the jobs to the
        // worker; outcomes are read only once both are idle.
        jobs.waitForDriver();
        worker.waitUntilIdle(-1);
        for (int row = 0; row < table.rowCount(); ++row)
            if (const DeviceRecordList::Onvif onvif = table.records().onvif(row))
                warnIfPlainHttp(*onvif);
        return reportUpgradeOutcomes(worker, printer, table.rowCount());
    },
    JsonForm::Lines);
