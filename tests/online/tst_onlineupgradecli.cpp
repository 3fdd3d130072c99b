// quillmark-cli online-upgrade against a simulated fleet and updateserver on loopback: one line
// per status change prefixed by the device's address, the files in Programs/ADDR, and an exit
// status of 0 only when every device was upgraded.
#include "OnlineTestSupport.h"
#include "devices/sdk/SdkTestSupport.h"
#include "support/DeviceSimProcess.h"
#include "support/UpdateServerProcess.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The firmware name the shared server offers; after an upgrade the tests expect a copy at
// data/Programs/<address>/ under this name.
const char kFile[] = "IPC_V4.02.R12.bin";

}   // namespace

// Every test runs the quillmark-cli binary against one device simulator and one update server,
// both started in initTestCase and stopped in cleanupTestCase, so the tests share the same three
// simulated devices.
class TestOnlineUpgradeCli : public QObject {
    Q_OBJECT
    DeviceSimProcess sim;
    // Serves kFile and the catalogue to every test except the one that starts its own slowed
    // server.
    UpdateServerProcess server;
    // Holds Config.ini, the program file and the data folder handed to the CLI, and is removed
    // with the test object.
    QTemporaryDir dir;
    // Path of the empty Config.ini passed as QUILLMARK_CONFIG.
    QString config;
    // The file made in initTestCase whose bytes the server serves as kFile, so a downloaded copy
    // can be compared with it.
    QString program;

    // server: QUILLMARK_UPDATESERVER, unset when null.
    CliRun onlineUpgrade(const QStringList &args, const QString &serverText)
    {
        // Each run gets the test's config, its own data folder and an empty password, so the
        // results depend only on the arguments and the server text passed in.
        return runCliCommand(QStringLiteral("online-upgrade"), args, serverText,
                             {"QUILLMARK_CONFIG=" + config, "QUILLMARK_DATAFOLDER=" + dir.filePath("data"),
                              QStringLiteral("QUILLMARK_PASSWORD=")},
                             120000);
    }

    // The shared server's address in the text form the CLI reads from QUILLMARK_UPDATESERVER.
    QString serverText() const { return server.address().text(); }

    // The lines of out that begin with address, without it.
    static QStringList linesOf(const QString &out, const QString &address)
    {
        QStringList lines;
        for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.startsWith(address + QLatin1Char(' ')))
                lines << line.mid(address.size() + 1);
        }
        return lines;
    }

private slots:
    void initTestCase()
    {
        // An empty file is enough for the CLI's configuration here.
        config = dir.filePath("Config.ini");
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The program file is read back below and registered under kFile, so what the server sends
        // is exactly this file's bytes.
        program = makeProgram(dir.path(), "", "SkipCheck", 100 * 1024);
        QFile programFile(program);
        QVERIFY(programFile.open(QIODevice::ReadOnly));
        QVERIFY(server.addFile(kFile, programFile.readAll()));
        QVERIFY(server.setCatalogue(testCatalogue(kFile)));
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        // Devices 0 and 1 are offered the firmware; device 2 already runs the catalogue's date.
        QVERIFY2(sim.start({"--count", "3", "--search-spread-ms", "0", "--burn-ms", "300", "--reboot-ms", "200",
                            "--set", R"(*:{"version":"V4.02.R11.34500140.10010.131800","buildTime":"2012-06-21"})",
                            "--set", R"(2:{"buildTime":"2024-05-01"})"}),
                 qPrintable(sim.errorString()));
    }

    void upgradesEveryDevice()
    {
        // Device 0 is given as a bare address.
        const QString first = sim.deviceAddress(0);
        // Device 1 is given with a port; its output lines carry the address exactly as listed,
        // port included, while its Programs folder (checked at the end) uses the bare address.
        const QString second = sim.deviceAddress(1) + ":34567";
        const CliRun run = onlineUpgrade({first, second}, serverText());
        // A successful run writes nothing at all to stderr.
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        for (const QString &address : {first, second}) {
            const QStringList lines = linesOf(run.out, address);
            // indexOf gives -1 for a missing line, so "> 0" requires DownLoadSuccess to be present
            // and not first, and the "<" fails if Start Upgrade is missing, since no index is
            // below -1.
            QVERIFY2(lines.value(0) == "Login Success" && lines.contains("DownProcess 100")
                         && lines.indexOf("DownLoadSuccess") < lines.indexOf("Start Upgrade")
                         && lines.indexOf("DownLoadSuccess") > 0 && lines.last() == "Upgrade Success",
                     qPrintable(run.out));
        }
        // The file the CLI downloaded for device 0 must match the program byte for byte.
        QFile got(dir.filePath("data/Programs/" + first + "/" + kFile));
        QVERIFY(got.open(QIODevice::ReadOnly));
        QFile sent(program);
        QVERIFY(sent.open(QIODevice::ReadOnly));
        QVERIFY(got.readAll() == sent.readAll());
        // Device 1's file lands in a folder named by its bare address, without the ":34567" it was
        // listed with.
        QVERIFY(QFile::exists(dir.filePath("data/Programs/" + sim.deviceAddress(1) + "/" + kFile)));
    }

    // A device with nothing newer is not upgraded: "Newest", and a non-zero exit.
    void newestIsNotAnUpgrade()
    {
        // Device 2 carries the catalogue's build date from initTestCase.
        const QString address = sim.deviceAddress(2);
        const CliRun run = onlineUpgrade({address}, serverText());
        QCOMPARE(linesOf(run.out, address), (QStringList{"Login Success", "Newest"}));
        // Exit status 1 marks a run that upgraded nothing, apart from the 2 that refusals get.
        QCOMPARE(run.status, 1);
        // Nothing reached the device: the simulator's log has no UPGRADE_BEGIN for it.
        QVERIFY(!sim.log().contains(address + " UPGRADE_BEGIN"));
    }

    // A run killed in the middle of a download leaves its temporary file in the device's folder;
    // the next run clears it away and upgrades, instead of refusing to empty the folder.
    void aRunKilledMidDownloadDoesNotBlockTheNext()
    {
        // A second server, local to this test, whose slowed download keeps the CLI mid-transfer
        // long enough to kill it.
        UpdateServerProcess slow;
        QFile programFile(program);
        QVERIFY(programFile.open(QIODevice::ReadOnly));
        QVERIFY(slow.addFile(kFile, programFile.readAll()));
        QVERIFY(slow.setCatalogue(testCatalogue(kFile)));
        QVERIFY2(slow.start({"--slow", "/download=200"}), qPrintable(slow.errorString()));
        const QString address = sim.deviceAddress(1);
        const QString deviceFolder = dir.filePath("data/Programs/" + address);

        // Started through QProcess rather than runCliCommand so the test can kill it while it
        // runs.
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUILLMARK_UPDATESERVER", slow.address().text());
        env.insert("QUILLMARK_CONFIG", config);
        env.insert("QUILLMARK_DATAFOLDER", dir.filePath("data"));
        env.insert("QUILLMARK_PASSWORD", "");
        cli.setProcessEnvironment(env);
        cli.start(QDir(qEnvironmentVariable("QUILLMARK_BIN")).filePath("quillmark-cli"), {"online-upgrade", address});
        // Lists hidden files as well, because the download's temporary file has a dot name.
        const auto hiddenFiles = [&] { return QDir(deviceFolder).entryList(QDir::Files | QDir::Hidden); };
        // One dot-named file in the folder means the download has begun writing its temporary
        // file.
        QTRY_VERIFY_WITH_TIMEOUT(hiddenFiles().size() == 1 && hiddenFiles().first().startsWith("."), 30000);
        cli.kill();
        QVERIFY(cli.waitForFinished(10000));
        // The kill leaves that temporary file behind, which is the state the next run has to cope
        // with.
        QCOMPARE(hiddenFiles().size(), 1);
        // The second run uses the shared server, so the slowed one is no longer needed.
        QVERIFY(slow.stop());

        const CliRun run = onlineUpgrade({address}, serverText());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        QCOMPARE(linesOf(run.out, address).last(), QString("Upgrade Success"));
        // Even with hidden files listed, only kFile is left, so the leftover temporary file was
        // removed.
        QCOMPARE(hiddenFiles(), QStringList{kFile});
    }

    void refusals()
    {
        // A null server text leaves QUILLMARK_UPDATESERVER unset: refused with status 2.
        CliRun run = onlineUpgrade({sim.deviceAddress(0)}, QString());
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains("no update server configured"), qPrintable(run.err));
        // The same device given bare and with ":34567" counts as listed twice and is refused.
        run = onlineUpgrade({sim.deviceAddress(0), sim.deviceAddress(0) + ":34567"}, serverText());
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains("listed twice"), qPrintable(run.err));
        // With no addresses the run is refused and prints nothing on stdout.
        run = onlineUpgrade({}, serverText());
        QCOMPARE(run.status, 2);
        QCOMPARE(run.out, QString());
    }

    void cleanupTestCase()
    {
        QVERIFY(sim.stop());
        QVERIFY(server.stop());
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestOnlineUpgradeCli)
#include "tst_onlineupgradecli.moc"
