#pragma once
// Shared parts of the commands that upgrade many devices at once (upgrade, online-upgrade):
// the devices from the command line, a table of them whose status changes are printed, and
// the exit status from the outcomes.
#include "cli/CommandLine.h"
#include "devices/HeadlessDeviceTable.h"
#include "online/UpdateServerSetting.h"
#include "upgrade/UpgradeWorker.h"

#include <QStringList>

#include <mutex>

// Exit statuses of an upgrade command.
constexpr int kAllUpgraded = 0;
constexpr int kSomeNotUpgraded = 1;
constexpr int kNeedsSecondUpgrade = 3;   // every device took the patch firmware or the program

// One item "status" per change of a device's status text: its address as given ("device"),
// then the text the device table would show ("status"); plain, one line "ADDRESS TEXT".
class StatusPrinter {
public:
    void addDevice(const QString &address);
    void print(int row, const QString &text);
    QString address(int row) const;
    QString lastStatus(int row) const;

private:
    mutable std::mutex m_mutex;
    QStringList m_addresses;
    QStringList m_last;
};

// The devices of a command: every ADDR[:PORT] read, none twice, the password read once, a
// ticked row each in *table. False after a usage error.
bool addUpgradeDevices(const CommandLine &line, const QStringList &addresses, const QString &user,
                       StatusPrinter *printer, HeadlessDeviceTable *table);

// The exit status from the outcomes; reports each device's outcome in the list "devices"
// ("device", "outcome": succeeded, needsSecondUpgrade, failed or none, and its last "status"),
// and each device not upgraded as an error "ADDRESS: last status".
int reportUpgradeOutcomes(const UpgradeWorker &worker, const StatusPrinter &printer, int devices);

// The update server setting; false after saying on standard error why it cannot be used.
bool readUpdateServer(UpdateServerSetting *server);
