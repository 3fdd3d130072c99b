// quillmark-cli upgrade against a simulated fleet on loopback: one line per status change of
// each device, the exit status, and the arguments it refuses.
#include "UpgradeTestSupport.h"

#include "support/DeviceSimProcess.h"
#include "support/ProcessRun.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Admin password the simulator is given in initTestCase; every run passes it, so device 3, which
// the simulator gives another password, is refused.
const char kPassword[] = "Cli-pw";

// The password reaches the CLI through one of two paths: an environment assignment, or written to
// the process's input with a newline while the environment lists the bare variable name. The 120 s
// limit allows for the simulated burns and reboots.
ProcessRun runUpgrade(const QStringList &args, const QByteArray &password, bool passwordOnInput = false)
{
    ProcessOptions options;
    options.timeoutMs = 120000;
    if (passwordOnInput) {
        options.input = password + "\n";
        options.environment << "QUILLMARK_PASSWORD";
    } else {
        options.environment << "QUILLMARK_PASSWORD=" + QString::fromLatin1(password);
    }
    return runProcess(quillmarkCli(), QStringList{"upgrade"} + args, options);
}

// The texts printed for one device, in order.
QStringList linesOf(const QByteArray &out, const QString &address)
{
    QStringList texts;
    for (const QString &line : QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(address + ' '))
            texts << line.mid(address.size() + 1);
    }
    return texts;
}

}   // namespace

class TestUpgradeCli : public QObject {
    Q_OBJECT
    DeviceSimProcess sim;   // device 3: another password
    QTemporaryDir dir;
    QString program;

private slots:
    void initTestCase()
    {
        sim.setAdminPassword(kPassword);
        // Four devices with short burn and reboot times; the JSON set on device 3 replaces its
        // users, so its admin password differs from kPassword.
        QVERIFY2(sim.start({"--count", "4", "--burn-ms", "400", "--reboot-ms", "200",
                            "--set", "3:{\"users\":[{\"name\":\"admin\",\"password\":\"other\"}]}"}),
                 qPrintable(sim.errorString()));
        // An empty path means no program could be built, and every later test needs one.
        program = upgradeProgram(dir.path());
        QVERIFY(!program.isEmpty());
    }

    void everyDeviceUpgraded()
    {
        // Device 1 is given with an explicit port, and its lines are matched with the address
        // exactly as passed.
        const QStringList devices{sim.deviceAddress(0), sim.deviceAddress(1) + ":34567", sim.deviceAddress(2)};
        const ProcessRun run = runUpgrade(QStringList{program} + devices, kPassword);
        QVERIFY2(run.finished, run.err.constData());
        QCOMPARE(run.exitCode, 0);
        int lines = 0;
        for (const QString &device : devices) {
            const QStringList texts = linesOf(run.out, device);
            const QString problem = successProblem(texts, true);
            QVERIFY2(problem.isEmpty(), qPrintable(device + ": " + problem));
            lines += texts.size();
        }
        // Each output line must belong to one of the three devices: no stray or unprefixed lines.
        QCOMPARE(lines, QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts).size());
    }

    void oneWrongPasswordFailsTheRun()
    {
        // Slots run in declaration order, so device 0 was just upgraded and must finish restarting
        // before it is reused.
        QVERIFY(sim.waitForRestart(0, 0, 20000));   // upgraded above; back again
        const ProcessRun run = runUpgrade({program, sim.deviceAddress(3), sim.deviceAddress(0)}, kPassword, true);
        QVERIFY2(run.finished, run.err.constData());
        QCOMPARE(run.exitCode, 1);
        // The refused device prints only this line, while the other device still finishes and the
        // exit code is 1.
        QCOMPARE(linesOf(run.out, sim.deviceAddress(3)), QStringList{"Password is error"});
        QCOMPARE(linesOf(run.out, sim.deviceAddress(0)).last(), QStringLiteral("Upgrade Success"));
    }

    void pictureBecomesALogoProgram()
    {
        QImage picture(80, 60, QImage::Format_RGB888);
        picture.fill(qRgb(20, 90, 200));
        const QString path = dir.filePath("logo.bmp");
        QVERIFY(picture.save(path));
        QVERIFY(sim.waitForRestart(1, 0, 20000));   // upgraded above; back again
        const ProcessRun run = runUpgrade({path, sim.deviceAddress(1)}, kPassword);
        QVERIFY2(run.finished, run.err.constData());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(linesOf(run.out, sim.deviceAddress(1)).last(), QStringLiteral("Upgrade Success"));
        // Checks the simulator's log to confirm the CLI queried the device's configuration before
        // sending the generated logo program.
        QVERIFY(sim.log().contains(sim.deviceAddress(1) + " CONFIG_GET command=61"));
    }

    void refusedArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no device") << QStringList{"PROGRAM"};
        QTest::newRow("no file") << QStringList{};
        QTest::newRow("bad address") << QStringList{"PROGRAM", "127.0.0.300"};
        // The same address with and without its port is still a duplicate.
        QTest::newRow("address twice") << QStringList{"PROGRAM", "127.0.0.9", "127.0.0.9:34567"};
        QTest::newRow("unreadable file") << QStringList{"/nonexistent/fw.bin", "127.0.0.9"};
        QTest::newRow("unknown option") << QStringList{"--force", "PROGRAM", "127.0.0.9"};
    }

    void refusedArguments()
    {
        QFETCH(QStringList, args);
        // The program path is only known after initTestCase, so rows carry a placeholder.
        args.replaceInStrings("PROGRAM", program);
        const ProcessRun run = runUpgrade(args, kPassword);
        QVERIFY(run.finished);
        // Refused arguments give exit code 2, print nothing on standard output and explain on
        // standard error.
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY(!run.err.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUpgradeCli)
#include "tst_upgradecli.moc"
