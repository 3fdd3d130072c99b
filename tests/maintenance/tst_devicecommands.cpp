// quillmark-cli search, login, reboot and reset against a simulated fleet on loopback: their
// output, exit status and where the password may come from; and the device panel's maintenance
// work (DeviceMaintenance, DeviceLogin) on a device table without widgets.
#include "devices/DeviceRowCells.h"
#include "devices/sdk/DeviceSdk.h"
#include "devices/session/DeviceLogin.h"
#include "maintenance/DeviceMaintenance.h"
#include "support/DeviceSimProcess.h"
#include "support/FakeDeviceTable.h"
#include "support/ProcessRun.h"

#include <QSet>
#include <QtTest>

namespace {

// The admin password both simulated fleets accept. The tests check that it never appears in the
// command's standard error or in the simulator's log.
const char PASSWORD[] = "S3cret";

// status stays -1 when the process did not finish within the timeout; runCli maps any negative
// exit code to -2.
struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

// Runs quillmark-cli with args; stdinText is written to its standard input; envPassword, when
// not null, goes into QUILLMARK_PASSWORD.
CliRun runCli(const QStringList &args, const QByteArray &stdinText = QByteArray(),
              const QByteArray &envPassword = QByteArray(), const QStringList &environment = {})
{
    ProcessOptions options;
    options.input = stdinText;
    // A null envPassword gives the bare name QUILLMARK_PASSWORD, while any other value, even an
    // empty one, gives QUILLMARK_PASSWORD=value. QT_LOGGING_RULES is always listed bare, and the
    // caller's entries follow it, so a QT_LOGGING_RULES=... from environment comes later in the
    // list.
    options.environment = QStringList{envPassword.isNull()
                                          ? QStringLiteral("QUILLMARK_PASSWORD")
                                          : QStringLiteral("QUILLMARK_PASSWORD=") + QString::fromLatin1(envPassword),
                                      QStringLiteral("QT_LOGGING_RULES")}
                        + environment;
    options.timeoutMs = 30000;
    const ProcessRun process = runProcess(quillmarkCli(), args, options);
    CliRun run;
    // An unfinished run returns status -1 with empty output, which no expected status or output
    // matches.
    if (!process.finished)
        return run;
    run.status = process.exitCode < 0 ? -2 : process.exitCode;
    run.out = QString::fromUtf8(process.out);
    run.err = QString::fromUtf8(process.err);
    return run;
}

}   // namespace

// One simulator of three devices is shared by the tests, and Qt runs the private slots in
// declaration order. deviceCommands resets device 1 and reboots device 2, and
// theDevicesSawWhatTheCommandsDid then looks for those commands in the simulator log.
class TestDeviceCommands : public QObject {
    Q_OBJECT
    DeviceSimProcess sim;

private slots:
    void initTestCase()
    {
        // The password is set before start; deviceCommands expects the devices to accept it.
        sim.setAdminPassword(PASSWORD);
        QVERIFY2(sim.start({"--count", "3", "--search-spread-ms", "0",
                            "--reboot-ms", "200"}),
                 qPrintable(sim.errorString()));
    }

    void searchPrintsOneLinePerDeviceAsTheTableShowsIt()
    {
        const CliRun run = runCli({"search", "--target", sim.searchDestination(), "--wait", "500"});
        QCOMPARE(run.status, 0);
        // SkipEmptyParts drops the empty piece after the final line break, so the count equals the
        // number of devices.
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QStringList fields = lines[i].split('\t');
            // The fields are: a 1-based index, the address, the port, the MAC (whose last digit is
            // the device index, 00 to 02), then the cloud ID and two more fields.
            QCOMPARE(fields.size(), 7);
            QCOMPARE(fields[0], QString::number(i + 1));
            QCOMPARE(fields[1], sim.deviceAddress(i));
            QCOMPARE(fields[2], QStringLiteral("34567"));
            QCOMPARE(fields[3], QStringLiteral("00:12:34:56:00:0%1").arg(i));
        }
        // The third device has no serial number: its cloud ID comes from its MAC.
        QCOMPARE(lines[2].split('\t')[4], QStringLiteral("0b6c700234ec67ee"));
        // The search's debug lines are not for the user: only with --verbose or QT_LOGGING_RULES.
        QCOMPARE(run.err, QString());
        // With --verbose, standard output stays identical; only standard error gains the search's
        // debug lines.
        const CliRun verbose = runCli({"--verbose", "search", "--target", sim.searchDestination(), "--wait", "500"});
        QCOMPARE(verbose.out, run.out);
        QVERIFY2(verbose.err.contains("search device:3"), qPrintable(verbose.err));
        // The logging rule is appended after the bare QT_LOGGING_RULES entry that runCli always
        // lists.
        const CliRun ruled = runCli({"search", "--target", sim.searchDestination(), "--wait", "500"}, {}, {},
                                    {"QT_LOGGING_RULES=quillmark.*.debug=true"});
        QVERIFY2(ruled.err.contains("search device:3"), qPrintable(ruled.err));
    }

    // A malformed destination in the setting is named by where it came from.
    void searchWarningNamesTheSetting()
    {
        // Port 99999 is above 65535, so that destination is dropped with a warning. The search
        // still runs against the valid one and finds all three devices.
        const QString destinations = sim.searchDestination() + ",127.0.0.1:99999";
        const CliRun run = runCli({"search", "--wait", "500"}, {}, {},
                                  {"QUILLMARK_SEARCHDESTINATIONS=" + destinations});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out.count('\n'), 3);
        // The exact standard error: a single line starting with the variable's name, then the
        // ignored entry.
        QCOMPARE(run.err, QStringLiteral("QUILLMARK_SEARCHDESTINATIONS: ignoring '127.0.0.1:99999' (not ADDRESS[:PORT])\n"));
    }

    // A thousand devices, one of them with a MAC and version holding tabs and line breaks: one
    // line of seven fields per device, the device's texts escaped.
    void searchPrintsAThousandDevicesOneLineEach()
    {
        // A separate fleet of 1000 devices. The --set option gives device 7 a MAC and a version
        // containing tab, line-break and carriage-return characters.
        DeviceSimProcess fleet;
        QVERIFY2(fleet.start({"--count", "1000", "--search-rate", "0", "--set",
                              "7:{\"mac\":\"00:12\\t34:56\\n00:07\\r\",\"version\":\"V1\\tbeta\\nrc\"}"}),
                 qPrintable(fleet.errorString()));
        const CliRun run = runCli({"search", "--target", fleet.searchDestination(), "--wait", "3000"});
        QCOMPARE(run.status, 0);
        // Standard error must not report that a limit was reached.
        QVERIFY2(!run.err.contains("reached its limit"), qPrintable(run.err));
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1000);
        // The addresses are compared as sets, so the line order may differ from the simulator's
        // order. The index field must still run 1 to 1000 in line order.
        QSet<QString> listed, expected;
        for (int i = 0; i < 1000; ++i) {
            const QStringList fields = lines[i].split('\t');
            QCOMPARE(fields.size(), 7);
            QCOMPARE(fields[0], QString::number(i + 1));
            listed.insert(fields[1]);
            expected.insert(fleet.deviceAddress(i));
        }
        QCOMPARE(listed, expected);
        const QString tab(QLatin1Char('\t'));
        // The line is found by device 7's address between two tabs, so an address that is a prefix
        // of another cannot match the longer one.
        const QStringList odd = lines.filter(tab + fleet.deviceAddress(7) + tab).value(0).split(tab);
        // Each tab, line break and carriage return is printed as a backslash and a letter, so the
        // line keeps its seven fields.
        QCOMPARE(odd.value(3), QStringLiteral("00:12\\t34:56\\n00:07\\r"));
        QCOMPARE(odd.value(5), QStringLiteral("V1\\tbeta\\nrc"));
        QVERIFY(fleet.stop());
    }

    void searchWithNoAnswerFails()
    {
        // A loopback port where nothing listens.
        const CliRun run = runCli({"search", "--target", sim.rangePrefix() + ".0.2:9", "--wait", "300"});
        // When nothing answers, the command exits with status 1 and prints nothing.
        QCOMPARE(run.status, 1);
        QCOMPARE(run.out, QString());
        // A malformed target is refused rather than searching every network of the PC.
        const CliRun typo = runCli({"search", "--target", "127.0.0.300", "--wait", "300"});
        // Status 2 marks a refused command line; standard error must name the option at fault.
        QCOMPARE(typo.status, 2);
        QVERIFY(typo.err.contains("--target"));
    }

    // Expected status: 0 for success, 1 when the device side fails (wrong password, nothing
    // listening), and 2 when the command line is refused, with no standard output.
    void deviceCommands_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("stdinText");
        QTest::addColumn<QByteArray>("envPassword");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        // The log-in rows use device 0, the reset row device 1 and the reboot row device 2, so
        // each device gets at most one state-changing command.
        const QString device = sim.deviceAddress(0);
        const QByteArray none;
        QTest::newRow("login, password from the environment")
            << QStringList{"login", device, "34567", "admin"} << none << QByteArray(PASSWORD)
            << 0 << "Login Success\n";
        // The password arrives on standard input, ended by a line break.
        QTest::newRow("login, password from standard input")
            << QStringList{"login", device, "34567", "admin"} << QByteArray(PASSWORD) + "\n"
            << none << 0 << "Login Success\n";
        // The standard output for a failed log-in is the table wording of the error text.
        QTest::newRow("login, wrong password")
            << QStringList{"login", device, "34567", "admin"} << none << QByteArray("nope")
            << 1 << "Password is error\n";
        QTest::newRow("login, nothing listening")
            << QStringList{"login", device, "9", "admin"} << none << QByteArray(PASSWORD)
            << 1 << "Cann't find the device\n";
        // A fifth argument carrying the password is refused, so the password never sits on a
        // command line.
        QTest::newRow("password on the command line is refused")
            << QStringList{"login", device, "34567", "admin", PASSWORD} << none << none << 2 << "";
        // The 13-letter name is refused, while the 5-letter admin in the other rows fits.
        QTest::newRow("user name longer than the record holds")
            << QStringList{"login", device, "34567", "administrator"} << none << QByteArray(PASSWORD)
            << 2 << "";
        // 100000 bytes on standard input with no line break must be refused, not truncated.
        QTest::newRow("password from standard input longer than the record holds")
            << QStringList{"login", device, "34567", "admin"} << QByteArray(100000, 'x') << none << 2 << "";
        // 70000 is above the largest port, 65535.
        QTest::newRow("port out of range")
            << QStringList{"login", device, "70000", "admin"} << none << QByteArray(PASSWORD)
            << 2 << "";
        QTest::newRow("reset")
            << QStringList{"reset", sim.deviceAddress(1), "34567", "admin"} << none
            << QByteArray(PASSWORD) << 0 << "Login Success\nReset Config Success\n";
        QTest::newRow("reboot")
            << QStringList{"reboot", sim.deviceAddress(2), "34567", "admin"} << none
            << QByteArray(PASSWORD) << 0 << "Login Success\nReboot Success\n";
        // A failed log-in stops the reboot: only the log-in error is printed, and the status is 1.
        QTest::newRow("reboot, log-in fails")
            << QStringList{"reboot", sim.deviceAddress(0), "34567", "guest"} << none
            << QByteArray("wrong") << 1 << "Password is error\n";
    }
    void deviceCommands()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, stdinText);
        QFETCH(QByteArray, envPassword);
        QFETCH(int, status);
        QFETCH(QString, out);
        const CliRun run = runCli(args, stdinText, envPassword);
        QCOMPARE(run.out, out);
        QCOMPARE(run.status, status);
        // Standard error is non-empty exactly when the command line was refused (status 2).
        QCOMPARE(!run.err.isEmpty(), status == 2);   // a refused command line says why
        QVERIFY(!run.err.contains(PASSWORD));
        // Standard input here is not a terminal, so no password prompt may appear.
        QVERIFY(!run.err.contains("Password:"));   // no prompt when standard input is no terminal
    }

    void theDevicesSawWhatTheCommandsDid()
    {
        // These lines come from the reset and reboot rows of deviceCommands, which ran earlier
        // against the shared simulator.
        QVERIFY(sim.waitForLog(sim.deviceAddress(1) + " CONFIG_SET command=33"));
        QVERIFY(sim.waitForLog(sim.deviceAddress(2) + " REBOOT"));
        QVERIFY(!sim.log().contains(PASSWORD));
    }

    // The device panel's maintenance work on a device table without widgets: reset logs in where
    // needed and stops at the first failed log-in; reboot tries only logged-in devices.
    void maintenanceOfTickedRows()
    {
        // Its own fleet, so the shared simulator's state from earlier tests plays no part.
        DeviceSimProcess fleet;
        fleet.setAdminPassword(PASSWORD);
        QVERIFY2(fleet.start({"--count", "3", "--reboot-ms", "200"}),
                 qPrintable(fleet.errorString()));
        // DeviceMaintenance and DeviceLogin work in-process, so the SDK is started here and shut
        // down only after the inner block has destroyed the work object.
        deviceSdk().SdkStartup(0, 0);
        FakeDeviceTable rows;
        for (int i = 0; i < 3; ++i) {
            DEV_INFO record{};
            copyField(record.szIP, fleet.deviceAddress(i).toLatin1());
            record.nPort = 34567;
            copyField(record.szUserName, "admin");
            copyField(record.szPassword, i == 1 ? "wrong" : PASSWORD);
            // All three rows are ticked; row 1 carries a wrong password.
            rows.addRow(record, true);
        }
        {
            DeviceMaintenance work(rows);
            QList<DeviceMaintenance::RebootOutcome> outcomes;
            auto collect = [&](int, DeviceMaintenance::RebootOutcome outcome) { outcomes << outcome; };
            // No row is logged in yet, so every row reports NotLoggedIn. The callback receives the
            // row index and the outcome, and the index is ignored here.
            work.rebootCheckedDevices(collect);
            QCOMPARE(outcomes, QList<DeviceMaintenance::RebootOutcome>(
                                   3, DeviceMaintenance::RebootOutcome::NotLoggedIn));

            // Reset logs the ticked rows in, in order: row 0 succeeds, row 1 fails, and row 2 is
            // never tried.
            work.resetCheckedDevices();
            QCOMPARE(rows.rowText(0, COL_STATUS), QStringLiteral("Login Success"));
            QCOMPARE(rows.rowText(1, COL_STATUS), QStringLiteral("Password is error"));
            QCOMPARE(rows.rowText(2, COL_STATUS), QString());   // the pass ended at row 1
            // The reset itself runs as a background job after the log-in. Right after the call a
            // job is still running, and row 0's status changes to "Reset Config Success" within up
            // to 15 seconds.
            QVERIFY(rows.records().jobsRunning());
            QTRY_COMPARE_WITH_TIMEOUT(rows.rowText(0, COL_STATUS),
                                      QStringLiteral("Reset Config Success"), 15000);
            QVERIFY(!rows.records().jobsRunning());
            DEV_INFO record{};
            QVERIFY(rows.copyRowRecord(0, &record));
            // After the reset, the row's login ID is back to 0.
            QCOMPARE(record.lLoginID, 0);   // logged out after the reset
            QVERIFY(fleet.waitForLog(fleet.deviceAddress(0) + " CONFIG_SET command=33"));
            // The device behind row 2 never received a configuration command.
            QVERIFY(!fleet.log().contains(fleet.deviceAddress(2) + " CONFIG_SET"));

            // DeviceLogin logs row 2 in, writing its status into the row and the record into
            // record.
            QVERIFY(DeviceLogin(rows).loginRow(2, "admin", PASSWORD, &record));
            QCOMPARE(rows.rowText(2, COL_STATUS), QStringLiteral("Login Success"));
            // Only rows 1 and 2 are ticked now. Row 1 is still not logged in and row 2 is, so the
            // outcomes come in row order: NotLoggedIn, then Rebooted.
            rows.setChecked({1, 2});
            outcomes.clear();
            work.rebootCheckedDevices(collect);
            QCOMPARE(outcomes, (QList<DeviceMaintenance::RebootOutcome>{
                                   DeviceMaintenance::RebootOutcome::NotLoggedIn,
                                   DeviceMaintenance::RebootOutcome::Rebooted}));
            QVERIFY(rows.copyRowRecord(2, &record));
            // A reboot also leaves the row logged out.
            QCOMPARE(record.lLoginID, 0);
            QVERIFY(fleet.waitForLog(fleet.deviceAddress(2) + " REBOOT"));
        }
        deviceSdk().SdkShutdown();
        QVERIFY(fleet.stop());
    }

    void cleanupTestCase()
    {
        QVERIFY(sim.stop());
    }
};

// No widgets are built, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestDeviceCommands)
#include "tst_devicecommands.moc"
