#include "cli/CliCommand.h"
#include "cli/DeviceAccess.h"
#include "devices/DeviceRowsTable.h"
#include "devices/protocol/Socket.h"
#include "upgrade/UpgradeJobs.h"
#include "upgrade/UpgradeWorker.h"

#include <QSet>

#include <mutex>

namespace {

const char kUsage[] = "upgrade FILE ADDR[:PORT]... [--user USER]  (upgrades the devices side by side; "
                      "a picture as FILE becomes a logo program; password from QUILLMARK_PASSWORD or "
                      "standard input)";
constexpr uint16_t kDeviceTcpPort = 34567;

// Exit statuses.
constexpr int kAllUpgraded = 0;
constexpr int kSomeFailed = 1;
constexpr int kBadArguments = 2;
constexpr int kNeedsSecondUpgrade = 3;   // every device took the patch firmware or the program

int usageError()
{
    cliErr(QStringLiteral("usage: quillmark-cli %1\n").arg(QLatin1String(kUsage)));
    return kBadArguments;
}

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
    QString user = QStringLiteral("admin");
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--user") && i + 1 < args.size())
            user = args[++i];
        else if (args[i].startsWith(QLatin1Char('-')))
            return usageError();
        else
            positional << args[i];
    }
    if (positional.size() < 2)
        return usageError();
    const QString program = positional.takeFirst();

    std::vector<proto::Endpoint> devices;
    QSet<QString> seen;
    for (const QString &address : positional) {
        proto::Endpoint device;
        if (!proto::Endpoint::parse(address.toStdString(), kDeviceTcpPort, &device)) {
            cliErr(QStringLiteral("quillmark-cli: '%1' is not ADDR[:PORT]\n").arg(address));
            return kBadArguments;
        }
        if (seen.contains(QString::fromStdString(device.toString()))) {
            cliErr(QStringLiteral("quillmark-cli: %1 is listed twice\n").arg(address));
            return kBadArguments;
        }
        seen << QString::fromStdString(device.toString());
        devices.push_back(device);
    }

    StatusPrinter printer;
    DeviceRowsTable table([&printer](int row, int, const QString &text) { printer.print(row, text); });
    const QString password = devicePassword();
    for (size_t i = 0; i < devices.size(); ++i) {
        DEV_INFO record{};
        if (!deviceRecordFor(QString::fromStdString(devices[i].addressText()), devices[i].port, user,
                             password, &record))
            return kBadArguments;
        printer.addDevice(positional[int(i)]);
        table.addRow(record, true);
    }

    UpgradeWorker worker(table);
    UpgradeJobs jobs(worker);
    switch (jobs.start(program, table.checkedRows())) {
    case UpgradeJobs::Start::Started:
        break;
    case UpgradeJobs::Start::ProgramUnreadable:
        cliErr(QStringLiteral("quillmark-cli: cannot read %1\n").arg(program));
        return kBadArguments;
    default:
        return usageError();
    }
    jobs.waitForDriver();
    worker.waitUntilIdle(-1);
    return exitStatus(worker, table.rowCount());
});
