// The online upgrade run without widgets: a run takes at most 64 devices and says so on the
// rows it leaves out, and it shares the one-run-at-a-time rule of the upgrade worker.
#include "OnlineTestSupport.h"
#include "devices/sdk/SdkTestSupport.h"
#include "support/DeviceSimProcess.h"
#include "support/FakeDeviceTable.h"
#include "support/UpdateServerProcess.h"

#include "online/OnlineMessages.h"
#include "online/OnlineUpgradeJobs.h"
#include "upgrade/UpgradeWorker.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A row for a device at 127.200.0.<n>, where nothing listens: its log-in is refused at once.
void addUnreachableDevices(FakeDeviceTable &rows, int count)
{
    for (int i = 0; i < count; ++i) {
        DEV_INFO record{};
        copyField(record.szIP, QStringLiteral("127.200.%1.%2").arg(i / 200).arg(1 + i % 200).toLatin1());
        record.nPort = 34567;
        copyField(record.szUserName, "admin");
        rows.addRow(record, true);
    }
}

QStringList textsOfRow(const FakeDeviceTable &rows, int row)
{
    QStringList texts;
    const QString prefix = QStringLiteral("%1,3:").arg(row);
    for (const QString &call : rows.statusCalls()) {
        if (call.startsWith(prefix))
            texts << call.mid(prefix.size());
    }
    return texts;
}

UpgradeSettings settingsIn(const QString &folder)
{
    UpgradeSettings settings;
    settings.applicationFolder = folder;
    return settings;
}

}   // namespace

class TestOnlineUpgradeJobs : public QObject {
    Q_OBJECT
private slots:
    // 66 ticked rows: the first 64 get a folder and a download thread (whose log-in fails here),
    // the last two are told they were left out and get nothing.
    void takesAtMost64Devices()
    {
        QTemporaryDir dir;
        const QString programs = dir.filePath("Programs");
        FakeDeviceTable rows;
        addUnreachableDevices(rows, 66);
        UpgradeWorker worker(rows, settingsIn(dir.path()));
        OnlineUpgradeJobs jobs(rows, worker);
        // The server is never asked: no device logs in.
        UpdateServerAddress server{"127.0.0.1", 9};
        QCOMPARE(jobs.start(server, rows.checkedRows(), programs), OnlineUpgradeJobs::Start::Started);
        jobs.wait();
        QVERIFY(!worker.busy());
        const QStringList folders = QDir(programs).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(folders.size(), 64);
        for (int row = 0; row < 64; ++row) {
            const QStringList texts = textsOfRow(rows, row);
            QCOMPARE(texts.size(), 1);   // the log-in's failure only
            QVERIFY2(texts[0] != onlineText(kNotIncludedText), qPrintable(texts[0]));
            QVERIFY(folders.contains(QStringLiteral("127.200.%1.%2").arg(row / 200).arg(1 + row % 200)));
        }
        for (int row : {64, 65}) {
            QCOMPARE(textsOfRow(rows, row),
                     QStringList{"Not included: one online upgrade takes at most 64 devices"});
            QCOMPARE(jobs.downloadCode(row), OnlineUpgradeJobs::kNotDownloaded);
        }
    }

    // A whole run in this process, for ThreadSanitizer: three devices download side by side and
    // are installed one after the other; a fourth is "Newest".
    void wholeRun()
    {
        QTemporaryDir dir;
        const QString program = makeProgram(dir.path(), "", "SkipCheck", 60 * 1024);
        QFile programFile(program);
        QVERIFY(programFile.open(QIODevice::ReadOnly));
        UpdateServerProcess server;
        QVERIFY(server.addFile("fw.bin", programFile.readAll()));
        QVERIFY(server.setCatalogue(testCatalogue("fw.bin")));
        {
            // Under ThreadSanitizer the server is instrumented too, and reports on the HTTP
            // library it is built on; this test is about our side, so those reports do not stop it.
            const QByteArray tsan = qgetenv("TSAN_OPTIONS");
            qputenv("TSAN_OPTIONS", tsan + ":halt_on_error=0:report_bugs=0");
            const bool started = server.start();
            qputenv("TSAN_OPTIONS", tsan);
            QVERIFY2(started, qPrintable(server.errorString()));
        }
        DeviceSimProcess sim;
        QVERIFY2(sim.start({"--count", "4", "--search-spread-ms", "0", "--burn-ms", "300", "--reboot-ms", "200",
                            "--set", R"(*:{"version":"V4.02.R11.34500140.10010.131800","buildTime":"2012-06-21"})",
                            "--set", R"(3:{"buildTime":"2024-05-01"})"}),
                 qPrintable(sim.errorString()));
        setDeviceSdk(std::shared_ptr<NetworkDeviceSdk>(sdkFor(sim).release()));
        FakeDeviceTable rows;
        for (int i = 0; i < 4; ++i) {
            DEV_INFO record{};
            copyField(record.szIP, sim.deviceAddress(i).toLatin1());
            record.nPort = 34567;
            copyField(record.szUserName, "admin");
            rows.addRow(record, true);
        }
        UpgradeWorker worker(rows, settingsIn(dir.path()));
        OnlineUpgradeJobs jobs(rows, worker);
        const QString programs = dir.filePath("Programs");
        QCOMPARE(jobs.start(server.address(), rows.checkedRows(), programs), OnlineUpgradeJobs::Start::Started);
        jobs.wait();
        QVERIFY(worker.waitUntilIdle(60000));
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(jobs.downloadCode(row), 0);
            QCOMPARE(worker.outcome(row), UpgradeOutcome::Succeeded);
            QCOMPARE(textsOfRow(rows, row).last(), QStringLiteral("Upgrade Success"));
            QVERIFY(QFile::exists(programs + "/" + sim.deviceAddress(row) + "/fw.bin"));
        }
        QCOMPARE(jobs.downloadCode(3), 1);
        QCOMPARE(textsOfRow(rows, 3), (QStringList{"Login Success", "Newest"}));
        QCOMPARE(worker.outcome(3), UpgradeOutcome::None);
    }

    // A local upgrade under way refuses the run and leaves the programs folder as it was; without
    // rows the folder is emptied; an ended run frees the worker.
    void oneRunAtATime()
    {
        QTemporaryDir dir;
        const QString programs = dir.filePath("Programs");
        QVERIFY(QDir().mkpath(programs + "/127.0.0.9"));
        FakeDeviceTable rows;
        addUnreachableDevices(rows, 1);
        UpgradeWorker worker(rows, settingsIn(dir.path()));
        OnlineUpgradeJobs jobs(rows, worker);
        QVERIFY(worker.tryBeginRun());   // a local upgrade under way
        QCOMPARE(jobs.start({"127.0.0.1", 9}, rows.checkedRows(), programs), OnlineUpgradeJobs::Start::Busy);
        QVERIFY(QDir(programs + "/127.0.0.9").exists());
        worker.endRun();

        QCOMPARE(jobs.start({"127.0.0.1", 9}, {}, programs), OnlineUpgradeJobs::Start::NoDevice);
        QCOMPARE(QDir(programs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QVERIFY(!worker.busy());

        QCOMPARE(jobs.start({"127.0.0.1", 9}, rows.checkedRows(), programs), OnlineUpgradeJobs::Start::Started);
        jobs.wait();   // the run ended: the worker is free again
        QVERIFY(worker.tryBeginRun());
        worker.endRun();
    }

    // A programs folder that cannot be made: refused, and the worker is free again.
    void folderThatCannotBeMade()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        FakeDeviceTable rows;
        addUnreachableDevices(rows, 1);
        UpgradeWorker worker(rows, settingsIn(dir.path()));
        OnlineUpgradeJobs jobs(rows, worker);
        QCOMPARE(jobs.start({"127.0.0.1", 9}, rows.checkedRows(), dir.filePath("file/Programs")),
                 OnlineUpgradeJobs::Start::FolderFailed);
        QVERIFY(!worker.busy());
        QVERIFY(rows.statusCalls().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestOnlineUpgradeJobs)
#include "tst_onlineupgradejobs.moc"
