// ONVIF devices as rows of the device table, beside devices of our own protocol: the log-in that
// makes a row tickable, and the features' row operations on a mixed fleet in one batch (batch
// addresses, reboot, factory reset, the upgrade from a file), against devicesim over loopback.
#include "OnvifTestFleet.h"

#include "base/Ipv4Address.h"
#include "devices/DeviceKind.h"
#include "devices/DeviceRowCells.h"
#include "devices/sdk/DeviceSdk.h"
#include "devices/sdk/SdkTestSupport.h"
#include "devices/search/CSearchDeviceThread.h"
#include "devices/session/DeviceLogin.h"
#include "maintenance/DeviceMaintenance.h"
#include "network/BatchAddressing.h"
#include "upgrade/FileUpgradeDriver.h"
#include "upgrade/UpgradeWorker.h"
#include "support/FakeDeviceTable.h"
#include "support/ScopedEnvironment.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kAdmin = QStringLiteral("admin");
const QString kPassword = QString::fromLatin1(kOnvifTestPassword);
const QString kOurDevice = QStringLiteral("{}");
const QString kOnvifOnly = QStringLiteral(R"({"onvif": {"only": true}})");

// A row for device index of sim as the search lists an ONVIF-only device: its address, no MAC yet.
int addOnvifRow(FakeDeviceTable &rows, const DeviceSimProcess &sim, int index, bool checked = true)
{
    auto device = std::make_shared<OnvifRow>(onvifAddressOf(sim, index));
    const int row = rows.addRow(device->record(), checked);
    rows.records().setOnvif(row, device);
    return row;
}

// A row for device index of our protocol, as the search filled it.
int addOurRow(FakeDeviceTable &rows, const std::vector<SDK_CONFIG_NET_COMMON_V2> &searched, const QString &address)
{
    for (const SDK_CONFIG_NET_COMMON_V2 &record : searched)
        if (ipv4Text(record.HostIP) == address)
            return rows.addRow(DevInfoFromSearchRecord(record, rows.rowCount()), true);
    return -1;
}

QString rowAddress(FakeDeviceTable &rows, int row)
{
    DEV_INFO record{};
    rows.copyRowRecord(row, &record);
    return QString::fromLatin1(fieldText(record.szIP));
}

}   // namespace

class TestOnvifRows : public QObject {
    Q_OBJECT
private slots:
    // The log-in makes an ONVIF row a full row: MAC, serial number and version in its record and
    // cells. A wrong password says so and fills nothing.
    void loginFillsTheRow()
    {
        DeviceSimProcess sim;
        QVERIFY2(startOnvifFleet(sim, {kOnvifOnly}), qPrintable(sim.errorString()));
        FakeDeviceTable rows;
        const int row = addOnvifRow(rows, sim, 0);
        DeviceLogin login(rows);
        QVERIFY(!login.loginRow(row, "admin", "wrong", nullptr));
        QCOMPARE(rows.rowText(row, COL_STATUS), QStringLiteral("Password is error"));
        QCOMPARE(rows.rowText(row, COL_MAC), QString());
        QVERIFY(!rows.records().onvif(row)->loggedIn());

        DEV_INFO record{};
        QVERIFY(login.loginRow(row, "admin", kOnvifTestPassword, &record));
        QCOMPARE(rows.rowText(row, COL_STATUS), QStringLiteral("Login Success"));
        QCOMPARE(rows.rowText(row, COL_MAC), QStringLiteral("00:12:34:56:00:00"));
        QVERIFY(!rows.rowText(row, COL_VERSION).isEmpty());
        QCOMPARE(QString::fromLatin1(fieldText(record.NetCommon.Mac)), QStringLiteral("00:12:34:56:00:00"));
        QCOMPARE(ipv4Text(record.NetCommon.HostIP), sim.deviceAddress(0));
        QCOMPARE(record.nPort, 8080);
        QCOMPARE(record.lLoginID, 0);   // no SDK session stands behind an ONVIF row
        QCOMPARE(QString::fromLatin1(fieldText(record.szUserName)), kAdmin);
        QVERIFY(!sim.log().contains(kPassword));
        QVERIFY(sim.stop());
    }

    // One batch over two devices of ours and two ONVIF-only devices: every one takes its planned
    // address (ours by the write without log-in, ONVIF through its session, which follows it),
    // then a reboot of the same rows reaches all four.
    void mixedFleetInOneBatch()
    {
        DeviceSimProcess sim;
        QVERIFY2(startOnvifFleet(sim, {kOurDevice, kOurDevice, kOnvifOnly, kOnvifOnly}), qPrintable(sim.errorString()));
        ScopedEnvironment destinations("QUILLMARK_SEARCHDESTINATIONS", sim.searchDestination().toUtf8());
        deviceSdk().SdkStartup(0, 0);
        bool capReached = false;
        const std::vector<SDK_CONFIG_NET_COMMON_V2> searched = searchLan(800, &capReached, {});
        QCOMPARE(int(searched.size()), 2);   // ONVIF-only devices answer no search of ours

        FakeDeviceTable rows;
        QCOMPARE(addOurRow(rows, searched, sim.deviceAddress(0)), 0);
        QCOMPARE(addOnvifRow(rows, sim, 2), 1);
        QCOMPARE(addOurRow(rows, searched, sim.deviceAddress(1)), 2);
        QCOMPARE(addOnvifRow(rows, sim, 3), 3);
        DeviceLogin login(rows);
        QVERIFY(login.loginRow(1, "admin", kOnvifTestPassword, nullptr));
        QVERIFY(login.loginRow(3, "admin", kOnvifTestPassword, nullptr));

        const QString prefix = sim.rangePrefix();
        Ipv4Word start = 0, mask = 0, gateway = 0;
        QVERIFY(parseIpv4(prefix + ".2.10", &start) && parseIpv4("255.255.0.0", &mask)
                && parseIpv4(prefix + ".0.254", &gateway));
        const BatchPlan plan = planBatchForRows(rows, start);
        QCOMPARE(int(plan.assignments.size()), 4);
        QList<BatchStep> steps;
        writeBatchAddresses(rows, plan, mask, gateway, kPassword.toLatin1(), [&](BatchStep step) { steps << step; });
        QCOMPARE(steps.count(BatchStep::Written), 4);

        // Ours answer the search at their new addresses; the ONVIF rows hold theirs and answer there.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                bool full = false;
                QStringList found;
                for (const SDK_CONFIG_NET_COMMON_V2 &record : searchLan(500, &full, {}))
                    found << ipv4Text(record.HostIP);
                return found.contains(prefix + ".2.10") && found.contains(prefix + ".2.12");
            }(),
            10000);
        for (const int row : {1, 3}) {
            const QString moved = prefix + (row == 1 ? ".2.11" : ".2.13");
            QCOMPARE(rowAddress(rows, row), moved);
            OnvifAddress address = onvifAddressOf(sim, 0);
            address.host = moved;
            OnvifSession check(address);
            QVERIFY2(check.login(kAdmin, kPassword) > 0, qPrintable(check.lastError().reason));
            QCOMPARE(check.mac(), rows.records().onvif(row)->mac());
            QStringList gateways;
            QVERIFY(check.getNetworkDefaultGateway(&gateways) > 0);
            QCOMPARE(gateways, QStringList{prefix + ".0.254"});
        }

        // Reboot of the same ticked rows: ours need a session of their own (not logged in here),
        // the ONVIF rows are.
        {
            DeviceMaintenance work(rows);
            QList<DeviceMaintenance::RebootOutcome> outcomes;
            work.rebootCheckedDevices([&](int, DeviceMaintenance::RebootOutcome outcome) { outcomes << outcome; });
            using R = DeviceMaintenance::RebootOutcome;
            QCOMPARE(outcomes, (QList<R>{R::NotLoggedIn, R::Rebooted, R::NotLoggedIn, R::Rebooted}));
            QVERIFY(sim.waitForLog(prefix + ".2.11 ONVIF SystemReboot"));
            QVERIFY(sim.waitForLog(prefix + ".2.13 ONVIF SystemReboot"));
            QVERIFY(!rows.records().onvif(1)->loggedIn());   // the reboot ended the session
        }
        deviceSdk().SdkShutdown();
        QVERIFY(sim.stop());
    }

    // A factory reset of ONVIF rows, Soft or Hard as chosen, and one that is not logged in.
    void factoryResetOfOnvifRows()
    {
        DeviceSimProcess sim;
        QVERIFY2(startOnvifFleet(sim, {kOnvifOnly, kOnvifOnly}), qPrintable(sim.errorString()));
        FakeDeviceTable rows;
        addOnvifRow(rows, sim, 0);
        addOnvifRow(rows, sim, 1);
        {
            DeviceMaintenance work(rows);
            work.resetCheckedDevices(OnvifFactoryDefault::Hard);
            QCOMPARE(rows.rowText(0, COL_STATUS), QStringLiteral("No Login"));
            QVERIFY(!rows.records().jobsRunning());
            QVERIFY(DeviceLogin(rows).loginRow(0, "admin", kOnvifTestPassword, nullptr));
            QVERIFY(DeviceLogin(rows).loginRow(1, "admin", kOnvifTestPassword, nullptr));
            work.resetCheckedDevices(OnvifFactoryDefault::Hard);
            QTRY_COMPARE_WITH_TIMEOUT(rows.rowText(1, COL_STATUS), QStringLiteral("Reset Config Success"), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(rows.rowText(0, COL_STATUS), QStringLiteral("Reset Config Success"), 10000);
            QVERIFY(!rows.records().jobsRunning());
        }
        QVERIFY(sim.waitForLog(sim.deviceAddress(0) + " ONVIF SetSystemFactoryDefault"));
        QVERIFY(sim.waitForLog(sim.deviceAddress(1) + " ONVIF SetSystemFactoryDefault"));
        QVERIFY(sim.stop());
    }

    // The upgrade from a file over ONVIF rows: each logs in with the credentials it keeps and
    // takes the program side by side; a wrong password fails that row alone; a picture (a logo
    // program) is refused for ONVIF devices before anything is sent.
    void upgradeWorkerUpgradesOnvifRows()
    {
        QTemporaryDir dir;
        DeviceSimProcess sim;
        QVERIFY2(startOnvifFleet(sim, {kOnvifOnly, kOnvifOnly, kOnvifOnly}), qPrintable(sim.errorString()));
        const QString program = makeProgram(dir.path(), "", "SkipCheck", 100 * 1024, "V7.7.R01");
        FakeDeviceTable rows;
        for (int i = 0; i < 3; ++i) {
            addOnvifRow(rows, sim, i);
            rows.records().onvif(i)->keepCredentials(kAdmin, i == 1 ? QStringLiteral("wrong") : kPassword);
        }
        {
            UpgradeWorker worker(rows);
            FileUpgradeDriver driver(worker);
            QCOMPARE(driver.start(program, rows.checkedRows()), FileUpgradeDriver::Start::Started);
            driver.waitForDriver();
            QVERIFY(worker.waitUntilIdle(30000));
            QCOMPARE(worker.outcome(0), UpgradeOutcome::Succeeded);
            QCOMPARE(worker.outcome(1), UpgradeOutcome::Failed);
            QCOMPARE(worker.outcome(2), UpgradeOutcome::Succeeded);
            QVERIFY(rows.statusCalls().contains(QStringLiteral("1,%1:Password is error").arg(COL_STATUS)));
            QVERIFY(rows.statusCalls().contains(QStringLiteral("2,%1:Upgrade Success").arg(COL_STATUS)));
            DEV_INFO record{};
            QVERIFY(rows.copyRowRecord(2, &record));
            QCOMPARE(QString::fromLatin1(fieldText(record.DeviceInfo.SoftwareVersion)), QStringLiteral("V7.7.R01"));
            QVERIFY(!rows.records().jobsRunning());

            const QString picture = dir.filePath("logo.jpg");
            QFile file(picture);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("\xff\xd8\xff\xe0 not really a picture");
            file.close();
            rows.setChecked({0});
            QCOMPARE(driver.start(picture, rows.checkedRows()), FileUpgradeDriver::Start::Started);
            driver.waitForDriver();
            QVERIFY(worker.waitUntilIdle(10000));
            QCOMPARE(worker.outcome(0), UpgradeOutcome::Failed);
            QVERIFY2(rows.statusCalls().last().contains("Logo programs are for devices of Quillmark's own protocol"),
                     qPrintable(rows.statusCalls().last()));
        }
        QCOMPARE(sim.log().count(QStringLiteral("ONVIF firmware upload of")), 2);
        QVERIFY(sim.stop());
    }
};

QTEST_GUILESS_MAIN(TestOnvifRows)
#include "tst_onvifrows.moc"
