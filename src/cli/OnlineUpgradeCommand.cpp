#include "app/InputText.h"
#include "cli/CliCommand.h"
#include "cli/DeviceAccess.h"
#include "devices/DeviceRowsTable.h"
#include "online/OnlineTexts.h"
#include "online/OnlineUpgradeJobs.h"
#include "upgrade/UpgradeWorker.h"

#include <QDir>

#include <algorithm>
#include <mutex>

namespace {

const char kUsage[] = "online-upgrade ADDR[:PORT]... [--user USER]  (downloads each device's newest firmware from "
                      "the update server side by side, then installs it; password from QUILLMARK_PASSWORD or "
                      "standard input)";
// Exit statuses.
constexpr int kAllUpgraded = 0;
constexpr int kSomeNotUpgraded = 1;
constexpr int kNeedsSecondUpgrade = 3;   // every device took the patch firmware or the program

// One line per change of a device's status text: its address, then the text the device table
// would show.
class StatusPrinter {
public:
    void addDevice(const QString &address) { m_addresses << address; m_last << QString(); }
    void print(int row, const QString &text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (row < 0 || row >= m_addresses.size() || m_last[row] == text)
            return;
        m_last[row] = text;
        cliOut(m_addresses[row] + QLatin1Char(' ') + text + QLatin1Char('\n'));
    }

private:
    std::mutex m_mutex;
    QStringList m_addresses;
    QStringList m_last;
};

int exitStatus(const UpgradeWorker &worker, int devices)
{
    bool secondUpgrade = false;
    for (int row = 0; row < devices; ++row) {
        const UpgradeOutcome outcome = worker.outcome(row);
        if (outcome == UpgradeOutcome::NeedsSecondUpgrade)
            secondUpgrade = true;
        else if (outcome != UpgradeOutcome::Succeeded)
            return kSomeNotUpgraded;
    }
    return secondUpgrade ? kNeedsSecondUpgrade : kAllUpgraded;
}

} // namespace

static CliCommand onlineUpgradeCommand("online-upgrade", kUsage, [](const QStringList &args) {
    CommandLine line("online-upgrade",
                     QStringLiteral("Logs in to the devices, downloads each one's newest firmware from the update "
                                    "server side by side into Programs/ADDR, then upgrades them with it, printing "
                                    "each device's status as it changes (\"Newest\": nothing newer to install)."));
    line.addArgument(QStringLiteral("ADDR[:PORT]"),
                     QStringLiteral("a device's IPv4 address and TCP port (%1 when left out)").arg(kDeviceTcpPort));
    line.addRepeatedArgument(QStringLiteral("ADDR[:PORT]..."), QStringLiteral("more devices"));
    line.addOption(QStringLiteral("user"), QStringLiteral("USER"), QStringLiteral("the user to log in as (admin)"));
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
    const QString user = line.isSet(QStringLiteral("user")) ? line.value(QStringLiteral("user")) : QStringLiteral("admin");

    std::vector<std::pair<Ipv4Word, uint16_t>> devices;
    for (const QString &text : addresses) {
        Ipv4Word address = 0;
        uint16_t port = 0;
        if (!line.readIpv4Endpoint(QStringLiteral("ADDR[:PORT]"), text, kDeviceTcpPort, &address, &port))
            return kUsageError;
        if (std::find(devices.begin(), devices.end(), std::make_pair(address, port)) != devices.end())
            return line.usageError(QStringLiteral("%1 is listed twice").arg(quotedInput(text)));
        devices.emplace_back(address, port);
    }
    if (int(devices.size()) > kMaxOnlineDownloads)
        return line.usageError(QStringLiteral("at most %1 devices at once").arg(kMaxOnlineDownloads));

    const UpdateServerSetting server = updateServerSetting();
    if (server.state == UpdateServerSetting::NotConfigured) {
        cliErr(QStringLiteral("quillmark-cli: no update server configured (UpdateServer in section "
                              "[Online] of Config.ini, or QUILLMARK_UPDATESERVER)\n"));
        return kUsageError;
    }
    if (server.state == UpdateServerSetting::Malformed) {
        cliErr(QStringLiteral("quillmark-cli: the update server must be HOST[:PORT], not '%1'\n").arg(server.value));
        return kUsageError;
    }

    StatusPrinter printer;
    DeviceRowsTable table([&printer](int row, int, const QString &text) { printer.print(row, text); });
    QByteArray password;
    if (!readDevicePassword(line, &password))
        return kUsageError;
    for (size_t i = 0; i < devices.size(); ++i) {
        DEV_INFO record{};
        if (!deviceRecordFor(line, devices[i].first, devices[i].second, user, QStringLiteral("--user"), password,
                             &record))
            return kUsageError;
        printer.addDevice(addresses[int(i)]);
        table.addRow(record, true);
    }
    password.fill('\0');

    UpgradeWorker worker(table);
    OnlineUpgradeJobs jobs(table, worker);
    const QString folder = onlineProgramsFolder();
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
    jobs.wait();
    worker.waitUntilIdle(-1);
    return exitStatus(worker, table.rowCount());
});
