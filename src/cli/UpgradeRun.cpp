#include "cli/UpgradeRun.h"

#include "base/InputText.h"
#include "cli/CliCommand.h"
#include "cli/DeviceAccess.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <utility>
#include <vector>

void StatusPrinter::addDevice(const QString &address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_addresses << address;
    m_last << QString();
}

void StatusPrinter::print(int row, const QString &text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (row < 0 || row >= m_addresses.size() || m_last[row] == text)
        return;
    m_last[row] = text;
    reportItem(QStringLiteral("status"),
               QJsonObject{{QStringLiteral("device"), m_addresses[row]}, {QStringLiteral("status"), text}},
               m_addresses[row] + QLatin1Char(' ') + text + QLatin1Char('\n'));
}

QString StatusPrinter::address(int row) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_addresses.value(row);
}

QString StatusPrinter::lastStatus(int row) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_last.value(row);
}

bool addUpgradeDevices(const CommandLine &line, const QStringList &addresses, const QString &user,
                       StatusPrinter *printer, HeadlessDeviceTable *table)
{
    std::vector<std::pair<Ipv4Word, uint16_t>> devices;
    for (const QString &text : addresses) {
        Ipv4Word address = 0;
        uint16_t port = 0;
        if (!line.readIpv4Endpoint(QStringLiteral("ADDR[:PORT]"), text, kDeviceTcpPort, &address, &port))
            return false;
        if (std::find(devices.begin(), devices.end(), std::make_pair(address, port)) != devices.end()) {
            line.usageError(QStringLiteral("%1 is listed twice").arg(quotedInput(text)));
            return false;
        }
        devices.emplace_back(address, port);
    }
    QByteArray password;
    if (!readDevicePassword(line, &password))
        return false;
    bool filled = true;
    for (size_t i = 0; i < devices.size() && filled; ++i) {
        DEV_INFO record{};
        filled = deviceRecordFor(line, devices[i].first, devices[i].second, user, QStringLiteral("--user"),
                                 password, &record);
        if (filled) {
            printer->addDevice(addresses[int(i)]);
            table->addRow(record, true);
        }
    }
    password.fill('\0');
    return filled;
}

namespace {

QString outcomeName(UpgradeOutcome outcome)
{
    switch (outcome) {
    case UpgradeOutcome::Succeeded: return QStringLiteral("succeeded");
    case UpgradeOutcome::NeedsSecondUpgrade: return QStringLiteral("needsSecondUpgrade");
    case UpgradeOutcome::Failed: return QStringLiteral("failed");
    case UpgradeOutcome::None: break;
    }
    return QStringLiteral("none");
}

} // namespace

int reportUpgradeOutcomes(const UpgradeWorker &worker, const StatusPrinter &printer, int devices)
{
    bool secondUpgrade = false;
    bool someNotUpgraded = false;
    QJsonArray outcomes;
    for (int row = 0; row < devices; ++row) {
        const UpgradeOutcome outcome = worker.outcome(row);
        outcomes.append(QJsonObject{{QStringLiteral("device"), printer.address(row)},
                                    {QStringLiteral("outcome"), outcomeName(outcome)},
                                    {QStringLiteral("status"), printer.lastStatus(row)}});
        if (outcome == UpgradeOutcome::NeedsSecondUpgrade) {
            secondUpgrade = true;
        } else if (outcome != UpgradeOutcome::Succeeded) {
            someNotUpgraded = true;
            reportFailure(QStringLiteral("%1: %2").arg(printer.address(row), printer.lastStatus(row)));
        }
    }
    reportField(QStringLiteral("devices"), outcomes);
    if (someNotUpgraded)
        return kSomeNotUpgraded;
    return secondUpgrade ? kNeedsSecondUpgrade : kAllUpgraded;
}

bool readUpdateServer(UpdateServerSetting *server)
{
    *server = updateServerSetting();
    if (server->state == UpdateServerSetting::NotConfigured) {
        cliErr(QStringLiteral("quillmark-cli: no update server configured (UpdateServer in section "
                              "[Online] of Config.ini, or QUILLMARK_UPDATESERVER)\n"));
        return false;
    }
    if (server->state == UpdateServerSetting::Malformed) {
        cliErr(QStringLiteral("quillmark-cli: the update server must be HOST[:PORT], not '%1'\n").arg(server->value));
        return false;
    }
    return true;
}
