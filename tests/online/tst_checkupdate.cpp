// quillmark-cli check-update against a simulated device and updateserver, both on loopback: it
// logs in, asks the server for that device and prints the offer or the result.
#include "OnlineTestSupport.h"
#include "support/DeviceSimProcess.h"
#include "support/UpdateServerProcess.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Serves both as the simulator's admin password and as the CLI's QUILLMARK_PASSWORD, so runs with
// the default argument log in; passing any other value makes the log-in fail.
const char kPassword[] = "S3cret";
// Must equal the FileName of the first catalogue entry, since the server answers with the file it
// holds under that name.
const char kFile[] = "IPC_V4.02.R12.bin";

// server: the value of QUILLMARK_UPDATESERVER, unset when null. Config.ini is an empty file.
CliRun checkUpdate(const QStringList &args, const QString &server, const QString &config,
                   const QByteArray &password = kPassword)
{
    // Each run is a fresh CLI process: the device address and options go in args, and the config
    // file and password reach it only through the environment; 60000 is passed to runCliCommand as
    // its limit.
    return runCliCommand(QStringLiteral("check-update"), args, server,
                         {"QUILLMARK_CONFIG=" + config, "QUILLMARK_PASSWORD=" + QString::fromLatin1(password)},
                         60000);
}

}   // namespace

// One simulator with four devices and one update server are shared by every test function;
// initTestCase starts them and cleanupTestCase stops them, while tests that need a misbehaving or
// absent server start their own.
class TestCheckUpdate : public QObject {
    Q_OBJECT
    DeviceSimProcess sim;
    UpdateServerProcess server;
    QTemporaryDir dir;
    QString config;
    // Size of the pattern file the server holds; printsTheOffer expects exactly this number after
    // FileSize:, because the catalogue entries carry no size of their own.
    qint64 fileSize = 123457;

    // Rebuilt on each call from the running server's port, in the HOST:PORT form that
    // QUILLMARK_UPDATESERVER accepts.
    QString serverText() const { return QStringLiteral("127.0.0.1:%1").arg(server.port()); }

private slots:
    void initTestCase()
    {
        // Config.ini is left empty, so the CLI finds no update server in it and only
        // QUILLMARK_UPDATESERVER, as checkUpdate sets it, decides which server is asked.
        config = dir.filePath("Config.ini");
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Device 0 runs V4.02.R11.34500140... built 2012-06-21 (an offer); devices 1 and 2 run
        // V2.20.R0x.00000000... built 2012-06-22 and 2015-03-07 (the catalogue's date, 2012-06-22,
        // is not newer); device 3's DevID is not in the catalogue.
        QVERIFY(server.addFile(kFile, patternBytes(int(fileSize))));
        // Second catalogue entry, matched by the DevID that devices 1 to 3 report; device 3's
        // DevID matches neither entry, so it gets NotFound.
        QVERIFY(server.addFile("old.bin", "old"));
        QVERIFY(server.setCatalogue(QByteArray(R"({"3450014010010131800": {"FileName": "IPC_V4.02.R12.bin", "Date": "2024-05-01", "FileLevel": "Latest", "ChangeLog": "Night mode fixed."},
                                                   "0000000010000000000": {"FileName": "old.bin", "Date": "2012-06-22"}})")));
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        // Must happen before the simulator starts, so every simulated device accepts the CLI's
        // default log-in.
        sim.setAdminPassword(kPassword);
        // Four devices, addressed by index 0 to 3 through deviceAddress.
        QVERIFY2(sim.start({"--count", "4"}), qPrintable(sim.errorString()));
    }

    void printsTheOffer()
    {
        const CliRun run = checkUpdate({sim.deviceAddress(0)}, serverText(), config);
        // An offer writes nothing to stderr; every field goes to stdout, one per line, in this
        // fixed order.
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, QStringLiteral("Login Success\nFileName: IPC_V4.02.R12.bin\nDate: 2024-05-01\n"
                                         "DevID: 3450014010010131800\nFileSize: %1\nFileLevel: Latest\n"
                                         "ChangeLog: Night mode fixed.\n")
                              .arg(fileSize));
        QCOMPARE(run.status, 0);
        // The request carried what the device's log-in reported.
        const QJsonObject body = QJsonDocument::fromJson(server.requests().last().body).object();
        QCOMPARE(body.value("DevID").toString(), QStringLiteral("3450014010010131800"));
        QCOMPARE(body.value("DevType").toString(), QStringLiteral("IPC"));
        // CurVersion carries the device's build date, not its version string, so the offer depends
        // on which date is newer.
        QCOMPARE(body.value("CurVersion").toString(), QStringLiteral("2012-06-21"));
        // Only presence is checked here, because the UUID depends on the simulated device.
        QVERIFY(!body.value("UUID").toString().isEmpty());
    }

    // A server's texts cannot drive the terminal or forge lines: escaped as search escapes them.
    void serverTextIsEscaped()
    {
        // A second server on its own port: its FileLevel and ChangeLog contain escape and bell
        // characters, a carriage return, and a newline followed by a fake FileName line.
        UpdateServerProcess rogue;
        QVERIFY(rogue.addFile("x.bin", "x"));
        QVERIFY(rogue.setCatalogue(QByteArray(R"({"3450014010010131800": {"FileName": "x.bin", "Date": "2024-05-01", "FileLevel": "Latest\u001b[2J",
                                                  "ChangeLog": "Fixed.\u001b]0;owned\u0007\nFileName: evil.bin\r"}})")));
        QVERIFY2(rogue.start(), qPrintable(rogue.errorString()));
        const CliRun run = checkUpdate({sim.deviceAddress(0)}, QStringLiteral("127.0.0.1:%1").arg(rogue.port()), config);
        QCOMPARE(run.status, 0);
        // Splitting on newlines finds every printed line, so a forged line would appear here as a
        // second FileName entry.
        const QStringList lines = run.out.split('\n');
        QStringList fileNameLines;
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1String("FileName:")))
                fileNameLines << line;
        }
        QCOMPARE(fileNameLines, QStringList{"FileName: x.bin"});
        // ESC is printed as the four characters \x1B, so the text stays on its own line and is
        // still readable.
        QVERIFY2(lines.contains(QStringLiteral("FileLevel: Latest\\x1B[2J")), qPrintable(run.out));
        QVERIFY2(lines.contains(QStringLiteral("ChangeLog: Fixed.\\x1B]0;owned\\x07\\nFileName: evil.bin\\r")),
                 qPrintable(run.out));
        // After escaping, no raw ESC or CR character may remain anywhere in the output.
        QVERIFY(!run.out.contains(QChar(0x1b)) && !run.out.contains(QChar('\r')));
    }

    void results_data()
    {
        QTest::addColumn<int>("device");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<int>("status");
        // Device 1's build date equals the catalogue date, so the offer is not newer and Newest is
        // printed with status 0.
        QTest::newRow("newest") << 1 << "Login Success\nNewest\n"
                                << 0;
        QTest::newRow("newest, built later") << 2 << "Login Success\nNewest\n"
                                             << 0;
        // A DevID with no catalogue entry gives NotFound with status 1; the log-in line still
        // comes first.
        QTest::newRow("unknown DevID") << 3 << "Login Success\nNotFound\n"
                                       << 1;
    }
    void results()
    {
        QFETCH(int, device);
        QFETCH(QString, printed);
        QFETCH(int, status);
        // An explicit port is appended to the device address, so these rows also cover the
        // HOST:PORT form for devices.
        const CliRun run = checkUpdate({sim.deviceAddress(device) + ":34567"}, serverText(), config);
        QCOMPARE(run.out, printed);
        QCOMPARE(run.status, status);
    }

    void refusesWithoutAServerOrLogIn()
    {
        // Taken first, so the final comparison shows that none of the refused runs below reached
        // the update server.
        const int before = server.requests().size();
        // A null server leaves QUILLMARK_UPDATESERVER unset; the empty Config.ini names none
        // either, so the run is refused with status 2 before any log-in.
        CliRun run = checkUpdate({sim.deviceAddress(0)}, QString(), config);
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains("no update server configured"), qPrintable(run.err));
        QCOMPARE(run.out, QString());

        // A port that is not a number makes the setting malformed: still status 2, and the message
        // names the accepted form.
        run = checkUpdate({sim.deviceAddress(0)}, "127.0.0.1:http", config);
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains("HOST[:PORT]"), qPrintable(run.err));

        // A failed log-in gives status 1 rather than 2, and nothing is printed as a log-in
        // success.
        run = checkUpdate({sim.deviceAddress(0), "--user", "guest"}, serverText(), config, "wrong");
        QCOMPARE(run.status, 1);
        QVERIFY(!run.out.contains("Login Success"));

        // A device argument that is not an address is a usage error with status 2.
        run = checkUpdate({"not-an-address"}, serverText(), config);
        QCOMPARE(run.status, 2);
        QCOMPARE(server.requests().size(), before);
    }

    void serverDownIsANetworkError()
    {
        // Starting and then stopping this server yields a loopback port that was just in use and
        // is no longer served.
        UpdateServerProcess gone;
        QVERIFY(gone.setCatalogue("{}"));
        QVERIFY2(gone.start(), qPrintable(gone.errorString()));
        const QString address = QStringLiteral("127.0.0.1:%1").arg(gone.port());
        QVERIFY2(gone.stop(), qPrintable(gone.errorString()));
        const CliRun run = checkUpdate({sim.deviceAddress(0)}, address, config);
        // The device log-in still succeeds; only the server exchange fails, and it is reported on
        // stdout as NetworkError with status 1.
        QCOMPARE(run.out, QStringLiteral("Login Success\nNetworkError\n"));
        QCOMPARE(run.status, 1);
    }

    void cleanupTestCase()
    {
        QVERIFY(sim.stop());
        QVERIFY(server.stop());
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestCheckUpdate)
#include "tst_checkupdate.moc"
