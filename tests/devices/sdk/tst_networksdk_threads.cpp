// The network SDK used from many threads at once, as the device panel's workers do.
#include "SdkTestSupport.h"

#include "devices/records/ConfigRecords.h"

#include <QTest>

#include <atomic>
#include <thread>

namespace {
const char *kPassword = "th-pw";
}

class TestNetworkSdkThreads : public QObject {
    Q_OBJECT
private slots:
    void manyThreadsAtOnce()
    {
        constexpr int kDevices = 48;
        constexpr int kThreads = 12;
        DeviceSimProcess sim;
        sim.setAdminPassword(kPassword);
        QVERIFY2(sim.start({"--count", QString::number(kDevices)}),
                 qPrintable(sim.errorString()));
        auto sdk = sdkFor(sim);

        // Each counter is bumped from several threads, so all are atomic; searchFound starts at -1
        // so a scan that fails or never stores leaves a value that cannot equal kDevices.
        std::atomic<int> loggedIn{0}, readOk{0}, ownErrors{0}, searchFound{-1};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // t is captured by value because the loop variable changes while threads run;
            // everything else, sim and sdk included, is shared by reference and outlives the
            // threads because they are joined below.
            threads.emplace_back([&, t] {
                // Each thread's failures stay its own: odd threads get one code, even another.
                const bool odd = t % 2;
                int error = 0;
                // A deliberately failed login to device t (always below kDevices) sets this
                // thread's last error before any good call; the returned handle is not kept.
                loginTo(*sdk, sim, t, odd ? "admin" : "nobody", "wrong", &error);
                const int expected = odd ? SDK_LOGIN_BAD_PASSWORD : SDK_LOGIN_NO_USER;
                // Devices are dealt out with stride kThreads: thread 0 gets 0, 12, 24 and 36, so
                // the 12 threads cover all 48 devices exactly once and no device sees two
                // sessions.
                for (int d = t; d < kDevices; d += kThreads) {
                    const int handle = loginTo(*sdk, sim, d, "admin", kPassword, &error);
                    if (handle <= 0)
                        continue;
                    ++loggedIn;
                    CONFIG_DNS dns{};
                    int returned = 0;
                    if (sdk->SdkReadConfig(handle, CMD_DNS, -1, &dns, sizeof dns, &returned, 5000) > 0)
                        ++readOk;
                    sdk->SdkLogout(handle);
                }
                // Passes only if SdkLastError is kept per thread and the later successful log-ins,
                // reads and log-outs leave it alone, so each thread still sees the code of its own
                // failed login.
                if (sdk->SdkLastError() == expected)
                    ++ownErrors;
            });
        }
        // A thirteenth thread scans the LAN for 800 ms while the log-ins run; the byte count it
        // reports divided by the record size gives the number of devices that answered.
        threads.emplace_back([&] {
            std::vector<SDK_CONFIG_NET_COMMON_V2> records(256);
            int bytes = 0;
            if (sdk->SdkScanLan(records.data(), SDK_SCAN_BUFFER_SIZE, &bytes, 800))
                searchFound = bytes / int(sizeof(SDK_CONFIG_NET_COMMON_V2));
        });
        for (auto &t : threads)
            t.join();
        // Every device logged in to and read once, every thread kept its own error, and the scan
        // saw all 48 devices despite the concurrent traffic.
        QCOMPARE(loggedIn.load(), kDevices);
        QCOMPARE(readOk.load(), kDevices);
        QCOMPARE(ownErrors.load(), kThreads);
        QCOMPARE(searchFound.load(), kDevices);
        QVERIFY(sim.stop());
    }

    // Threads each logging in and out of a device of their own again and again share the store
    // of connections the log-outs leave open: every log-in succeeds and reaches the device it
    // names. (A device takes one session per user, so no two threads log in to one device.)
    void keptConnectionsSharedByThreads()
    {
        constexpr int kDevices = 8;
        constexpr int kThreads = kDevices;
        constexpr int kRounds = 25;
        DeviceSimProcess sim;
        sim.setAdminPassword(kPassword);
        QVERIFY2(sim.start({"--count", QString::number(kDevices)}), qPrintable(sim.errorString()));
        auto sdk = sdkFor(sim);
        std::atomic<int> rightDevice{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < kRounds; ++i) {
                    // Each thread always uses the device matching its index, so with 8 threads and
                    // 8 devices no device gets two sessions at once.
                    const int d = t;
                    const int handle = loginTo(*sdk, sim, d, "admin", kPassword);
                    if (handle <= 0)
                        continue;
                    NET_COMMON_CONFIG net{};
                    int returned = 0;
                    // The address the device reports for itself, formatted as dotted text, must
                    // equal the simulator's address for d; a kept connection handed to the wrong
                    // device would fail this.
                    if (sdk->SdkReadConfig(handle, CMD_NET_COMMON, -1, &net, sizeof net, &returned, 5000) > 0
                        && QStringLiteral("%1.%2.%3.%4").arg(net.HostIP[0]).arg(net.HostIP[1]).arg(net.HostIP[2]).arg(net.HostIP[3]) == sim.deviceAddress(d))
                        ++rightDevice;
                    sdk->SdkLogout(handle);
                }
            });
        }
        for (auto &t : threads)
            t.join();
        // 8 threads times 25 rounds: 200 matching reads, so no log-in may fail or land on another
        // device.
        QCOMPARE(rightDevice.load(), kThreads * kRounds);
        sdk->SdkShutdown();
        QVERIFY(sim.stop());
    }

    void oneSessionSharedByThreads()
    {
        DeviceSimProcess sim;
        sim.setAdminPassword(kPassword);
        QVERIFY2(sim.start({"--count", "1"}), qPrintable(sim.errorString()));
        auto sdk = sdkFor(sim);
        const int handle = loginTo(*sdk, sim, 0, "admin", kPassword);
        QVERIFY(handle > 0);
        CONFIG_MOBILE_PORT expected{};
        int returned = 0;
        // This single-threaded answer becomes the reference every concurrent read is compared with
        // byte for byte.
        QVERIFY(sdk->SdkReadConfig(handle, CMD_MOBILE_PORT, -1, &expected, sizeof expected, &returned, 3000) > 0);

        // Requests on one session take turns; every caller gets its own, whole answer.
        std::atomic<int> good{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < 20; ++i) {
                    CONFIG_MOBILE_PORT port{};
                    int n = 0;
                    // A reply counts only when it fills the whole struct and equals the reference,
                    // which catches truncated or interleaved answers.
                    if (sdk->SdkReadConfig(handle, CMD_MOBILE_PORT, -1, &port, sizeof port, &n, 5000) > 0
                        && n == int(sizeof port) && memcmp(&port, &expected, sizeof port) == 0)
                        ++good;
                }
            });
        }
        for (auto &t : threads)
            t.join();
        // 8 threads times 20 reads each.
        QCOMPARE(good.load(), 160);

        // Shutting down while nothing is pending leaves no handle behind.
        sdk->SdkShutdown();
        CONFIG_DNS dns{};
        // The handle obtained before the shutdown is now refused with SDK_ERR_GENERIC.
        QCOMPARE(sdk->SdkReadConfig(handle, CMD_DNS, -1, &dns, sizeof dns, &returned, 1000), SDK_ERR_GENERIC);
        QVERIFY(sim.stop());
    }
};

QTEST_GUILESS_MAIN(TestNetworkSdkThreads)
#include "tst_networksdk_threads.moc"
