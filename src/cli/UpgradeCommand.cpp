#include "app/InputText.h"
#include "cli/CliCommand.h"
#include "cli/DeviceAccess.h"
#include "devices/DeviceRowsTable.h"
#include "upgrade/UpgradeJobs.h"
#include "upgrade/UpgradeWorker.h"

#include <algorithm>
#include <mutex>

namespace {

const char kUsage[] = "upgrade FILE ADDR[:PORT]... [--user USER]  (upgrades the devices side by side; "
                      "a picture as FILE becomes a logo program; password from QUILLMARK_PASSWORD or "
                      "standard input)";
// Exit statuses.
constexpr int kAllUpgraded = 0;
constexpr int kSomeFailed = 1;
constexpr int kBadArguments = kUsageError;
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
            return kSomeFailed;
    }
    return secondUpgrade ? kNeedsSecondUpgrade : kAllUpgraded;
}

} // namespace

static CliCommand upgradeCommand("upgrade", kUsage, [](const QStringList &args) {
    CommandLine line("upgrade", QStringLiteral("Logs in to the devices and upgrades them side by side from a program "
                                               "file, printing each device's status as it changes. A picture as "
                                               "FILE becomes a start-up logo program."));
    line.addArgument(QStringLiteral("FILE"), QStringLiteral("the program file, or a picture for a logo"));
    line.addArgument(QStringLiteral("ADDR[:PORT]"),
                     QStringLiteral("a device's IPv4 address and TCP port (%1 when left out)").arg(kDeviceTcpPort));
    line.addRepeatedArgument(QStringLiteral("ADDR[:PORT]..."), QStringLiteral("more devices"));
    line.addOption(QStringLiteral("user"), QStringLiteral("USER"), QStringLiteral("the user to log in as (admin)"));
    line.setNotes(QString::fromLatin1(kPasswordNotes)
                  + QStringLiteral("\nExit status: 0 when every device was upgraded, 3 when every device took the "
                                   "first of two programs and needs a second upgrade, 1 when any failed."));
    int exitCode = 0;
    if (!line.parse(args, &exitCode))
        return exitCode;
    const QString program = line.argument(0);
    const QStringList addresses = line.argumentsFrom(1);
    const QString user = line.isSet(QStringLiteral("user")) ? line.value(QStringLiteral("user")) : QStringLiteral("admin");

    std::vector<std::pair<Ipv4Word, uint16_t>> devices;
    for (const QString &text : addresses) {
        Ipv4Word address = 0;
        uint16_t port = 0;
        if (!line.readIpv4Endpoint(QStringLiteral("ADDR[:PORT]"), text, kDeviceTcpPort, &address, &port))
            return kBadArguments;
        if (std::find(devices.begin(), devices.end(), std::make_pair(address, port)) != devices.end())
            return line.usageError(QStringLiteral("%1 is listed twice").arg(quotedInput(text)));
        devices.emplace_back(address, port);
    }

    StatusPrinter printer;
    DeviceRowsTable table([&printer](int row, int, const QString &text) { printer.print(row, text); });
    QByteArray password;
    if (!readDevicePassword(line, &password))
        return kBadArguments;
    for (size_t i = 0; i < devices.size(); ++i) {
        DEV_INFO record{};
        if (!deviceRecordFor(line, devices[i].first, devices[i].second, user, QStringLiteral("--user"), password,
                             &record))
            return kBadArguments;
        printer.addDevice(addresses[int(i)]);
        table.addRow(record, true);
    }
    password.fill('\0');

    UpgradeWorker worker(table);
    UpgradeJobs jobs(worker);
    switch (jobs.start(program, table.checkedRows())) {
    case UpgradeJobs::Start::Started:
        break;
    case UpgradeJobs::Start::ProgramUnreadable:
        cliErr(QStringLiteral("quillmark-cli upgrade: cannot read %1\n").arg(quotedInput(program)));
        return kBadArguments;
    default:
        return line.usageError(QStringLiteral("nothing to upgrade"));
    }
    jobs.waitForDriver();
    worker.waitUntilIdle(-1);
    return exitStatus(worker, table.rowCount());
});
