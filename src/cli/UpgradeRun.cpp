/*
 * Holds the parts shared by the commands that upgrade many devices. addUpgradeDevices turns the
 * command-line addresses into ticked table rows and printer entries, kept in the same order so a
 * row number means the same device in both. The printer is called with status texts while the
 * upgrade runs. reportUpgradeOutcomes then reads the worker's outcome and the printer's last text
 * for each row to choose the exit status.
 */
#include "cli/UpgradeRun.h"

#include "base/InputText.h"
#include "cli/CliCommand.h"
#include "cli/DeviceAccess.h"
#include "cli/OnvifAccess.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <utility>
#include <vector>

// Adds an empty last status with each address so the two lists stay the same length and line up
// with the table rows.
void StatusPrinter::addDevice(const QString &address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_addresses << address;
    m_last << QString();
}

// The mutex guards against concurrent status calls and against reads made while printing.
// Out-of-range rows and repeats of the last text print nothing.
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
    // value() gives an empty string for a row that was never added.
    return m_addresses.value(row);
}

QString StatusPrinter::lastStatus(int row) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_last.value(row);
}

// Validates all the addresses and refuses any duplicate before the password is read, so a bad
// command line never prompts.
bool addUpgradeDevices(const CommandLine &line, const QStringList &addresses, const QString &user,
                       StatusPrinter *printer, HeadlessDeviceTable *table)
{
    // Each device as given: ours by address and port, an ONVIF device by its onvif:// address.
    struct Given {
        Ipv4Word address = 0;
        uint16_t port = 0;
        std::shared_ptr<OnvifRow> onvif;
    };
    std::vector<Given> devices;
    QStringList seen;
    for (const QString &text : addresses) {
        Given device;
        QString key;
        if (isOnvifUrl(text)) {
            OnvifAddress onvif;
            if (!readOnvifAddress(line, QStringLiteral("onvif://HOST[:PORT][/PATH]"), text, &onvif))
                return false;
            device.onvif = std::make_shared<OnvifRow>(onvif);
            key = onvif.text();
        } else {
            if (!line.readIpv4Endpoint(QStringLiteral("ADDR[:PORT]"), text, kDeviceTcpPort, &device.address, &device.port))
                return false;
            key = QStringLiteral("%1:%2").arg(ipv4Text(device.address)).arg(device.port);
        }
        if (seen.contains(key)) {
            line.usageError(QStringLiteral("%1 is listed twice").arg(quotedInput(text)));
            return false;
        }
        seen << key;
        devices.push_back(device);
    }
    QByteArray password;
    if (!readDevicePassword(line, &password))
        return false;
    bool filled = true;
    // Stops at the first device whose record cannot be filled. Rows added before it stay in the
    // table, but the false return ends the command.
    for (size_t i = 0; i < devices.size() && filled; ++i) {
        DEV_INFO record{};
        if (devices[i].onvif) {
            // ONVIF passwords may be longer than the record's field: the row keeps it.
            devices[i].onvif->keepCredentials(user, QString::fromUtf8(password));
            record = devices[i].onvif->record();
        } else {
            filled = deviceRecordFor(line, devices[i].address, devices[i].port, user, QStringLiteral("--user"),
                                     password, &record);
        }
        if (filled) {
            // The index into addresses matches devices, because each address pushed exactly one
            // device.
            printer->addDevice(addresses[int(i)]);
            table->addRow(record, true, devices[i].onvif);
        }
    }
    // Clears the local copy of the password once every record has been filled.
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

}   // namespace

// A failure takes priority over a second upgrade: one failed device gives kSomeNotUpgraded even
// when the rest need a second upgrade, and kAllUpgraded needs every row to have succeeded.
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

// Only NotConfigured and Malformed are refused; any other state is returned as usable.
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
