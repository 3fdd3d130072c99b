// Upgrade jobs without widgets: the driver, the per-device worker, the SDK's callbacks and the
// status watchers against a simulated fleet on loopback (devicesim), and a watcher against a
// scripted status channel. Threads everywhere: ThreadSanitizer runs this test.
#include "UpgradeTestSupport.h"

#include "base/Socket.h"
#include "support/DeviceSimProcess.h"
#include "support/FakeDeviceTable.h"
#include "support/ProcessRun.h"
#include "upgrade/RowUpgradeTracker.h"
#include "upgrade/FileUpgradeDriver.h"
#include "upgrade/UpgradeStatusChannel.h"
#include "upgrade/UpgradeWorker.h"

#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

const char kPassword[] = "Adm1n";

struct Fleet {
    DeviceSimProcess sim;
    std::shared_ptr<NetworkDeviceSdk> sdk;
};

// Starts a fleet and points the process's SDK at it.
bool startFleet(Fleet &fleet, const QStringList &arguments)
{
    fleet.sim.setAdminPassword(kPassword);
    if (!fleet.sim.start(QStringList{"--search-spread-ms", "0", "--reboot-ms", "200"} + arguments))
        return false;
    fleet.sdk = std::shared_ptr<NetworkDeviceSdk>(sdkFor(fleet.sim).release());
    setDeviceSdk(fleet.sdk);
    return true;
}

// A row for each of the first count devices of the fleet, ticked.
QList<int> addDevices(FakeDeviceTable &rows, const DeviceSimProcess &sim, int count)
{
    QList<int> added;
    for (int i = 0; i < count; ++i) {
        DEV_INFO record{};
        copyField(record.szIP, sim.deviceAddress(i).toLatin1());
        record.nPort = 34567;
        copyField(record.szUserName, "admin");
        copyField(record.szPassword, kPassword);
        added << rows.addRow(record, true);
    }
    return added;
}

UpgradeSettings settingsIn(const QString &folder)
{
    UpgradeSettings settings;
    settings.applicationFolder = folder;
    return settings;
}

// A status channel the test scripts: accepts one client and runs script on it.
class ScriptedChannel {
public:
    explicit ScriptedChannel(std::function<void(proto::Socket &)> script)
        : m_listener(proto::tcpListen(proto::Endpoint{0x7f000001, 0}))
    {
        m_port = m_listener.localEndpoint().port;
        m_thread = std::thread([this, script] {
            proto::Socket client = proto::tcpAccept(m_listener, proto::Deadline(20000));
            if (client.valid())
                script(client);
        });
    }
    ~ScriptedChannel() { m_thread.join(); }
    uint16_t port() const { return m_port; }

private:
    proto::Socket m_listener;
    uint16_t m_port = 0;
    std::thread m_thread;
};

// A row for a device at 127.0.0.1 (the rest of its record as given) and the row's upgrade;
// ended is raised when the upgrade ends.
std::shared_ptr<RowUpgradeTracker> loopbackRowUpgrade(FakeDeviceTable &rows, DEV_INFO record, std::atomic<bool> &ended)
{
    copyField(record.szIP, "127.0.0.1");
    record.nPort = 34567;
    const int row = rows.addRow(record, true);
    return std::make_shared<RowUpgradeTracker>(row, 0, record.bPatch != 0, rows, [&ended](RowUpgradeTracker &) { ended = true; });
}

QByteArray statusFrame(int ret)
{
    const QByteArray json = "{\"Name\":\"OPSystemUpgrade\",\"Type\":\"UpgradeProcess\",\"Ret\":"
                          + QByteArray::number(ret) + "}";
    QByteArray frame(20, '\0');
    frame[0] = char(0xFF);
    frame[14] = char(1524 & 0xFF);
    frame[15] = char(1524 >> 8);
    frame[16] = char(json.size());
    return frame + json;
}

void sendInPieces(proto::Socket &socket, const QList<QByteArray> &pieces)
{
    for (const QByteArray &piece : pieces) {
        proto::sendAll(socket, piece.constData(), size_t(piece.size()), proto::Deadline(5000));
        // Only makes separate receives likely; the outcome is the same either way.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}   // namespace

class TestUpgradeJobs : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // Eight devices side by side: one with another password is refused at log-in, one whose
    // upgrade the device rejects, one that drops the transfer, one whose status channel is
    // refused, dropped or garbled, one that refuses the start; every other one is upgraded.
    void fleetSideBySide()
    {
        Fleet fleet;
        QVERIFY2(startFleet(fleet, {"--count", "9", "--burn-ms", "500",
                                    "--set", "1:{\"users\":[{\"name\":\"admin\",\"password\":\"other\"}]}",
                                    "--set", "2:{\"faults\":{\"upgradeError\":-11807}}",
                                    "--set", "3:{\"faults\":{\"dropMidUpgrade\":true}}",
                                    "--set", "4:{\"faults\":{\"statusRefused\":true}}",
                                    "--set", "5:{\"faults\":{\"statusDropped\":true}}",
                                    "--set", "6:{\"faults\":{\"garbledStatus\":true}}",
                                    "--set", "7:{\"maxUpgradeBytes\":1000}"}),
                 qPrintable(fleet.sim.errorString()));
        const int threadsBefore = threadCount();
        FakeDeviceTable rows;
        const QList<int> all = addDevices(rows, fleet.sim, 9);
        const QString program = upgradeProgram(dir.path());
        QVERIFY(!program.isEmpty());
        {
            UpgradeWorker worker(rows, settingsIn(dir.path()));
            FileUpgradeDriver jobs(worker);
            QCOMPARE(jobs.start(program, all), FileUpgradeDriver::Start::Started);
            QVERIFY(rows.records().jobsRunning());
            jobs.waitForDriver();
            QVERIFY(worker.waitUntilIdle(60000));
            QVERIFY(!rows.records().jobsRunning());

            const QStringList calls = rows.statusCalls();
            struct Expected {
                int row;
                const char *last;
                const char *along;   // a text shown on the way, or nullptr
                UpgradeOutcome outcome;
            };
            const Expected expected[] = {
                {1, "Password is error", nullptr, UpgradeOutcome::Failed},
                {2, "Invalid hardware", "Send Progress: 100", UpgradeOutcome::Failed},
                {3, "Upgrade Fail", "Start Upgrade", UpgradeOutcome::Failed},
                {4, "Upgrade Success", "connect Failed: 111", UpgradeOutcome::Succeeded},
                {5, "Upgrade Success", "Upgrade status connection closed", UpgradeOutcome::Succeeded},
                {6, "Upgrade Success", "Upgrade Progress: 50", UpgradeOutcome::Succeeded},
                {7, "Upgrade Failed,-11804", "Login Success", UpgradeOutcome::Failed},
            };
            for (const Expected &e : expected) {
                const QStringList texts = textsOfRow(calls, e.row);
                QVERIFY2(!texts.isEmpty() && texts.last() == QLatin1String(e.last), qPrintable(texts.join(" | ")));
                if (e.along)
                    QVERIFY2(texts.contains(QLatin1String(e.along)), qPrintable(texts.join(" | ")));
                QCOMPARE(worker.outcome(e.row), e.outcome);
            }
            for (int row : {0, 8}) {
                const QString problem = successProblem(textsOfRow(calls, row), true);
                QVERIFY2(problem.isEmpty(), qPrintable(problem));
                QCOMPARE(worker.outcome(row), UpgradeOutcome::Succeeded);
            }
            // The device refused at log-in never saw the file; the others got it whole.
            const QString log = fleet.sim.log();
            QVERIFY(!log.contains(fleet.sim.deviceAddress(1) + " UPGRADE_BEGIN"));
            for (int i : {0, 4, 5, 6, 8}) {
                QVERIFY2(log.contains(QRegularExpression(QRegularExpression::escape(fleet.sim.deviceAddress(i))
                                                         + " UPGRADE_END received=(\\d+) of \\1 -> 1")),
                         qPrintable(fleet.sim.deviceAddress(i)));
                QVERIFY(log.contains(fleet.sim.deviceAddress(i) + " upgrade burnt"));
            }
            // Upgraded devices restart: their sessions are logged out.
            for (int row : {0, 4, 5, 6, 8}) {
                DEV_INFO record{};
                QVERIFY(rows.copyRowRecord(row, &record));
                QCOMPARE(record.lLoginID, 0);
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(threadCount(), threadsBefore, 10000);
        QVERIFY(fleet.sim.stop());
    }

    // The watcher alone against a status channel the test scripts.
    void watcherFollowsTheChannel_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<bool>("listening");
        QTest::addColumn<bool>("patch");   // the device was sent the patch firmware
        QTest::addColumn<QStringList>("texts");
        // The channel is plain: its final status shows nothing and decides nothing, so the
        // row's session and record stay as they were for the SDK's final callback.
        const QByteArray p20 = statusFrame(20), p40 = statusFrame(40), done = statusFrame(515);
        QTest::newRow("split messages, then success")
            << QList<QByteArray>{p20.left(7), p20.mid(7) + p40.left(25), p40.mid(25) + done} << true << false
            << QStringList{"Upgrade Progress: 20", "Upgrade Progress: 40"};
        QTest::newRow("success of the patch firmware") << QList<QByteArray>{done} << true << true << QStringList{};
        QTest::newRow("garbage and lengths out of bounds")
            << QList<QByteArray>{QByteArray("\xfe\x01zz", 4) + QByteArray("\xff", 1) + QByteArray(15, '\0')
                                 + QByteArray("\xf4\x01\xff\xff\xff\x7f", 6) + statusFrame(60) + statusFrame(514)}
            << true << true << QStringList{"Upgrade Progress: 60"};
        QTest::newRow("the device closes the channel")
            << QList<QByteArray>{p20} << true << false
            << QStringList{"Upgrade Progress: 20", "Upgrade status connection closed"};
        QTest::newRow("nothing listens") << QList<QByteArray>{} << false << false
                                         << QStringList{"connect Failed: 111"};
    }

    void watcherFollowsTheChannel()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(bool, listening);
        QFETCH(bool, patch);
        QFETCH(QStringList, texts);
        FakeDeviceTable rows;
        DEV_INFO record{};
        record.lLoginID = 7;
        record.bPatch = patch ? 1 : 0;
        std::atomic<bool> ended{false};
        auto job = loopbackRowUpgrade(rows, record, ended);
        const int row = job->row;
        job->callbacksOver();   // only the watcher's part is left

        StatusChannelSettings settings;
        std::unique_ptr<ScriptedChannel> channel;
        if (listening) {
            channel = std::make_unique<ScriptedChannel>([pieces](proto::Socket &s) { sendInPieces(s, pieces); });
            settings.port = channel->port();
        } else {
            proto::Socket unused = proto::tcpListen(proto::Endpoint{0x7f000001, 0});
            settings.port = unused.localEndpoint().port;   // closed again below: nothing listens
        }
        job->startWatcher([&rows, settings](RowUpgradeTracker &self) { watchUpgradeStatus(self, rows, settings); });
        job->wakeWatcher();
        QTRY_VERIFY_WITH_TIMEOUT(ended.load(), 20000);
        QVERIFY(job->joinWatcher());
        QStringList shown;
        for (const QString &call : rows.statusCalls())
            shown << call.mid(4);
        QCOMPARE(shown, texts);
        QCOMPARE(job->outcome(), UpgradeOutcome::None);
        QVERIFY(rows.copyRowRecord(row, &record));
        QCOMPARE(int(record.bPatch), int(patch));
        QCOMPARE(record.lLoginID, 7);
    }

    // A channel that never takes the connection: three attempts, each its full time, then
    // "connect Failed" with the time-out's code. The listener's queue is full, so the system
    // drops the watcher's attempts unanswered instead of refusing them.
    void statusChannelIsTriedThreeTimes()
    {
        constexpr int kAttemptMs = 400;
        proto::Socket listener = proto::tcpListen(proto::Endpoint{0x7f000001, 0}, 0);
        QVERIFY(listener.valid());
        const proto::Endpoint channel = listener.localEndpoint();
        const proto::Socket queued = proto::tcpConnect(channel, 1000);   // fills the queue
        QVERIFY(queued.valid());
        proto::IoStatus probe = proto::IoStatus::Ok;
        QVERIFY(!proto::tcpConnect(channel, 100, &probe).valid());
        QCOMPARE(probe, proto::IoStatus::Timeout);

        FakeDeviceTable rows;
        std::atomic<bool> ended{false};
        auto job = loopbackRowUpgrade(rows, DEV_INFO{}, ended);
        job->callbacksOver();
        StatusChannelSettings settings;
        settings.port = channel.port;
        settings.connectTimeoutMs = kAttemptMs;
        QElapsedTimer clock;
        job->startWatcher([&rows, settings](RowUpgradeTracker &self) { watchUpgradeStatus(self, rows, settings); });
        clock.start();
        job->wakeWatcher();
        QTRY_VERIFY_WITH_TIMEOUT(ended.load(), 20000);
        const qint64 elapsed = clock.elapsed();
        QVERIFY(job->joinWatcher());
        QCOMPARE(rows.statusCalls(), QStringList{QStringLiteral("%1,3:connect Failed: %2").arg(job->row).arg(ETIMEDOUT)});
        QVERIFY2(elapsed >= 3 * kAttemptMs && elapsed < 4 * kAttemptMs + 1000,
                 qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    }

    // A watcher waiting for the device, or following a silent channel, ends at once when the
    // row's upgrade ends.
    void stoppedWatcherEndsAtOnce()
    {
        for (const bool following : {false, true}) {
            FakeDeviceTable rows;
            std::atomic<bool> ended{false};
            auto job = loopbackRowUpgrade(rows, DEV_INFO{}, ended);
            std::atomic<bool> release{false};
            std::atomic<bool> connected{false};
            ScriptedChannel channel([&](proto::Socket &) {
                connected = true;
                while (!release)   // holds the connection open, silent
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            });
            StatusChannelSettings settings;
            settings.port = channel.port();
            job->startWatcher([&rows, settings](RowUpgradeTracker &self) { watchUpgradeStatus(self, rows, settings); });
            if (following) {
                job->wakeWatcher();
                // Connected, it waits on the silent socket (10 s per wait).
                QTRY_VERIFY_WITH_TIMEOUT(connected.load(), 10000);
            }
            QElapsedTimer clock;
            clock.start();
            job->stopWatcher();
            job->callbacksOver();
            QTRY_VERIFY_WITH_TIMEOUT(ended.load(), 5000);
            QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
            QVERIFY(job->joinWatcher());
            QCOMPARE(rows.statusCalls(), QStringList());
            release = true;
            if (!following)   // the channel still waits for a client
                proto::tcpConnect(proto::Endpoint{0x7f000001, channel.port()}, 1000);
        }
    }

    // One run at a time: the file upgrade and another run (the online upgrade) refuse each other
    // while either is under way, and so does a second start.
    void oneRunAtATime()
    {
        Fleet fleet;
        QVERIFY2(startFleet(fleet, {"--count", "2", "--burn-ms", "1500"}), qPrintable(fleet.sim.errorString()));
        FakeDeviceTable rows;
        const QList<int> all = addDevices(rows, fleet.sim, 2);
        const QString program = upgradeProgram(dir.path());
        UpgradeWorker worker(rows, settingsIn(dir.path()));
        FileUpgradeDriver jobs(worker);

        QVERIFY(worker.tryBeginRun());   // another run holds the worker
        QCOMPARE(jobs.start(program, all), FileUpgradeDriver::Start::Busy);
        worker.endRun();

        QCOMPARE(jobs.start(program, all), FileUpgradeDriver::Start::Started);
        QCOMPARE(jobs.start(program, all), FileUpgradeDriver::Start::Busy);
        QVERIFY(!worker.tryBeginRun());
        jobs.waitForDriver();
        QVERIFY(worker.busy());   // the devices still burn
        QVERIFY(!worker.tryBeginRun());
        QVERIFY(worker.waitUntilIdle(60000));
        QVERIFY(worker.tryBeginRun());
        worker.endRun();
        QVERIFY(fleet.sim.stop());
    }

    // A picture becomes a logo program whose InstallDesc names the vendor "SkipCheck", whatever
    // vendor the device reports: read back from the program with unzip.
    void pictureProgramSkipsTheVendorCheck()
    {
        Fleet fleet;
        QVERIFY2(startFleet(fleet, {"--count", "1", "--burn-ms", "300", "--set", R"(0:{"vendor":"Acme Vision"})"}),
                 qPrintable(fleet.sim.errorString()));
        FakeDeviceTable rows;
        const QList<int> all = addDevices(rows, fleet.sim, 1);
        QTemporaryDir work;
        QImage picture(64, 48, QImage::Format_RGB888);
        picture.fill(qRgb(200, 30, 30));
        const QString path = work.filePath("logo.bmp");
        QVERIFY(picture.save(path));
        UpgradeWorker worker(rows, settingsIn(work.path()));
        FileUpgradeDriver jobs(worker);
        QCOMPARE(jobs.start(path, all), FileUpgradeDriver::Start::Started);
        jobs.waitForDriver();
        QVERIFY(worker.waitUntilIdle(60000));
        const QString problem = successProblem(textsOfRow(rows.statusCalls(), all[0]), true);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const ProcessRun unzip = runProcess("unzip", {"-p", work.filePath("Logo.bin"), "InstallDesc"});
        QVERIFY2(unzip.succeeded(), unzip.err.constData());
        const QJsonObject desc = QJsonDocument::fromJson(unzip.out).object();
        QCOMPARE(desc.value("Vendor").toString(), QString("SkipCheck"));
        QVERIFY(fleet.sim.stop());
    }

    void startRefusals()
    {
        FakeDeviceTable rows;
        rows.addRow(DEV_INFO{}, true);
        UpgradeWorker worker(rows, settingsIn(dir.path()));
        FileUpgradeDriver jobs(worker);
        const int threads = threadCount();
        const QString program = upgradeProgram(dir.path(), 1000);
        QCOMPARE(jobs.start(QString(), {0}), FileUpgradeDriver::Start::NoProgram);
        QCOMPARE(jobs.start(program, {}), FileUpgradeDriver::Start::NoDevice);
        QCOMPARE(jobs.start(dir.path() + "/missing.bin", {0}), FileUpgradeDriver::Start::ProgramUnreadable);
        QCOMPARE(jobs.start(dir.path(), {0}), FileUpgradeDriver::Start::ProgramUnreadable);
        // Files no device takes are named before any log-in: empty, and 2 GiB (sparse).
        const QString empty = dir.path() + "/empty.bin";
        QVERIFY(QFile(empty).open(QIODevice::WriteOnly));
        QCOMPARE(jobs.start(empty, {0}), FileUpgradeDriver::Start::ProgramEmpty);
        const QString huge = dir.path() + "/huge.bin";
        {
            QFile file(huge);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64(1) << 31));
        }
        QCOMPARE(jobs.start(huge, {0}), FileUpgradeDriver::Start::ProgramTooLarge);
        QVERIFY(QFile::remove(huge) && QFile::remove(empty));
        QCOMPARE(threadCount(), threads);
        QVERIFY(!worker.busy());
        QVERIFY(!rows.records().jobsRunning());
        QCOMPARE(rows.statusCalls(), QStringList());
    }

    // Ending everything in the middle of transfers and burns (the program quits): every upgrade is
    // ended through the SDK, every thread is joined, soon.
    void stopAllEndsEveryUpgrade()
    {
        Fleet fleet;
        QVERIFY2(startFleet(fleet, {"--count", "4", "--burn-ms", "60000"}), qPrintable(fleet.sim.errorString()));
        const int threadsBefore = threadCount();
        FakeDeviceTable rows;
        const QList<int> all = addDevices(rows, fleet.sim, 4);
        const QString program = upgradeProgram(dir.path(), 2 * 1024 * 1024);
        auto worker = std::make_unique<UpgradeWorker>(rows, settingsIn(dir.path()));
        auto jobs = std::make_unique<FileUpgradeDriver>(*worker);
        QCOMPARE(jobs->start(program, all), FileUpgradeDriver::Start::Started);
        QTRY_VERIFY_WITH_TIMEOUT(rows.statusCalls().filter("Upgrade Progress:").size() >= 2, 30000);
        QElapsedTimer clock;
        clock.start();
        jobs.reset();
        worker.reset();   // stops everything
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!rows.records().jobsRunning());
        QTRY_COMPARE_WITH_TIMEOUT(threadCount(), threadsBefore, 10000);
        QVERIFY(fleet.sim.stop());
    }
};

QTEST_GUILESS_MAIN(TestUpgradeJobs)
#include "tst_upgradejobs.moc"
