// quillmark-cli search, login, reboot and reset against a simulated fleet on loopback: their
// output, exit status and where the password may come from.
#include "support/DeviceSimProcess.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

namespace {

const char PASSWORD[] = "S3cret";

struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

// Runs quillmark-cli with args; stdinText is written to its standard input; envPassword, when
// not null, goes into QUILLMARK_PASSWORD.
CliRun runCli(const QStringList &args, const QByteArray &stdinText = QByteArray(),
              const QByteArray &envPassword = QByteArray())
{
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QUILLMARK_PASSWORD"));
    if (!envPassword.isNull())
        env.insert(QStringLiteral("QUILLMARK_PASSWORD"), QString::fromLatin1(envPassword));
    cli.setProcessEnvironment(env);
    cli.start(QDir(qEnvironmentVariable("QUILLMARK_BIN")).filePath(QStringLiteral("quillmark-cli")),
              args);
    cli.write(stdinText);
    cli.closeWriteChannel();
    CliRun run;
    if (!cli.waitForFinished(30000))
        return run;
    run.status = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -2;
    run.out = QString::fromUtf8(cli.readAllStandardOutput());
    run.err = QString::fromUtf8(cli.readAllStandardError());
    return run;
}

} // namespace

class TestDeviceCommands : public QObject {
    Q_OBJECT
    DeviceSimProcess sim;

private slots:
    void initTestCase()
    {
        sim.setAdminPassword(PASSWORD);
        QVERIFY2(sim.start({"--count", "3", "--search-spread-ms", "0",
                            "--reboot-ms", "200"}),
                 qPrintable(sim.errorString()));
    }

    void searchPrintsOneLinePerDeviceAsTheTableShowsIt()
    {
        const CliRun run = runCli({"search", "--target", sim.searchDestination(), "--wait", "500"});
        QCOMPARE(run.status, 0);
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QStringList fields = lines[i].split('\t');
            QCOMPARE(fields.size(), 7);
            QCOMPARE(fields[0], QString::number(i + 1));
            QCOMPARE(fields[1], sim.deviceAddress(i));
            QCOMPARE(fields[2], QStringLiteral("34567"));
            QCOMPARE(fields[3], QStringLiteral("00:12:34:56:00:0%1").arg(i));
        }
        // The third device has no serial number: its cloud ID comes from its MAC.
        QCOMPARE(lines[2].split('\t')[4], QStringLiteral("0b6c700234ec67ee"));
    }

    void searchWithNoAnswerFails()
    {
        // A loopback port where nothing listens.
        const CliRun run = runCli({"search", "--target", sim.rangePrefix() + ".0.2:9", "--wait", "300"});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.out, QString());
        // A malformed target is refused rather than searching every network of the PC.
        const CliRun typo = runCli({"search", "--target", "127.0.0.300", "--wait", "300"});
        QCOMPARE(typo.status, 2);
        QVERIFY(typo.err.contains("--target"));
    }

    void deviceCommands_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("stdinText");
        QTest::addColumn<QByteArray>("envPassword");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        const QString device = sim.deviceAddress(0);
        const QByteArray none;
        QTest::newRow("login, password from the environment")
            << QStringList{"login", device, "34567", "admin"} << none << QByteArray(PASSWORD)
            << 0 << "Login Success\n";
        QTest::newRow("login, password from standard input")
            << QStringList{"login", device, "34567", "admin"} << QByteArray(PASSWORD) + "\n"
            << none << 0 << "Login Success\n";
        QTest::newRow("login, wrong password")
            << QStringList{"login", device, "34567", "admin"} << none << QByteArray("nope")
            << 1 << "Password is error\n";
        QTest::newRow("login, nothing listening")
            << QStringList{"login", device, "9", "admin"} << none << QByteArray(PASSWORD)
            << 1 << "Cann't find the device\n";
        QTest::newRow("password on the command line is refused")
            << QStringList{"login", device, "34567", "admin", PASSWORD} << none << none << 2 << "";
        QTest::newRow("user name longer than the record holds")
            << QStringList{"login", device, "34567", "administrator"} << none << QByteArray(PASSWORD)
            << 2 << "";
        QTest::newRow("port out of range")
            << QStringList{"login", device, "70000", "admin"} << none << QByteArray(PASSWORD)
            << 2 << "";
        QTest::newRow("reset")
            << QStringList{"reset", sim.deviceAddress(1), "34567", "admin"} << none
            << QByteArray(PASSWORD) << 0 << "Login Success\nReset Config Success\n";
        QTest::newRow("reboot")
            << QStringList{"reboot", sim.deviceAddress(2), "34567", "admin"} << none
            << QByteArray(PASSWORD) << 0 << "Login Success\nReboot Success\n";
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
        if (status == 2)
            QVERIFY(!run.err.isEmpty());
    }

    void theDevicesSawWhatTheCommandsDid()
    {
        QVERIFY(sim.waitForLog(sim.deviceAddress(1) + " CONFIG_SET command=33"));
        QVERIFY(sim.waitForLog(sim.deviceAddress(2) + " REBOOT"));
        QVERIFY(!sim.log().contains(PASSWORD));
    }

    void cleanupTestCase()
    {
        QVERIFY(sim.stop());
    }
};

QTEST_GUILESS_MAIN(TestDeviceCommands)
#include "tst_devicecommands.moc"
