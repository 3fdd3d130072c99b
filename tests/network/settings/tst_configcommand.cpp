// quillmark-cli config against devicesim: get for every setting (secrets hidden unless asked),
// set with good and refused values (the simulator's log shows what was written: nothing for a
// refused value), a write that needs a restart, a failed write, an unsupported setting.
#include "SettingsTestSupport.h"
#include "support/DeviceSimProcess.h"
#include "support/ProcessRun.h"

#include <QtTest>

namespace {

// Admin password the simulator is started with. runConfig hands the same text to the CLI through
// QUILLMARK_PASSWORD, so every run can log in.
const char kPassword[] = "S3cret";

// 0 everything, WiFi, built 2012-06-22, a DDNS password and a WiFi key; 1 DNS writes need a
// restart; 2 mobile-port writes fail; 3 no mobile port; 4 and 5 for changes; 6 texts holding
// escape sequences and line breaks.
const QStringList kFleet = {
    "--count",
    "7",
    "--search-spread-ms",
    "0",
    "--set",
    R"(*:{"abilities":{"ddns":true,"dns":true,"mobilePort":true,"wifi":true},"buildTime":"2012-06-22"})",
    "--set",
    R"(0:{"ddns":{"entries":[{"type":"CN99","enable":true,"domain":"cam.example","user":"u1","password":"dd-Pass-0","server":"ns.example","port":80},{"type":"DynDns"}]},"wifi":{"enable":true,"ssid":"Yard","key":"wifi-Key-0","keyType":1},"dhcp":false})",
    "--set",
    R"(1:{"restartWrites":[43]})",
    "--set",
    R"(2:{"faults":{"failWrites":[60]}})",
    "--set",
    R"(3:{"abilities":{"mobilePort":false}})",
    "--set",
    R"(6:{"ddns":{"entries":[{"type":"CN99","enable":true,"domain":"cam\u001b]0;owned\u0007.example","user":"u\nenable=0","password":"p\r","server":"ns","port":80}]},"wifi":{"enable":true,"ssid":"Yard\u001b[2J","key":"k","keyType":1}})",
};

// Result of one CLI run. status stays -1 when the process did not finish, so no expected exit code
// (0, 1 or 2) can match a hung run.
struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

// Runs "quillmark-cli config" followed by args. The environment list starts with
// QUILLMARK_PASSWORD=<password> and the two secret names with no value, and the caller's entries
// come after them. Output and error are decoded as UTF-8.
CliRun runConfig(const QStringList &args, const QStringList &environment = {})
{
    ProcessOptions options;
    options.environment = QStringList{QStringLiteral("QUILLMARK_PASSWORD=") + kPassword,
                                      "QUILLMARK_DDNS_PASSWORD", "QUILLMARK_WIFI_KEY"}
                        + environment;
    // A run that takes longer than 30 s counts as not finished, and the next line turns it into
    // status -1.
    options.timeoutMs = 30000;
    const ProcessRun process = runProcess(quillmarkCli(), QStringList{"config"} + args, options);
    CliRun run;
    run.status = process.finished ? process.exitCode : -1;
    run.out = QString::fromUtf8(process.out);
    run.err = QString::fromUtf8(process.err);
    return run;
}

}   // namespace

// One simulator serves every test function: it starts in initTestCase and stops in
// cleanupTestCase. QtTest runs the slots in declaration order, so setValuesReadBack relies on
// setChangesOnlyWhatItMust having already written to device 5.
class TestConfigCommand : public QObject {
    Q_OBJECT
    DeviceSimProcess sim;

private slots:
    void initTestCase()
    {
        // The password is set before start(kFleet) launches the seven devices.
        sim.setAdminPassword(kPassword);
        QVERIFY2(sim.start(kFleet), qPrintable(sim.errorString()));
    }
    // Fails the run if the simulator cannot be stopped cleanly.
    void cleanupTestCase() { QVERIFY(sim.stop()); }

    // Each row gives the words after the device address, the whole lines the output must contain,
    // and substrings (the stored secrets) that must not appear anywhere in it.
    void getPrintsEachSetting_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("lines");    // expected among the output lines
        QTest::addColumn<QStringList>("absent");   // never in the output
        // DNS1 depends on the simulator's address range, so it is built from rangePrefix(); DNS2
        // is a fixed address.
        QTest::newRow("dns") << QStringList{"get", "dns"}
                             << QStringList{"dns1=" + sim.rangePrefix() + ".1.1", "dns2=8.8.8.8"}
                             << QStringList{};
        QTest::newRow("mobile-port") << QStringList{"get", "mobile-port"}
                                     << QStringList{"enable=1", "port=34599"} << QStringList{};
        QTest::newRow("ddns") << QStringList{"get", "ddns"}
                              << QStringList{"[CN99]", "enable=1", "domain=cam.example", "user=u1",
                                             "password=********", "server=ns.example", "port=80",
                                             "[DynDns]", "[Elive]"}
                              << QStringList{"dd-Pass-0"};
        // --show-secrets is accepted before the verb here and after the setting name in the wifi
        // row, so both positions are tested.
        QTest::newRow("ddns, secrets shown") << QStringList{"--show-secrets", "get", "ddns"}
                                             << QStringList{"password=dd-Pass-0"} << QStringList{};
        QTest::newRow("wifi") << QStringList{"get", "wifi"}
                              << QStringList{"enable=1", "ssid=Yard", "encryption=AES", "auth=WPA2PSK",
                                             "keytype=ascii", "key=********", "dhcp=0"}
                              << QStringList{"wifi-Key-0"};
        QTest::newRow("wifi, secrets shown") << QStringList{"get", "wifi", "--show-secrets"}
                                             << QStringList{"key=wifi-Key-0"} << QStringList{};
        // Each access point prints as one tab-separated line: SSID, authentication, encryption,
        // then a signal word.
        QTest::newRow("access-points") << QStringList{"get", "access-points"}
                                       << QStringList{"Workshop\tWPA2PSK\tAES\tExcellent",
                                                      "Office-WEP\tSHARE\tWEP\tLow",
                                                      "FarAway\tWPA2PSK\tAES\tNo Signal"}
                                       << QStringList{};
    }
    // Runs get against device 0 and checks the listed lines. It then checks that nothing was
    // written, since no CONFIG_SET appears after the mark, and that the session was closed again.
    void getPrintsEachSetting()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, absent);
        // Log size before the run; every later log check looks only at what this run added.
        const qsizetype mark = sim.log().size();
        const CliRun run = runConfig(QStringList{sim.deviceAddress(0)} + args);
        QVERIFY2(run.status == 0, qPrintable(run.err));
        // Splitting into lines makes each expectation a whole-line match, so "port=80" cannot be
        // satisfied by "port=8080".
        const QStringList out = run.out.split('\n');
        for (const QString &line : lines)
            QVERIFY2(out.contains(line), qPrintable(line + " in:\n" + run.out));
        for (const QString &secret : absent)
            QVERIFY(!run.out.contains(secret));
        // configRequests gives the command numbers of the CONFIG_SET entries for this address
        // after the mark. An empty list means get wrote nothing.
        QVERIFY(configRequests(sim.log(), sim.deviceAddress(0), "CONFIG_SET", mark).isEmpty());
        // QTRY_VERIFY polls instead of checking once, so a logout entry that reaches the log after
        // the CLI returns still counts.
        QTRY_VERIFY(sim.log().mid(mark).contains(sim.deviceAddress(0) + " user admin logged out"));
    }

    // A device's texts cannot drive the terminal or forge lines: escaped as search escapes them.
    void getEscapesDeviceTexts_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("lines");
        // The expected strings hold a literal backslash: ESC shows as \x1B, BEL as \x07, a line
        // break as \n and a carriage return as \r.
        QTest::newRow("ddns") << QStringList{"--show-secrets", "get", "ddns"}
                              << QStringList{"domain=cam\\x1B]0;owned\\x07.example", "user=u\\nenable=0", "password=p\\r"};
        QTest::newRow("wifi") << QStringList{"get", "wifi"} << QStringList{"ssid=Yard\\x1B[2J"};
    }
    void getEscapesDeviceTexts()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, lines);
        // Device 6 was seeded with texts holding escape sequences and line breaks.
        const CliRun run = runConfig(QStringList{sim.deviceAddress(6)} + args);
        QVERIFY2(run.status == 0, qPrintable(run.err));
        const QStringList out = run.out.split('\n');
        for (const QString &line : lines)
            QVERIFY2(out.contains(line), qPrintable(line + " in:\n" + run.out));
        // No raw ESC or CR may reach the output. Because the user "u\nenable=0" prints as the
        // single line "user=u\nenable=0", no separate "enable=0" line may exist.
        QVERIFY(!run.out.contains(QChar(0x1b)) && !run.out.contains(QChar('\r')) && !out.contains("enable=0"));
    }

    // Exit status 2 marks input the CLI refuses. Status 1 marks a device-side refusal or failure.
    // written lists the CONFIG_SET command numbers the simulator must log, in order.
    void setChangesOnlyWhatItMust_data()
    {
        QTest::addColumn<int>("device");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("says");   // in standard output or error
        QTest::addColumn<QList<int>>("written");
        QTest::addColumn<bool>("loggedIn");   // refused before any device traffic: false
        // Empty list: no write may reach the device.
        const QList<int> none;
        // Refused values: nothing written, non-zero exit.
        QTest::newRow("dns 1.2.3") << 4 << QStringList{"set", "dns", "1.2.3"} << QStringList{} << 2
                                   << "DNS1 must be an IPv4 address" << none << false;
        QTest::newRow("dns 256.1.1.1") << 4 << QStringList{"set", "dns", "8.8.8.8", "256.1.1.1"} << QStringList{}
                                       << 2 << "DNS2 must be an IPv4 address" << none << false;
        QTest::newRow("dns with three addresses") << 4 << QStringList{"set", "dns", "9.9.9.9", "1.0.0.1", "8.8.4.4"}
                                                  << QStringList{} << 2 << "set dns takes DNS1 and optionally DNS2"
                                                  << none << false;
        QTest::newRow("mobile-port 70000") << 4 << QStringList{"set", "mobile-port", "70000"} << QStringList{}
                                           << 2 << "must be a port" << none << false;
        // "--" ends option parsing, so -1 reaches the port check as a value and is refused there
        // rather than as an unknown option.
        QTest::newRow("mobile-port -1") << 4 << QStringList{"set", "mobile-port", "on", "--", "-1"} << QStringList{}
                                        << 2 << "must be a port" << none << false;
        QTest::newRow("wifi mask 255.255.255") << 4 << QStringList{"set", "wifi", "mask=255.255.255"}
                                               << QStringList{} << 2 << "WiFi mask must be an IPv4 address"
                                               << none << false;
        QTest::newRow("ddns port 70000") << 4 << QStringList{"set", "ddns", "DynDns", "port=70000"}
                                         << QStringList{} << 2 << "must be a port" << none << false;
        // Secrets come only from QUILLMARK_WIFI_KEY and QUILLMARK_DDNS_PASSWORD: a bare "key" or
        // "password" word asks for them, and key=… or password=… is refused.
        QTest::newRow("wifi key on the command line") << 4 << QStringList{"set", "wifi", "key=abc"}
                                                      << QStringList{} << 2 << "never goes on the command line"
                                                      << none << false;
        QTest::newRow("ddns password on the command line")
            << 4 << QStringList{"set", "ddns", "DynDns", "password=abc"} << QStringList{} << 2
            << "never goes on the command line" << none << false;
        QTest::newRow("ddns password not in the environment")
            << 4 << QStringList{"set", "ddns", "DynDns", "password"} << QStringList{} << 2
            << "QUILLMARK_DDNS_PASSWORD is not set" << none << false;
        // Values a device would store cut short or could not use, refused naming the field.
        QTest::newRow("ddns password of 64 bytes")
            << 4 << QStringList{"set", "ddns", "DynDns", "password"}
            << QStringList{"QUILLMARK_DDNS_PASSWORD=" + QString(64, QLatin1Char('p'))} << 2
            << "the DDNS password may have at most 63 bytes" << none << false;
        // A line break is refused even though it fits within 63 bytes: the length limit and the
        // control-character rule are separate checks.
        QTest::newRow("ddns password with a line break")
            << 4 << QStringList{"set", "ddns", "DynDns", "password"} << QStringList{"QUILLMARK_DDNS_PASSWORD=pa\nss"}
            << 2 << "the DDNS password must not hold control characters" << none << false;
        QTest::newRow("ddns domain with an escape") << 4 << QStringList{"set", "ddns", "DynDns", "domain=d\x1b.example"}
                                                    << QStringList{} << 2 << "domain must not hold control characters"
                                                    << none << false;
        QTest::newRow("wifi ssid with a tab") << 4 << QStringList{"set", "wifi", "ssid=Yard\tB"} << QStringList{} << 2
                                              << "ssid must not hold control characters" << none << false;
        QTest::newRow("wifi key with a line break") << 4 << QStringList{"set", "wifi", "key"}
                                                    << QStringList{"QUILLMARK_WIFI_KEY=ab\ncd"} << 2
                                                    << "the WiFi key must not hold control characters" << none << false;
        QTest::newRow("dns 0.0.0.0") << 4 << QStringList{"set", "dns", "0.0.0.0"} << QStringList{} << 2
                                     << "DNS1 must be a server's address, not 0.0.0.0" << none << false;
        QTest::newRow("dns 255.255.255.255") << 4 << QStringList{"set", "dns", "8.8.8.8", "255.255.255.255"}
                                             << QStringList{} << 2
                                             << "DNS2 must be a server's address, not 255.255.255.255" << none << false;
        QTest::newRow("mobile-port 0") << 4 << QStringList{"set", "mobile-port", "on", "0"} << QStringList{} << 2
                                       << "the mobile port must be a port from 1 to 65535, not 0" << none << false;
        QTest::newRow("ddns port 0") << 4 << QStringList{"set", "ddns", "DynDns", "port=0"} << QStringList{} << 2
                                     << "the DDNS server port must be a port from 1 to 65535" << none << false;
        QTest::newRow("wifi mask not contiguous") << 4 << QStringList{"set", "wifi", "mask=255.0.255.0"}
                                                  << QStringList{} << 2
                                                  << "the WiFi mask must be a subnet mask" << none << false;
        // These three rows log in before refusing. Whether the value fits depends on what the
        // device reports: its subnet, its DDNS types or its access points. Nothing is written even
        // so.
        QTest::newRow("wifi gateway outside the subnet") << 4 << QStringList{"set", "wifi", "gateway=10.9.9.9"}
                                                         << QStringList{} << 2 << "outside the subnet"
                                                         << none << true;
        QTest::newRow("unknown DDNS type") << 4 << QStringList{"set", "ddns", "Nope", "enable=1"} << QStringList{}
                                           << 2 << "no DDNS type 'Nope'" << none << true;
        QTest::newRow("unknown access point") << 4 << QStringList{"set", "wifi", "ap=Nowhere"} << QStringList{}
                                              << 2 << "no access point 'Nowhere'" << none << true;
        // Changes: only the record concerned.
        QTest::newRow("dns") << 5 << QStringList{"set", "dns", "9.9.9.9", "1.0.0.1"} << QStringList{} << 0
                             << "saved" << QList<int>{43} << true;
        QTest::newRow("dns unchanged") << 5 << QStringList{"set", "dns", "9.9.9.9"} << QStringList{} << 0
                                       << "unchanged, nothing written" << none << true;
        QTest::newRow("mobile-port") << 5 << QStringList{"set", "mobile-port", "off", "40000"} << QStringList{}
                                     << 0 << "saved" << QList<int>{60} << true;
        QTest::newRow("ddns") << 5 << QStringList{"set", "ddns", "DynDns", "enable=1", "domain=d.example", "password"}
                              << QStringList{"QUILLMARK_DDNS_PASSWORD=dyn-Secret-5"} << 0 << "saved"
                              << QList<int>{38} << true;
        // Picking an access point gives two writes, in this order.
        QTest::newRow("wifi from a scan") << 5 << QStringList{"set", "wifi", "ap=Office-WEP", "keytype=hex", "key", "enable=1", "dhcp=0"}
                                          << QStringList{"QUILLMARK_WIFI_KEY=0a1b2c3d4e"} << 0 << "saved"
                                          << QList<int>{66, 37} << true;
        // A write that needs a restart, a failed write, a setting the device lacks.
        QTest::newRow("restart needed") << 1 << QStringList{"set", "dns", "1.1.1.1"} << QStringList{} << 0
                                        << "saved, effective after restart" << QList<int>{43} << true;
        // Device 2 is seeded to fail command 60. The write is attempted, so it is logged, and the
        // CLI exits 1 with the device's error and its code.
        QTest::newRow("write fails") << 2 << QStringList{"set", "mobile-port", "40001"} << QStringList{} << 1
                                     << "Set Mobile Config Failed. (-2)" << QList<int>{60} << true;
        // Device 3 lacks the mobile-port ability, so the CLI stops after logging in and writes
        // nothing.
        QTest::newRow("not offered") << 3 << QStringList{"set", "mobile-port", "40002"} << QStringList{} << 1
                                     << "does not offer" << none << true;
    }
    // Checks the exit status, the message in standard output and standard error together, and
    // whether a login happened. It also checks the exact writes and that no secret from the
    // environment appears anywhere in the simulator's log.
    void setChangesOnlyWhatItMust()
    {
        QFETCH(int, device);
        QFETCH(QStringList, args);
        QFETCH(QStringList, environment);
        QFETCH(int, status);
        QFETCH(QString, says);
        QFETCH(QList<int>, written);
        QFETCH(bool, loggedIn);
        const QString address = sim.deviceAddress(device);
        const qsizetype mark = sim.log().size();
        const CliRun run = runConfig(QStringList{address} + args, environment);
        QCOMPARE(run.status, status);
        QVERIFY2((run.out + run.err).contains(says), qPrintable(run.out + run.err));
        // The logout is awaited only when a session was opened; refused rows never log in.
        if (loggedIn)
            QTRY_VERIFY(sim.log().mid(mark).contains(address + " user admin logged out"));
        QCOMPARE(sim.log().mid(mark).contains(address + " LOGIN "), loggedIn);
        QCOMPARE(configRequests(sim.log(), address, "CONFIG_SET", mark), written);
        // section('=', 1) keeps the text after the first '='. NAME=value gives value, which is
        // searched for in the whole log, not just the part after the mark.
        for (const QString &variable : environment)
            QVERIFY(!sim.log().contains(variable.section('=', 1)));
    }

    // What set wrote is what get reads back; the secrets only when asked.
    void setValuesReadBack()
    {
        // Reads back what the device 5 rows of setChangesOnlyWhatItMust wrote. Each contains()
        // checks a block of lines, so their order is fixed too.
        const QString address = sim.deviceAddress(5);
        CliRun run = runConfig({address, "get", "dns"});
        QVERIFY(run.out.contains("dns1=9.9.9.9\ndns2=1.0.0.1\n"));
        run = runConfig({address, "get", "mobile-port"});
        QVERIFY(run.out.contains("enable=0\nport=40000\n"));
        run = runConfig({address, "get", "ddns"});
        // Without --show-secrets the stored DDNS password prints masked; user= is empty because
        // the set row gave no user.
        QVERIFY(run.out.contains("[DynDns]\nenable=1\nonline=0\ndomain=d.example\nuser=\npassword=********\n"));
        run = runConfig({address, "get", "wifi", "--show-secrets"});
        // encryption=WEP and auth=SHARE come from the access point Office-WEP picked by ap=, not
        // from values typed on the command line.
        QVERIFY2(run.out.contains("enable=1\nssid=Office-WEP\nencryption=WEP\nauth=SHARE\nkeytype=hex\n"
                                  "key=0a1b2c3d4e\n"),
                 qPrintable(run.out));
        // dhcp=0 is checked apart from the block above, so the lines between key= and dhcp= are
        // not fixed by this test.
        QVERIFY(run.out.contains("dhcp=0\n"));
    }

    void badCommandLines_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("says");
        QTest::newRow("no name") << QStringList{"127.0.0.1", "get"} << "NAME is missing";
        QTest::newRow("bad address") << QStringList{"1.2.3", "get", "dns"} << "'1.2.3' is not ADDRESS[:PORT]";
        QTest::newRow("bad port") << QStringList{"127.0.0.1:70000", "get", "dns"} << "'127.0.0.1:70000' is not ADDRESS[:PORT]";
        QTest::newRow("bad verb") << QStringList{"127.0.0.1", "put", "dns"} << "expected get or set";
        QTest::newRow("unknown name") << QStringList{"127.0.0.1", "get", "ntp"} << "unknown setting 'ntp'";
        QTest::newRow("get with values") << QStringList{"127.0.0.1", "get", "dns", "1.1.1.1"} << "get takes no values";
        QTest::newRow("unknown option") << QStringList{"127.0.0.1", "--force", "get", "dns"} << "unknown option";
        QTest::newRow("set access-points") << QStringList{"127.0.0.1", "set", "access-points", "x"} << "can only be read";
    }
    // No simulator device is named. Every row must exit 2 and end with the hint to the help text.
    void badCommandLines()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        const CliRun run = runConfig(args);
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(says), qPrintable(run.err));
        QVERIFY(run.err.contains("Try 'quillmark-cli config --help'."));
    }
};

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestConfigCommand)
#include "tst_configcommand.moc"
