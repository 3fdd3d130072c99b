// AdvancedSettings against devicesim: only supported records are read, a failed read ends the
// load, only changed records are written and in the fixed order, a failed write does not stop
// the others, -11401 sets the restart flag, and WiFi and DHCP records that could not be read are
// never written.
#include "SettingsTestSupport.h"
#include "devices/sdk/NetworkDeviceSdk.h"
#include "network/settings/AdvancedRecords.h"
#include "network/settings/AdvancedSettings.h"
#include "support/DeviceSimProcess.h"

#include <QtTest>

namespace {

const char kPassword[] = "secret";

// 0 only DDNS; 1 everything, WiFi, built 2012-06-22; 2 the same built 2012-06-21;
// 3 DNS and DDNS writes need a restart; 4 mobile-port writes fail; 5 the WiFi read fails;
// 6 the DHCP read fails; 7-11 one failed read each (9, 43, 60, 15, 38).
const QStringList kFleet = {
    "--count",
    "12",
    "--search-spread-ms",
    "0",
    "--reboot-ms",
    "200",
    "--set",
    R"(*:{"abilities":{"ddns":true,"dns":true,"mobilePort":true,"wifi":true},"buildTime":"2012-06-22"})",
    "--set",
    R"(0:{"abilities":{"dns":false,"mobilePort":false,"wifi":false}})",
    "--set",
    R"(2:{"buildTime":"2012-06-21 23:59:59"})",
    "--set",
    R"(3:{"restartWrites":[43,38]})",
    "--set",
    R"(4:{"faults":{"failWrites":[60]}})",
    "--set",
    R"(5:{"faults":{"failReads":[66]}})",
    "--set",
    R"(6:{"faults":{"failReads":[37]}})",
    "--set",
    R"(7:{"faults":{"failReads":[9]}})",
    "--set",
    R"(8:{"faults":{"failReads":[43]}})",
    "--set",
    R"(9:{"faults":{"failReads":[60]}})",
    "--set",
    R"(10:{"faults":{"failReads":[15]}})",
    "--set",
    R"(11:{"faults":{"failReads":[38]}})",
};

// Changes every record: DNS, mobile port, the first DDNS entry, WiFi and its DHCP switch.
void changeEverything(AdvancedSettings &settings)
{
    setDnsServers(settings.dns, 0x09090909, 0x01000001);
    settings.mobilePort.nPort = 40000;
    settings.ddns.Entries[0].bEnable = !settings.ddns.Entries[0].bEnable;
    copyField(settings.wifi.szSSID, "Changed");
    wirelessDhcpSwitch(settings.dhcp) = !wirelessDhcpSwitch(settings.dhcp);
}

}   // namespace

class TestAdvancedSettings : public QObject {
    Q_OBJECT
    DeviceSimProcess sim;

    QString address(int index) const { return sim.deviceAddress(index); }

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

    void onlySupportedRecordsAreRead()
    {
        DEV_INFO info = loggedInDevice(address(0), kPassword);
        QVERIFY(info.lLoginID > 0);
        const qsizetype mark = sim.log().size();
        AdvancedSettings settings(info.lLoginID);
        QCOMPARE(int(settings.load()), int(LoadFailure::Done));
        QVERIFY(settings.abilities().ddns);
        QVERIFY(!settings.abilities().dns && !settings.abilities().mobilePort && !settings.abilities().wifi);
        QCOMPARE(configRequests(sim.log(), address(0), "CONFIG_GET", mark), (QList<int>{9, 15, 38}));
        QCOMPARE(ddnsTypeNames(settings.ddnsTypes).size(), 5);
        // Nothing changed: nothing to write, nothing written.
        QVERIFY(settings.pendingWrites().isEmpty());
        const SaveOutcome outcome = settings.save();
        QVERIFY(outcome.written.isEmpty() && outcome.failed.isEmpty() && !outcome.restartNeeded);
        QVERIFY(configRequests(sim.log(), address(0), "CONFIG_SET", mark).isEmpty());
        deviceSdk().SdkLogout(info.lLoginID);
    }

    void aFailedReadEndsTheLoad_data()
    {
        QTest::addColumn<int>("device");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QList<int>>("reads");
        QTest::addColumn<QList<int>>("writable");   // the records read before the failure
        QTest::newRow("abilities") << 7 << int(LoadFailure::Abilities) << QList<int>{9} << QList<int>{};
        QTest::newRow("DNS") << 8 << int(LoadFailure::Dns) << QList<int>{9, 43} << QList<int>{};
        QTest::newRow("mobile port") << 9 << int(LoadFailure::MobilePort) << QList<int>{9, 43, 60}
                                     << QList<int>{43};
        QTest::newRow("DDNS types") << 10 << int(LoadFailure::DdnsTypes) << QList<int>{9, 43, 60, 15}
                                    << QList<int>{43, 60};
        QTest::newRow("DDNS") << 11 << int(LoadFailure::Ddns) << QList<int>{9, 43, 60, 15, 38}
                              << QList<int>{43, 60};
    }
    void aFailedReadEndsTheLoad()
    {
        QFETCH(int, device);
        QFETCH(int, failure);
        QFETCH(QList<int>, reads);
        QFETCH(QList<int>, writable);
        DEV_INFO info = loggedInDevice(address(device), kPassword);
        QVERIFY(info.lLoginID > 0);
        const qsizetype mark = sim.log().size();
        AdvancedSettings settings(info.lLoginID);
        QCOMPARE(int(settings.load()), failure);
        QCOMPARE(configRequests(sim.log(), address(device), "CONFIG_GET", mark), reads);
        // What was not read is never written.
        changeEverything(settings);
        settings.save();
        QCOMPARE(configRequests(sim.log(), address(device), "CONFIG_SET", mark), writable);
        deviceSdk().SdkLogout(info.lLoginID);
    }

    void changedRecordsAreWrittenInOrder()
    {
        DEV_INFO info = loggedInDevice(address(1), kPassword);
        QVERIFY(info.lLoginID > 0);
        AdvancedSettings settings(info.lLoginID);
        QCOMPARE(int(settings.load()), int(LoadFailure::Done));
        QVERIFY(settings.loadWifi(isNewerFirmware(info.DeviceInfo.BuildTime)));
        QVERIFY(settings.hasDhcpSwitch());
        changeEverything(settings);
        const qsizetype mark = sim.log().size();
        const SaveOutcome outcome = settings.save();
        QCOMPARE(configRequests(sim.log(), address(1), "CONFIG_SET", mark), (QList<int>{43, 60, 38, 66, 37}));
        QCOMPARE(outcome.written.size(), 5);
        QVERIFY(!outcome.restartNeeded);
        // Written records are the new copies: a second save writes nothing.
        QVERIFY(settings.pendingWrites().isEmpty());
        deviceSdk().SdkLogout(info.lLoginID);

        // Read back in a new session: the device has the new values.
        info = loggedInDevice(address(1), kPassword);
        AdvancedSettings again(info.lLoginID);
        QCOMPARE(int(again.load()), int(LoadFailure::Done));
        QCOMPARE(ipv4Text(again.dns.PrimaryDNS), QString("9.9.9.9"));
        QCOMPARE(again.mobilePort.nPort, 40000);
        deviceSdk().SdkLogout(info.lLoginID);
    }

    // Older firmware has no DHCP switch: it is neither read nor written.
    void olderFirmwareHasNoDhcpSwitch()
    {
        DEV_INFO info = loggedInDevice(address(2), kPassword);
        QVERIFY(info.lLoginID > 0);
        QVERIFY(!isNewerFirmware(info.DeviceInfo.BuildTime));
        AdvancedSettings settings(info.lLoginID);
        QCOMPARE(int(settings.load()), int(LoadFailure::Done));
        const qsizetype mark = sim.log().size();
        QVERIFY(settings.loadWifi(false));
        QVERIFY(!settings.hasDhcpSwitch());
        QCOMPARE(configRequests(sim.log(), address(2), "CONFIG_GET", mark), QList<int>{66});
        changeEverything(settings);
        settings.save();
        QCOMPARE(configRequests(sim.log(), address(2), "CONFIG_SET", mark), (QList<int>{43, 60, 38, 66}));
        deviceSdk().SdkLogout(info.lLoginID);
    }

    void restartFlagAndFailedWrites_data()
    {
        QTest::addColumn<int>("device");
        QTest::addColumn<bool>("restart");
        QTest::addColumn<QList<int>>("failedSteps");
        QTest::newRow("two writes need a restart") << 3 << true << QList<int>{};
        QTest::newRow("a failed write does not stop the others")
            << 4 << false << QList<int>{int(SaveStep::MobilePort)};
    }
    void restartFlagAndFailedWrites()
    {
        QFETCH(int, device);
        QFETCH(bool, restart);
        QFETCH(QList<int>, failedSteps);
        DEV_INFO info = loggedInDevice(address(device), kPassword);
        QVERIFY(info.lLoginID > 0);
        AdvancedSettings settings(info.lLoginID);
        QCOMPARE(int(settings.load()), int(LoadFailure::Done));
        setDnsServers(settings.dns, 0x01010101, 0x01000001);
        settings.mobilePort.nPort = 41000;
        settings.ddns.Entries[1].nServerPort = 8245;
        const qsizetype mark = sim.log().size();
        QList<int> reported;
        const SaveOutcome outcome = settings.save([&](SaveStep step, int result) {
            reported << int(step);
            QCOMPARE(result, -2);
        });
        QCOMPARE(outcome.restartNeeded, restart);
        QCOMPARE(reported, failedSteps);
        QCOMPARE(configRequests(sim.log(), address(device), "CONFIG_SET", mark), (QList<int>{43, 60, 38}));
        QCOMPARE(outcome.written.size(), 3 - failedSteps.size());
        // The failed record stays pending; the others are done.
        QCOMPARE(settings.pendingWrites().size(), failedSteps.size());
        if (restart)
            QVERIFY(settings.reboot());
        else
            deviceSdk().SdkLogout(info.lLoginID);
    }

    // A WiFi or DHCP record that could not be read is never written: it would be all zero
    // apart from the user's change. Without its DHCP record the WiFi record is still edited
    // and written, only the DHCP switch is left out.
    void unreadRecordsAreNeverWritten_data()
    {
        QTest::addColumn<int>("device");
        QTest::addColumn<bool>("wifiLoaded");
        QTest::addColumn<QList<int>>("writes");
        QTest::newRow("WiFi read fails") << 5 << false << QList<int>{};
        QTest::newRow("DHCP read fails") << 6 << true << QList<int>{66};
    }
    void unreadRecordsAreNeverWritten()
    {
        QFETCH(int, device);
        QFETCH(bool, wifiLoaded);
        QFETCH(QList<int>, writes);
        DEV_INFO info = loggedInDevice(address(device), kPassword);
        QVERIFY(info.lLoginID > 0);
        AdvancedSettings settings(info.lLoginID);
        QCOMPARE(int(settings.load()), int(LoadFailure::Done));
        const qsizetype mark = sim.log().size();
        QCOMPARE(settings.loadWifi(true), wifiLoaded);
        QCOMPARE(settings.wifiLoaded(), wifiLoaded);
        QVERIFY(!settings.hasDhcpSwitch());
        QCOMPARE(configRequests(sim.log(), address(device), "CONFIG_GET", mark), (QList<int>{37, 66}));
        copyField(settings.wifi.szSSID, "Typed");
        wirelessDhcpSwitch(settings.dhcp) = 1;
        settings.save();
        QCOMPARE(configRequests(sim.log(), address(device), "CONFIG_SET", mark), writes);
        deviceSdk().SdkLogout(info.lLoginID);
    }
};

QTEST_GUILESS_MAIN(TestAdvancedSettings)
#include "tst_advancedsettings.moc"
