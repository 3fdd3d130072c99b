// The search and reset workers and the shared device list, with a scripted SDK in place of the
// network: what each worker hands back, and the list's behaviour under concurrent use.
#include "devices/DeviceRecordList.h"
#include "devices/sdk/DeviceSdk.h"
#include "devices/search/CSearchDeviceThread.h"
#include "maintenance/CResetConfigThread.h"

#include <QSignalSpy>
#include <QtTest>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// Answers scans from a prepared buffer and records the factory-reset write it is given. The
// workers call it from their threads; its mutex makes the hand-over visible to ThreadSanitizer,
// which does not see QThread::wait's own synchronisation.
class ScriptedSdk : public DeviceSdk {
public:
    // Taking the mutex once more orders destruction after the last worker call for
    // ThreadSanitizer.
    ~ScriptedSdk() override { std::lock_guard<std::mutex> lock(mutex); }

    std::mutex mutex;
    std::vector<SDK_CONFIG_NET_COMMON_V2> answers;
    // A value of 0 or more is reported as the byte count, whatever was copied, to test how workers
    // handle wrong counts.
    int reportedBytes = -1;   // -1: the size of answers
    // The status SdkScanLan returns, changed by tests to simulate failure or overflow.
    uint8_t scanDone = SDK_SCAN_DONE;
    // The timeout of the last scan, to check what the worker passed.
    int lastScanWait = 0;
    // The value SdkWriteConfig returns, which the reset run passes on.
    int writeResult = 1;
    int writtenCommand = 0, writtenHandle = 0, writtenTimeout = 0;
    QByteArray writtenRecord;

    void SdkStartup(int, int) override {}
    void SdkSetConnectPolicy(int, int) override {}
    void SdkShutdown() override {}
    int SdkLogin(const char *, uint16_t, const char *, const char *, DEVICE_INFO_BLOCK *, int,
                 int *) override { return 0; }
    void SdkLogout(int) override {}
    int SdkLastError() override { return 0; }
    int SdkReadConfig(int, int, int, void *, int, int *, int) override { return -2; }
    int SdkWriteConfig(int handle, int command, int, const void *buffer, int size,
                       int timeoutMs) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        writtenHandle = handle;
        writtenCommand = command;
        writtenTimeout = timeoutMs;
        // The bytes are copied under the lock so the test reads them after the worker has ended.
        writtenRecord = QByteArray(static_cast<const char *>(buffer), size);
        return writeResult;
    }
    int SdkWriteConfigWithoutLogin(int, int, const void *, int, int) override { return -2; }
    uint8_t SdkReboot(int, int, int) override { return 0; }
    uint8_t SdkScanLan(void *buffer, int size, int *bytesWritten, int timeoutMs) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        lastScanWait = timeoutMs;
        const int bytes = int(answers.size() * sizeof(SDK_CONFIG_NET_COMMON_V2));
        // At most size bytes are copied, while the reported count may differ.
        std::memcpy(buffer, answers.data(), size_t(std::min(bytes, size)));
        *bytesWritten = reportedBytes >= 0 ? reportedBytes : bytes;
        return scanDone;
    }
    int SdkBeginUpgrade(int, const char *, int, SdkUpgradeProgress, void *) override { return 0; }
    void SdkEndUpgrade(int) override {}
};

// Builds an answer at 127.0.0.lastOctet. The rest of the record stays zero, which terminates the
// MAC.
SDK_CONFIG_NET_COMMON_V2 answer(const char *mac, uint8_t lastOctet)
{
    SDK_CONFIG_NET_COMMON_V2 record{};
    std::memcpy(record.Mac, mac, std::strlen(mac));
    const uint8_t ip[4] = {127, 0, 0, lastOctet};
    std::memcpy(record.HostIP, ip, 4);
    return record;
}

// Reads the last octet of each delivered record, the first argument of each recorded signal.
QList<int> deliveredLastOctets(const QSignalSpy &spy)
{
    QList<int> octets;
    for (const QList<QVariant> &call : spy)
        octets << call.at(0).value<SDK_CONFIG_NET_COMMON_V2>().HostIP[3];
    return octets;
}

}   // namespace

class TestSearchWorkers : public QObject {
    Q_OBJECT
    std::shared_ptr<ScriptedSdk> sdk;

private slots:
    // This runs before each test. A fresh scripted SDK keeps answers and counters from leaking
    // between tests, and registration lets QSignalSpy hold the record argument.
    void init()
    {
        sdk = std::make_shared<ScriptedSdk>();
        setDeviceSdk(sdk);
        registerSearchRecordMetaType();
    }

    void searchDeliversOneQueuedSignalPerDeviceInAddressOrder()
    {
        // The answers are out of order, and 00:03 answers at two addresses.
        sdk->answers = {answer("00:03", 30), answer("00:01", 4), answer("00:03", 3),
                        answer("00:02", 200)};
        CSearchDeviceThread thread;
        // nSearchTime reaches the SDK as the scan timeout, which is checked through lastScanWait.
        thread.nSearchTime = 1234;
        QSignalSpy found(&thread, &CSearchDeviceThread::deviceSearch);
        QSignalSpy stopped(&thread, &CSearchDeviceThread::stop);
        thread.start();
        QVERIFY(thread.wait(5000));
        // 00:03 answered from two addresses: both are delivered (a conflict the table marks).
        QCOMPARE(deliveredLastOctets(found), (QList<int>{3, 4, 30, 200}));
        // stop stays silent when devices were found.
        QCOMPARE(stopped.count(), 0);
        QCOMPARE(sdk->lastScanWait, 1234);
    }

    // Every way of finding nothing must end in stop(), or the Search button stays disabled.
    void searchThatFindsNothingStops_data()
    {
        QTest::addColumn<bool>("scanDone");
        QTest::addColumn<bool>("withMac");
        QTest::addColumn<int>("reportedBytes");
        QTest::newRow("scan failed") << false << true << -1;
        QTest::newRow("zero bytes") << true << true << 0;
        // 559 bytes is one byte short of a 560-byte record.
        QTest::newRow("only a partial record") << true << true << 559;
        QTest::newRow("answers without MAC") << true << false << -1;
    }
    void searchThatFindsNothingStops()
    {
        QFETCH(bool, scanDone);
        QFETCH(bool, withMac);
        QFETCH(int, reportedBytes);
        sdk->scanDone = scanDone;
        sdk->reportedBytes = reportedBytes;
        // An empty MAC makes the only answer unusable.
        sdk->answers = {answer(withMac ? "00:01" : "", 9)};
        CSearchDeviceThread thread;
        QSignalSpy found(&thread, &CSearchDeviceThread::deviceSearch);
        QSignalSpy stopped(&thread, &CSearchDeviceThread::stop);
        thread.start();
        QVERIFY(thread.wait(5000));
        QCOMPARE(found.count(), 0);
        QCOMPARE(stopped.count(), 1);
    }

    // A search that hit its limit says so after its last device; one that did not, never.
    void searchTellsWhenItReachedItsLimit_data()
    {
        QTest::addColumn<int>("devices");
        QTest::addColumn<int>("scanResult");
        QTest::addColumn<bool>("capReached");
        // An overflow status counts as the limit even with five devices. A buffer filled to
        // SDK_SCAN_MAX_DEVICES counts too, but one fewer does not.
        QTest::newRow("the SDK says more answered") << 5 << int(SDK_SCAN_OVERFLOWED) << true;
        QTest::newRow("the whole buffer filled") << SDK_SCAN_MAX_DEVICES << int(SDK_SCAN_DONE) << true;
        QTest::newRow("one place left") << SDK_SCAN_MAX_DEVICES - 1 << int(SDK_SCAN_DONE) << false;
        QTest::newRow("a few devices") << 5 << int(SDK_SCAN_DONE) << false;
    }
    void searchTellsWhenItReachedItsLimit()
    {
        QFETCH(int, devices);
        QFETCH(int, scanResult);
        QFETCH(bool, capReached);
        for (int i = 0; i < devices; ++i) {
            const QByteArray mac = QByteArray("02:00:") + QByteArray::number(i, 16);
            sdk->answers.push_back(answer(mac.constData(), uint8_t(i)));
        }
        sdk->scanDone = uint8_t(scanResult);
        CSearchDeviceThread thread;
        QStringList events;   // both signals come from the worker, one after the other
        connect(
            &thread, &CSearchDeviceThread::deviceSearch, &thread,
            [&events](SDK_CONFIG_NET_COMMON_V2) { events << "device"; }, Qt::DirectConnection);
        connect(
            &thread, &CSearchDeviceThread::capReached, &thread,
            [&events](int listed) { events << QStringLiteral("cap %1").arg(listed); },
            Qt::DirectConnection);
        thread.start();
        QVERIFY(thread.wait(10000));
        QCOMPARE(events.size(), devices + (capReached ? 1 : 0));
        QCOMPARE(events.count("device"), devices);
        // The cap signal carries the number of devices listed and comes after the last device.
        QCOMPARE(events.last(), capReached ? QStringLiteral("cap %1").arg(devices) : QStringLiteral("device"));

        // Starting from the opposite of the expected value proves that searchLan writes the flag.
        bool reached = !capReached;
        // searchLan is called directly on this thread with the same scripted answers.
        QCOMPARE(int(searchLan(100, &reached).size()), devices);
        QCOMPARE(reached, capReached);
    }

    void searchIgnoresAByteCountBeyondItsBuffer()
    {
        sdk->answers = {answer("00:01", 1)};
        // The claimed count is far beyond the buffer. The worker reads only its own buffer, whose
        // remaining records are zeros.
        sdk->reportedBytes = 10 * SDK_SCAN_BUFFER_SIZE;
        CSearchDeviceThread thread;
        QSignalSpy found(&thread, &CSearchDeviceThread::deviceSearch);
        thread.start();
        QVERIFY(thread.wait(5000));
        QCOMPARE(found.count(), 1);   // the rest of the buffer is zeros: no MAC, dropped
    }

    void resetRunWritesTheRequestOnItsOwnCopy()
    {
        // The write result is passed through as the first argument of stop.
        sdk->writeResult = -10005;
        DEV_INFO record{};
        record.nIndex = 7;
        record.lLoginID = 42;
        CResetConfigThread run;
        run.setTimeout(8000);
        run.setDevInfo(record);
        // The handle checked below is 42, not 99, which shows setDevInfo copied the record.
        record.lLoginID = 99;   // the caller's later changes do not reach the run
        QSignalSpy stopped(&run, &CResetConfigThread::stop);
        run.start();
        QVERIFY(run.wait(5000));
        // stop carries the write result and the record's nIndex.
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(stopped.at(0).at(0).toInt(), -10005);
        QCOMPARE(stopped.at(0).at(1).toInt(), 7);
        QCOMPARE(sdk->writtenHandle, 42);
        QCOMPARE(sdk->writtenCommand, 33);
        QCOMPARE(sdk->writtenTimeout, 8000);
        // The exact bytes written are compared in full, trailing zero included.
        QCOMPARE(sdk->writtenRecord, QByteArray("\1\1\1\1\1\1\1\1\1\1\0", 11));
    }

    void listKeepsRecordsAJobHoldsAfterClearing()
    {
        DeviceRecordList list;
        DEV_INFO record{};
        record.nIndex = 55;
        std::strcpy(record.szIP, "127.0.0.9");
        // Appending twice with nIndex 55 still gives rows whose nIndex is their row number.
        list.append(record);
        list.append(record);
        DEV_INFO copy{};
        QVERIFY(list.copyRow(1, &copy));
        QCOMPARE(copy.nIndex, 1);   // nIndex is always the row
        // share hands out a shared handle that keeps the record alive after the list lets go.
        DeviceRecordList::Record held = list.share(1);
        const uint64_t before = list.generation();
        // takeAll returns the removed records and changes the generation, so code holding the old
        // generation can tell the rows are gone.
        QCOMPARE(int(list.takeAll().size()), 2);
        QVERIFY(list.generation() != before);
        QCOMPARE(list.size(), 0);
        // Rows past the end and negative rows both fail.
        QVERIFY(!list.copyRow(1, &copy));
        QVERIFY(!list.copyRow(-1, &copy));
        QCOMPARE(QByteArray(held->szIP), QByteArray("127.0.0.9"));   // still valid
    }

    // Workers copy and change rows while the user-interface thread rebuilds the list; under
    // ThreadSanitizer this shows the lock covers every access.
    void listIsSafeUnderConcurrentUse()
    {
        DeviceRecordList list;
        std::atomic<bool> done{false};
        std::atomic<int> misplaced{0};   // shared records whose nIndex is not their row
        std::vector<std::thread> workers;
        for (int w = 0; w < 3; ++w) {
            // Each worker works on its own row, 0 to 2. That row is often missing while the list
            // is cleared, so share may return null, which the check allows.
            workers.emplace_back([&list, &done, &misplaced, w] {
                DEV_INFO copy{};
                while (!done.load()) {
                    list.copyRow(w, &copy);
                    list.modifyRow(w, [](DEV_INFO &live) { ++live.lLoginID; });
                    DeviceRecordList::Record held = list.share(w);
                    if (held && held->nIndex != w)
                        misplaced.fetch_add(1);
                }
            });
        }
        // The main thread adds four rows and clears them 200 times, racing the workers.
        for (int round = 0; round < 200; ++round) {
            for (int row = 0; row < 4; ++row)
                list.append(DEV_INFO{});
            list.takeAll();
        }
        done = true;
        for (std::thread &t : workers)
            t.join();
        // Any shared record whose nIndex differed from its row counts as an error.
        QCOMPARE(misplaced.load(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSearchWorkers)
#include "tst_searchworkers.moc"
