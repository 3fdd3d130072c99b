// Firmware upgrades through the network SDK against devicesim: several devices side by side,
// the callback sequence of each, and what each device says on its status channel.
#include "SdkTestSupport.h"

#include "devices/protocol/Frame.h"

#include <QJsonDocument>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

const char *kPassword = "up-pw";
constexpr uint16_t kStatusPort = 34560;

// One callback invocation: total is the file size while the file is sent and -1 for the device's
// own percentages; a negative position marks the final call and carries its result.
struct Call {
    int total;
    int position;
};

// What one upgrade's callback saw.
struct Progress {
    // Used by callback to end the upgrade when the final call arrives, so it must be set before
    // the upgrade starts.
    NetworkDeviceSdk *sdk = nullptr;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Call> calls;
    bool ended = false;
    // When false the callback leaves ending to the test, as the outside-end check on device 6
    // needs.
    bool endFromCallback = true;

    // Records the call under the mutex, notifies waiters after releasing it, and on the final call
    // ends the upgrade from inside the callback; ended stays true once any final call was seen.
    static void callback(int, int upgradeHandle, int total, int position, void *user)
    {
        auto *p = static_cast<Progress *>(user);
        const bool final = position < 0;
        {
            std::lock_guard<std::mutex> lock(p->mutex);
            p->calls.push_back({total, position});
            p->ended = p->ended || final;
        }
        p->changed.notify_all();
        if (final && p->endFromCallback)
            p->sdk->SdkEndUpgrade(upgradeHandle);   // as the device panel does
    }
    // done is evaluated with the mutex held, so predicates may read calls and ended directly;
    // returns false if done still fails after timeoutMs.
    bool waitFor(const std::function<bool()> &done, int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
    }
    // Returns a copy so the caller can inspect the calls while further callbacks keep appending.
    std::vector<Call> snapshot()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
};

// Follows a device's status channel the way the upgrade watcher does; collects every "Ret".
struct StatusWatcher {
    // Written only by the watcher thread; the test reads these fields after join().
    std::vector<int> rets;
    bool connected = false;
    bool badMessage = false;
    std::thread thread;

    void start(const QString &address, uint16_t port, int timeoutMs)
    {
        proto::Endpoint to;
        proto::Endpoint::parse(address.toStdString(), port, &to);
        // this is captured, so the watcher must stay in place until join(); the test keeps them in
        // a fixed array.
        thread = std::thread([this, to, timeoutMs] {
            const proto::Deadline deadline(timeoutMs);
            proto::Socket s;
            // Retries the connection about every 30 ms until it succeeds or the deadline runs out;
            // a watcher that never connects returns with connected still false.
            while (!s.valid() && !deadline.expired()) {
                s = proto::tcpConnect(to, 200);
                if (!s.valid())
                    std::this_thread::sleep_for(std::chrono::milliseconds(30));
            }
            if (!s.valid())
                return;
            connected = true;
            proto::FrameBuffer buffer(4096);
            char bytes[2048];
            for (;;) {
                size_t got = 0;
                // Any receive status other than Ok, the deadline passing included, ends the watch
                // with what was collected so far.
                if (proto::receiveSome(s, bytes, sizeof bytes, &got, deadline) != proto::IoStatus::Ok)
                    return;
                // feed may take fewer bytes than offered, so frames are drained and the rest is
                // fed again until the whole read is used.
                for (size_t used = 0; used < got;) {
                    used += buffer.feed(bytes + used, got - used);
                    proto::Frame f;
                    proto::FrameBuffer::Status st;
                    while ((st = buffer.next(&f)) == proto::FrameBuffer::Status::Frame) {
                        const QJsonObject o = QJsonDocument::fromJson(f.payload).object();
                        // A frame of another kind, or one without a numeric Ret, is flagged, but
                        // reading goes on.
                        if (f.header.messageId != proto::MSG_UPGRADE_STATUS
                            || o.value("Name").toString() != "OPSystemUpgrade"
                            || o.value("Type").toString() != "UpgradeProcess" || !o.value("Ret").isDouble()) {
                            badMessage = true;
                            continue;
                        }
                        rets.push_back(o.value("Ret").toInt());
                        // 515 and 514 are the final success and failure codes, so nothing further
                        // is expected after them.
                        if (rets.back() == 514 || rets.back() == 515)
                            return;
                    }
                    // A malformed byte stream is flagged and the watch stops there.
                    if (st == proto::FrameBuffer::Status::Malformed) {
                        badMessage = true;
                        return;
                    }
                }
            }
        });
    }
    void join()
    {
        if (thread.joinable())
            thread.join();
    }
};

// Checks the order: send progress (position rising to the file size), then the device's
// percentages (total -1), then exactly one final call, the last one.
QString orderProblem(const std::vector<Call> &calls, qint64 fileSize, bool expectBurning)
{
    // The last call must be the only final one; the loop below leaves it out through i + 1 < size.
    if (calls.empty() || calls.back().position >= 0)
        return "no final call";
    // phase 0 is send progress and phase 1 device percentages; once phase is 1, any further send
    // call fails the phase != 0 check.
    int phase = 0, lastPosition = -1, deviceCalls = 0;
    for (size_t i = 0; i + 1 < calls.size(); ++i) {
        const Call c = calls[i];
        if (c.position < 0)
            return "a final call before the end";
        if (c.total >= 0) {
            // Send positions must strictly rise and stay within the file size. With a 1000-byte
            // file, 400/1000, 1000/1000, then total -1 with 30 and 100, then a final -1 passes; a
            // repeated 400 fails.
            if (phase != 0 || c.total != fileSize || c.position <= lastPosition || c.position > fileSize)
                return QString("bad send progress %1/%2").arg(c.position).arg(c.total);
            lastPosition = c.position;
        } else {
            // The first device percentage requires the last send position to equal the file size.
            if (phase == 0 && lastPosition != fileSize)
                return "device progress before the whole file was sent";
            phase = 1;
            if (c.position < 0 || c.position > 100)
                return "device progress out of range";
            ++deviceCalls;
        }
    }
    // Burning devices must report at least one percentage; refused or dropped uploads must report
    // none.
    if (expectBurning && deviceCalls == 0)
        return "no device progress";
    if (!expectBurning && deviceCalls > 0)
        return "device progress although the device refused the file";
    return QString();
}

}   // namespace

class TestNetworkSdkUpgrade : public QObject {
    Q_OBJECT
private slots:
    void upgradesSideBySide()
    {
        QTemporaryDir dir;
        DeviceSimProcess sim;
        sim.setAdminPassword(kPassword);
        // Seven devices: 2 to 5 each carry one fault, 6 burns for 20 s and is kept for the
        // outside-end check, 0 runs normally, and 1 is given a file for other hardware.
        QVERIFY2(sim.start({"--count", "7", "--burn-ms", "800",
                            "--set", "2:{\"faults\":{\"upgradeError\":-11809}}",
                            "--set", "3:{\"faults\":{\"burnFail\":true}}",
                            "--set", "4:{\"faults\":{\"dropMidUpgrade\":true}}",
                            "--set", "5:{\"faults\":{\"statusDropped\":true}}",
                            "--set", "6:{\"burnMs\":20000}"}),
                 qPrintable(sim.errorString()));
        auto sdk = sdkFor(sim);
        const QString good = makeProgram(dir.path(), "any", "SkipCheck");
        const QString foreign = makeProgram(dir.path(), "NO-SUCH-BOARD", "Other");
        QVERIFY(!good.isEmpty() && !foreign.isEmpty());
        const qint64 goodSize = QFileInfo(good).size();

        struct Case {
            int device;
            const QString *file;
            int final;
            bool burns;
        };
        // final is the position expected on the last callback; burns says whether device
        // percentages and a status watcher are expected.
        const Case cases[] = {
            {0, &good, -1, true},
            {1, &foreign, -11807, false},   // hardware does not match
            {2, &good, -11809, false},      // the device's own refusal
            {3, &good, -2, true},           // burning fails
            {4, &good, -2, false},          // connection closed mid-file
            {5, &good, -1, true},           // status channel drops its clients
        };
        Progress progress[7];
        StatusWatcher watchers[7];
        // All six upgrades are started before any is waited on, so they run side by side.
        for (const Case &c : cases) {
            progress[c.device].sdk = sdk.get();
            const int handle = loginTo(*sdk, sim, c.device, "admin", kPassword);
            QVERIFY(handle > 0);
            const QByteArray path = c.file->toLocal8Bit();
            const int upgrade = sdk->SdkBeginUpgrade(handle, path.constData(), 0, &Progress::callback,
                                                     &progress[c.device]);
            QVERIFY2(upgrade > 0, qPrintable(QString::number(sdk->SdkLastError())));
            // Only burning devices get a status watcher; the others are never started and join()
            // skips them.
            if (c.burns)
                watchers[c.device].start(sim.deviceAddress(c.device), kStatusPort, 10000);
        }

        for (const Case &c : cases) {
            Progress &p = progress[c.device];
            // Waits up to 15 s for each device's final call in turn while the others keep running.
            QVERIFY2(p.waitFor([&] { return p.ended; }, 15000), qPrintable(QString("device %1").arg(c.device)));
            const std::vector<Call> calls = p.snapshot();
            // Picks the size of the file this case sent, which orderProblem needs for its
            // send-progress checks.
            const qint64 size = c.file == &good ? goodSize : QFileInfo(foreign).size();
            const QString problem = orderProblem(calls, size, c.burns);
            QVERIFY2(problem.isEmpty(), qPrintable(QString("device %1: %2").arg(c.device).arg(problem)));
            QCOMPARE(calls.back().position, c.final);
        }
        for (StatusWatcher &w : watchers)
            w.join();

        // The status channel: percentages, then 515 on success, 514 on failure.
        QVERIFY(watchers[0].connected);
        QVERIFY(!watchers[0].badMessage);
        QVERIFY(watchers[0].rets.size() >= 2);
        QCOMPARE(watchers[0].rets.back(), 515);
        for (size_t i = 0; i + 1 < watchers[0].rets.size(); ++i)
            QVERIFY(watchers[0].rets[i] >= 0 && watchers[0].rets[i] <= 100);
        // An empty list maps to 0, so the comparison fails instead of calling back() on an empty
        // vector.
        QCOMPARE(watchers[3].rets.empty() ? 0 : watchers[3].rets.back(), 514);
        QCOMPARE(int(watchers[5].rets.size()), 1);   // dropped after its first message

        // Ending an upgrade from outside stops its callbacks at once.
        progress[6].sdk = sdk.get();
        // The test ends this upgrade itself, so any callback after SdkEndUpgrade would show up.
        progress[6].endFromCallback = false;
        const int handle = loginTo(*sdk, sim, 6, "admin", kPassword);
        const QByteArray path = good.toLocal8Bit();
        const int upgrade = sdk->SdkBeginUpgrade(handle, path.constData(), 0, &Progress::callback, &progress[6]);
        QVERIFY(upgrade > 0);
        // Waits for the first device percentage (total -1), so the end falls in the middle of the
        // 20 s burn.
        QVERIFY(progress[6].waitFor([&] {
            return !progress[6].calls.empty() && progress[6].calls.back().total == -1;
        },
                                    10000));
        QElapsedTimer timer;
        timer.start();
        sdk->SdkEndUpgrade(upgrade);
        // SdkEndUpgrade must return within a second although the device is still burning.
        QVERIFY(timer.elapsed() < 1000);
        const size_t seen = progress[6].snapshot().size();
        // A callback after this would come at once: the device keeps burning and reporting.
        QVERIFY(!progress[6].waitFor([&] { return progress[6].calls.size() != seen; }, 300));
        QCOMPARE(progress[6].snapshot().size(), seen);
        // No final call is delivered after an outside end, so ended stays false.
        QVERIFY(!progress[6].ended);
        sdk->SdkEndUpgrade(upgrade);   // twice is harmless
        QVERIFY(sim.stop());
    }

    void silentBurningFails()
    {
        QTemporaryDir dir;
        DeviceSimProcess sim;
        sim.setAdminPassword(kPassword);
        QVERIFY2(sim.start({"--count", "1", "--burn-ms", "30000"}),
                 qPrintable(sim.errorString()));
        auto sdk = sdkFor(sim, 700);   // the device reports only every 3 s: too rarely
        const int handle = loginTo(*sdk, sim, 0, "admin", kPassword);
        QVERIFY(handle > 0);
        Progress p;
        p.sdk = sdk.get();
        const QByteArray program = makeProgram(dir.path(), "x", "SkipCheck", 1000).toLocal8Bit();
        QElapsedTimer timer;
        timer.start();
        QVERIFY(sdk->SdkBeginUpgrade(handle, program.constData(), 0, &Progress::callback, &p) > 0);
        // With 700 given to sdkFor and the device silent for 3 s between reports, the upgrade must
        // end with -2 before that first report arrives.
        QVERIFY(p.waitFor([&] { return p.ended; }, 5000));
        QCOMPARE(p.snapshot().back().position, -2);
        QVERIFY(timer.elapsed() < 2900);   // before the device's next report at 3 s
        QVERIFY(sim.stop());
    }

    void refusedStarts()
    {
        QTemporaryDir dir;
        DeviceSimProcess sim;
        sim.setAdminPassword(kPassword);
        QVERIFY2(sim.start({"--count", "1"}), qPrintable(sim.errorString()));
        auto sdk = sdkFor(sim);
        const int handle = loginTo(*sdk, sim, 0, "admin", kPassword);
        QVERIFY(handle > 0);
        Progress p;
        p.sdk = sdk.get();
        const QByteArray missing = (dir.path() + "/missing.bin").toLocal8Bit();
        // A file that does not exist is refused at once with 0 and SDK_ERR_GENERIC.
        QCOMPARE(sdk->SdkBeginUpgrade(handle, missing.constData(), 0, &Progress::callback, &p), 0);
        QCOMPARE(sdk->SdkLastError(), SDK_ERR_GENERIC);
        const QByteArray program = makeProgram(dir.path(), "x", "SkipCheck", 1000).toLocal8Bit();
        // A handle that was never issued is also refused with 0.
        QCOMPARE(sdk->SdkBeginUpgrade(handle + 1000, program.constData(), 0, &Progress::callback, &p), 0);
        // Neither refusal reaches the callback.
        QVERIFY(p.snapshot().empty());
        QVERIFY(sim.stop());
    }
};

QTEST_GUILESS_MAIN(TestNetworkSdkUpgrade)
#include "tst_networksdk_upgrade.moc"
