#pragma once
// Copies chosen groups of the advanced settings (DNS, the mobile-phone port, DDNS) from one
// device's form to many devices of the device table. For each device it logs in when the row is
// not logged in (with the row's user and password), reads the groups it copies, puts the copied
// values into them and writes back only the records that changed, through AdvancedSettings. A
// session opened here is logged out at the end; a session the row already held is kept. Each
// row's status column shows its step and then its outcome.
//
// Runs on any thread (it uses only the any-thread calls of DeviceTable) and blocks for as
// long as the devices take.
#include "devices/DeviceTable.h"
#include "network/settings/AdvancedSettings.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

// What is copied: the groups (AdvancedPart flags) and the records they come from.
struct SettingsToCopy {
    int parts = 0;
    CONFIG_DNS dns{};
    CONFIG_MOBILE_PORT mobilePort{};   // the switch and the port
    CONFIG_DDNS ddns{};                // each entry goes to the target's entry of the same type
};

// What happened to one device.
struct CopyResult {
    enum class Stage { NoRecord,
                       Login,
                       Load,
                       Written };
    int row = -1;
    Stage stage = Stage::NoRecord;
    int loginError = 0;                            // Stage::Login: the SDK's reason
    LoadFailure loadFailure = LoadFailure::Done;   // Stage::Load: the read that failed
    int unsupported = 0;                           // groups the device does not offer
    SaveOutcome saved;                             // Stage::Written
};

class SettingsCopy {
    Q_DECLARE_TR_FUNCTIONS(SettingsCopy)
public:
    explicit SettingsCopy(DeviceTable &rows) : rows(rows) {}

    // A session the caller holds (the device whose settings are copied): a row of the device at
    // address and port uses it instead of logging in again (a device takes one session per user)
    // and it stays open.
    void shareSession(const char *address, int port, int loginId);

    // Copies settings to the devices of targetRows, one after the other, in the given order.
    QList<CopyResult> copyTo(const QList<int> &targetRows, const SettingsToCopy &settings);

    // The status column's text for a result.
    static QString outcomeText(const CopyResult &result);

    // Puts the copied groups of settings into a device's records as read (entries of DDNS types
    // the target does not have are left out; the online state stays the target's).
    static void applyTo(AdvancedSettings &target, const SettingsToCopy &settings);

private:
    CopyResult copyToRow(int row, const SettingsToCopy &settings);

    DeviceTable &rows;
    QByteArray sharedAddress;
    int sharedPort = 0;
    int sharedLoginId = 0;
};
