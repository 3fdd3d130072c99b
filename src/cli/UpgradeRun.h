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

// One line per change of a device's status text: its address as given, then the text the
// device table would show.
class StatusPrinter {
public:
    void addDevice(const QString &address);
    void print(int row, const QString &text);

private:
    std::mutex m_mutex;
    QStringList m_addresses;
    QStringList m_last;
};

// The devices of a command: every ADDR[:PORT] read, none twice, the password read once, a
// ticked row each in *table. False after a usage error.
bool addUpgradeDevices(const CommandLine &line, const QStringList &addresses, const QString &user,
                       StatusPrinter *printer, HeadlessDeviceTable *table);

int upgradeExitStatus(const UpgradeWorker &worker, int devices);

// The update server setting; false after saying on standard error why it cannot be used.
bool readUpdateServer(UpdateServerSetting *server);
