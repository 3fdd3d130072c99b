/*
 * Registers online-upgrade, which logs in to up to kMaxOnlineDownloads devices, downloads each
 * one's newest firmware from the update server side by side, and installs it. A
 * HeadlessDeviceTable stands in for the device list, and its callback passes each status change to
 * a StatusPrinter. The same printer is given to addUpgradeDevices and at the end to
 * reportUpgradeOutcomes. OnlineUpgradeJobs is built over the table and an UpgradeWorker and is
 * started on the table's checked rows.
 */
#include "cli/CliCommand.h"
#include "cli/DeviceAccess.h"
#include "cli/UpgradeRun.h"
#include "online/OnlineMessages.h"
#include "online/OnlineUpgradeJobs.h"

#include <QDir>

namespace {

const char kUsage[] = "online-upgrade ADDR[:PORT]... [--user USER]  (downloads each device's newest firmware from "
                      "the update server side by side, then installs it; password from QUILLMARK_PASSWORD or "
                      "standard input)";
}   // namespace

static CliCommand onlineUpgradeCommand(
    "online-upgrade", kUsage, [](const QStringList &args) {
        CommandLine line("online-upgrade",
                         QStringLiteral("Logs in to the devices, downloads each one's newest firmware from the update "
                                        "server side by side into Programs/ADDR, then upgrades them with it, printing "
                                        "each device's status as it changes (\"Newest\": nothing newer to install)."));
        line.addArgument(QStringLiteral("ADDR[:PORT]"),
                         QStringLiteral("a device's IPv4 address and TCP port (%1 when left out)").arg(kDeviceTcpPort));
        line.addRepeatedArgument(QStringLiteral("ADDR[:PORT]..."), QStringLiteral("more devices"));
        addUserOption(line);
        line.setNotes(QString::fromLatin1(kPasswordNotes)
                      + QStringLiteral("\nThe server is QUILLMARK_UPDATESERVER, else UpdateServer in section [Online] of "
                                       "Config.ini. The downloads go to the folder Programs in QUILLMARK_DATAFOLDER, else "
                                       "in DataFolder of section [Online], else beside the executable; it is emptied first."
                                       "\nExit status: 0 when every device was upgraded, 3 when every device took the "
                                       "first of two programs and needs a second upgrade, 1 when any was not upgraded "
                                       "(\"Newest\" included)."));
        int exitCode = 0;
        if (!line.parse(args, &exitCode))
            return exitCode;
        const QStringList addresses = line.argumentsFrom(0);
        const QString user = userOption(line);

        // Checked before the server setting is read or any device is contacted, so too many
        // addresses cost nothing.
        if (addresses.size() > kMaxOnlineDownloads)
            return line.usageError(QStringLiteral("at most %1 devices at once").arg(kMaxOnlineDownloads));
        UpdateServerSetting server;
        if (!readUpdateServer(&server))
            return kUsageError;

        StatusPrinter printer;
        // The callback captures printer by reference. Both live to the end of this function, so
        // the table can call it for as long as it is used.
        HeadlessDeviceTable table([&printer](int row, int, const QString &text) { printer.print(row, text); });
        if (!addUpgradeDevices(line, addresses, user, &printer, &table))
            return kUsageError;

        UpgradeWorker worker(table);
        OnlineUpgradeJobs jobs(table, worker);
        const QString folder = onlineProgramsFolder();
        // Only Started goes on. A folder that cannot be prepared is named on standard error and
        // exits with kSomeNotUpgraded; any other outcome counts as having nothing to upgrade.
        switch (jobs.start(server.address, table.checkedRows(), folder)) {
        case OnlineUpgradeJobs::Start::Started:
            break;
        case OnlineUpgradeJobs::Start::FolderFailed:
            cliErr(QStringLiteral("quillmark-cli online-upgrade: %1 %2\n")
                       .arg(onlineText(kProgramsFolderFailedText), QDir::toNativeSeparators(folder)));
            return kSomeNotUpgraded;
        default:
            return line.usageError(QStringLiteral("nothing to upgrade"));
        }
        // The jobs, which were given the worker, are waited for first. Only then does waiting for
        // the worker to go idle come before the outcomes are counted over every row of the table.
        jobs.wait();
        worker.waitUntilIdle(-1);
        return reportUpgradeOutcomes(worker, printer, table.rowCount());
    },
    JsonForm::Lines);
