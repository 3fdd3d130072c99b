// Copying DNS, mobile port and DDNS to many devices against devicesim: the simulator's log shows
// exactly the writes each device should get, sessions opened for the copy are closed and a
// session a row already held is kept, and each row's status names its outcome.
#include "SettingsTestSupport.h"
#include "devices/DeviceRowCells.h"
#include "devices/sdk/NetworkDeviceSdk.h"
#include "devices/session/LoginMessages.h"
#include "network/settings/AdvancedRecords.h"
#include "network/settings/SettingsCopy.h"
#include "support/DeviceSimProcess.h"
#include "support/FakeDeviceTable.h"

#include <QtTest>

namespace {

const char kPassword[] = "secret";

// 8 generated devices: device 5 has no mobile port (every sixth generated device lacks it);
// device 6 is given a wrong password in its row; device 7 refuses DNS writes.
const QStringList kFleet = {
    "--count",
    "8",
    "--search-spread-ms",
    "0",
    "--set",
    R"(7:{"faults":{"failWrites":[43]}})",
};

int countOf(const QString &log, const QString &text)
{
    return int(log.count(text));
}

// The texts a row's status column was given, in order.
QStringList statusesOf(const FakeDeviceTable &rows, int row)
{
    const QString prefix = QStringLiteral("%1,%2:").arg(row).arg(int(COL_STATUS));
    QStringList texts;
    for (const QString &call : rows.statusCalls())
        if (call.startsWith(prefix))
            texts << call.mid(prefix.size());
    return texts;
}

}   // namespace

class TestSettingsCopy : public QObject {
    Q_OBJECT
    DeviceSimProcess sim;

    QString address(int index) const { return sim.deviceAddress(index); }

    DEV_INFO rowRecord(int index, const char *password) const
    {
        DEV_INFO record{};
        copyField(record.szIP, address(index).toLatin1());
        copyField(record.szUserName, "admin");
        copyField(record.szPassword, password);
        record.nPort = 34567;
        return record;
    }

    // The settings of device 0 with every copied group changed.
    SettingsToCopy changedSettings(int parts)
    {
        const DEV_INFO source = loggedInDevice(address(0), kPassword);
        AdvancedSettings read(source.lLoginID);
        const LoadFailure loaded = read.load();
        deviceSdk().SdkLogout(source.lLoginID);
        if (loaded != LoadFailure::Done)
            return {};
        SettingsToCopy settings;
        settings.parts = parts;
        settings.dns = read.dns;
        setDnsServers(settings.dns, 0x09090909, 0x01010101);
        settings.mobilePort = read.mobilePort;
        settings.mobilePort.bEnable = 0;
        settings.mobilePort.nPort = 40123;
        settings.ddns = read.ddns;
        const int dyn = findDdnsEntry(settings.ddns, "DynDns");
        if (dyn >= 0) {
            DdnsEntryValues values = ddnsEntryValues(settings.ddns.Entries[dyn]);
            values.enabled = true;
            values.domain = "yard.example";
            values.userName = "keeper";
            storeDdnsEntry(settings.ddns.Entries[dyn], values);
        }
        return settings;
    }

private slots:
    void initTestCase()
    {
        sim.setAdminPassword(kPassword);
        QVERIFY2(sim.start(kFleet), qPrintable(sim.errorString()));
        SdkSettings settings;
        settings.searchDestinations = SdkSettings::parseDestinations(sim.searchDestination(), 34569);
        setDeviceSdk(std::make_shared<NetworkDeviceSdk>(settings));
    }
    void cleanupTestCase() { QVERIFY(sim.stop()); }

    void copiesToEightDevices()
    {
        const SettingsToCopy settings = changedSettings(PART_ALL);
        QVERIFY(settings.parts == PART_ALL);

        FakeDeviceTable rows;
        for (int i = 0; i < 8; ++i)
            rows.addRow(rowRecord(i, i == 6 ? "wrong" : kPassword), true);
        // Row 3 already holds a session: it is used and kept.
        DEV_INFO held = loggedInDevice(address(3), kPassword);
        QVERIFY(held.lLoginID > 0);
        held.nIndex = 3;
        rows.storeRecord(held);

        const qsizetype mark = sim.log().size();
        const QList<CopyResult> results = SettingsCopy(rows).copyTo(rows.checkedRows(), settings);
        QCOMPARE(results.size(), 8);
        const QString log = sim.log().mid(mark);

        // The writes, device by device, in their fixed order.
        const QList<int> all{43, 60, 38};
        const QList<QList<int>> expected{all, all, all, all, all, {43, 38}, {}, all};
        for (int i = 0; i < 8; ++i)
            QCOMPARE(configRequests(log, address(i)), expected[i]);
        QCOMPARE(countOf(log, "CONFIG_SET command="), 20);   // nothing else anywhere
        QVERIFY(log.contains(address(7) + " CONFIG_SET command=43 size=8 -> -2"));

        // Sessions: one log-in per device not logged in, each logged out again; the held one stays.
        for (int i = 0; i < 8; ++i) {
            const QString prefix = address(i) + QLatin1Char(' ');
            const int logins = countOf(log, prefix + "LOGIN user=admin -> ");
            const int logouts = countOf(log, prefix + "user admin logged out");
            QCOMPARE(logins, i == 3 ? 0 : 1);
            QCOMPARE(logouts, (i == 3 || i == 6) ? 0 : 1);
        }
        DEV_INFO afterward{};
        QVERIFY(rows.copyRowRecord(3, &afterward));
        QCOMPARE(afterward.lLoginID, held.lLoginID);
        int returned = 0;
        CONFIG_DNS stillWorks{};
        QVERIFY(deviceSdk().SdkReadConfig(held.lLoginID, CMD_DNS, 0, &stillWorks, int(sizeof stillWorks),
                                          &returned, 3000)
                > 0);
        QCOMPARE(primaryDns(stillWorks), Ipv4Word(0x09090909));
        deviceSdk().SdkLogout(held.lLoginID);

        // Each row says what became of it.
        const QString copied = SettingsCopy::tr("Settings copied");
        const QString copying = SettingsCopy::tr("Copying settings...");
        for (int row = 0; row < 8; ++row)
            QCOMPARE(statusesOf(rows, row).value(0), copying);
        for (int row : {0, 1, 2, 3, 4})
            QCOMPARE(statusesOf(rows, row), (QStringList{copying, copied}));
        QVERIFY(statusesOf(rows, 5).value(1).startsWith(copied + " ("));
        QVERIFY(statusesOf(rows, 5).value(1).contains(SettingsCopy::tr("mobile port")));
        QCOMPARE(statusesOf(rows, 6).value(1), loginErrorText(-11301));
        QCOMPARE(statusesOf(rows, 7).value(1),
                 QCoreApplication::translate("CAdvanceDlg", saveFailureTextSource(SaveStep::Dns)));
        QCOMPARE(int(results[6].stage), int(CopyResult::Stage::Login));
        QCOMPARE(results[7].saved.failed, QList<SaveStep>{SaveStep::Dns});
        QCOMPARE(results[7].saved.written, (QList<SaveStep>{SaveStep::MobilePort, SaveStep::Ddns}));

        // What a device holds now, read back over a fresh session.
        const DEV_INFO check = loggedInDevice(address(1), kPassword);
        AdvancedSettings reread(check.lLoginID);
        QCOMPARE(int(reread.load()), int(LoadFailure::Done));
        deviceSdk().SdkLogout(check.lLoginID);
        QCOMPARE(secondaryDns(reread.dns), Ipv4Word(0x01010101));
        QCOMPARE(reread.mobilePort.nPort, 40123);
        QCOMPARE(int(reread.mobilePort.bEnable), 0);
        const DdnsEntryValues dyn = ddnsEntryValues(reread.ddns.Entries[findDdnsEntry(reread.ddns, "DynDns")]);
        QVERIFY(dyn.enabled);
        QCOMPARE(dyn.domain, QByteArray("yard.example"));
        QCOMPARE(dyn.userName, QByteArray("keeper"));

        // The same copy again changes nothing: no writes, and the rows say so.
        const qsizetype again = sim.log().size();
        rows.setChecked({0, 1});
        SettingsCopy(rows).copyTo(rows.checkedRows(), settings);
        QCOMPARE(countOf(sim.log().mid(again), "CONFIG_SET"), 0);
        QCOMPARE(statusesOf(rows, 0).value(3), SettingsCopy::tr("Settings already the same"));
    }

    // Only the chosen groups are read and written.
    void copiesOnlyTheChosenGroups()
    {
        SettingsToCopy settings = changedSettings(PART_MOBILE_PORT);
        QCOMPARE(settings.parts, int(PART_MOBILE_PORT));
        settings.mobilePort.nPort = 40124;
        FakeDeviceTable rows;
        rows.addRow(rowRecord(2, kPassword), true);
        rows.addRowWithoutRecord(true);
        const qsizetype mark = sim.log().size();
        const QList<CopyResult> results = SettingsCopy(rows).copyTo({0, 1}, settings);
        const QString log = sim.log().mid(mark);
        QCOMPARE(configRequests(log, address(2), "CONFIG_GET"), (QList<int>{9, 60}));
        QCOMPARE(configRequests(log, address(2)), QList<int>{60});
        QCOMPARE(results.size(), 2);
        QCOMPARE(int(results[1].stage), int(CopyResult::Stage::NoRecord));
        QVERIFY(statusesOf(rows, 1).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSettingsCopy)
#include "tst_settingscopy.moc"
