// devicesim under load from a hostile host on the segment, over real loopback sockets: idle and
// slow connections, half-sent frames, too few descriptors, a search flood. In every case a
// legitimate client (the real SDK) still logs in within its time-out, the simulator's memory
// stays bounded and it uses no CPU once nothing arrives.
#include "DeviceTls.h"
#include "RawDeviceClient.h"
#include "devices/records/DeviceRecords.h"
#include "devices/sdk/DeviceSdk.h"
#include "devices/sdk/NetworkDeviceSdk.h"
#include "devices/protocol/Bytes.h"
#include "devices/protocol/Proof.h"
#include "support/DeviceSimProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QtTest>

#include <atomic>
#include <memory>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace rawclient;
using proto::Deadline;
using proto::IoStatus;
using proto::Socket;

namespace {

// The SDK's own wait for a connection and each log-in reply.
constexpr int kLoginWaitMs = 2000;
// CPU the simulator may use in a second with nothing arriving (a busy loop uses the whole
// second; timers of open connections a few milliseconds).
constexpr double kQuietCpuSeconds = 0.1;

// What /proc tells about the simulator process.
struct ProcessMeter {
    qint64 pid;

    double cpuSeconds() const
    {
        QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        // Fields after the command name (which may hold spaces): state is the first, user and
        // system time the 12th and 13th.
        const QByteArray stat = file.readAll();
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            return -1;
        return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
    }
    // A field of /proc/PID/status in MiB ("VmRSS", "VmHWM").
    double statusMiB(const char *key) const
    {
        QFile file(QStringLiteral("/proc/%1/status").arg(pid));
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : file.readAll().split('\n'))
            if (line.startsWith(QByteArray(key) + ':'))
                return line.mid(int(strlen(key)) + 1).trimmed().split(' ').first().toDouble() / 1024.0;
        return -1;
    }
    // Starts the peak (VmHWM) afresh at what the process holds now: the peak of the key
    // derivations at start is not what an attack makes it hold.
    bool resetPeak() const
    {
        QFile file(QStringLiteral("/proc/%1/clear_refs").arg(pid));
        return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
    }
    // CPU used over one second in which the caller sends nothing.
    double quietSecondCpu() const
    {
        const double before = cpuSeconds();
        QThread::msleep(1000);
        return cpuSeconds() - before;
    }
};

std::unique_ptr<NetworkDeviceSdk> sdkFor(const DeviceSimProcess &sim)
{
    SdkSettings settings;
    settings.searchDestinations = {endpoint(sim.searchAddress(), sim.searchPort())};
    auto sdk = std::make_unique<NetworkDeviceSdk>(settings);
    sdk->SdkStartup(0, 0);
    sdk->SdkSetConnectPolicy(kLoginWaitMs, 1);
    return sdk;
}

// A log-in through the SDK as an installer's tool makes it; the SDK error code when it fails.
int sdkLogin(const DeviceSimProcess &sim, int device, const char *password)
{
    auto sdk = sdkFor(sim);
    DEVICE_INFO_BLOCK info{};
    int error = 0;
    const QByteArray ip = sim.deviceAddress(device).toLatin1();
    const int handle = sdk->SdkLogin(ip.constData(), 34567, "admin", password, &info, 1, &error);
    if (handle <= 0)
        return error ? error : -1;
    sdk->SdkLogout(handle);
    return 0;
}

QByteArray header(uint16_t id, int32_t payloadLength)
{
    QByteArray h = proto::encodeFrame(id, 0, 1);
    proto::putI32(reinterpret_cast<uint8_t *>(h.data()) + 16, payloadLength);
    return h;
}

bool sendBytes(const Socket &s, const QByteArray &bytes, int timeoutMs = 5000)
{
    return proto::sendAll(s, bytes.constData(), size_t(bytes.size()), Deadline(timeoutMs))
        == IoStatus::Ok;
}

// True when the peer has closed (or reset) the connection; waits at most timeoutMs for it.
bool closedByPeer(const Socket &s, int timeoutMs)
{
    char buffer[256];
    size_t got = 0;
    for (;;) {
        const IoStatus status = proto::receiveSome(s, buffer, sizeof buffer, &got, Deadline(timeoutMs));
        if (status == IoStatus::Closed || status == IoStatus::Error)
            return true;
        if (status != IoStatus::Ok)
            return false;
    }
}

// How many of the sockets the peer has closed by the deadline.
int closedCount(const std::vector<Socket> &sockets, const Deadline &deadline)
{
    int closed = 0;
    for (const Socket &s : sockets)
        closed += closedByPeer(s, std::max(0, deadline.remainingMs()));
    return closed;
}

enum Attack { Idle,
              OneBytePerSecond,
              HalfFrames };

}   // namespace

Q_DECLARE_METATYPE(Attack)

class TestSimLoad : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void connectionAttacks_data();
    void connectionAttacks();
    void acceptBacksOffWhenNothingCanMakeRoom();
    void stalledTlsMeetsTheFrameTimeout();
    void stalledTlsStaysWithinTheMemoryBudget();
    void searchFlood();
};

void TestSimLoad::initTestCase()
{
    // Under AddressSanitizer freed memory waits in a quarantine (256 MiB) before it is reused;
    // the bounds here are about the simulator's own memory, so its simulators keep none.
    // Without the sanitizer the variable means nothing.
    const QByteArray options = qgetenv("ASAN_OPTIONS");
    qputenv("ASAN_OPTIONS", options + (options.isEmpty() ? "" : ":") + "quarantine_size_mb=0");
}

void TestSimLoad::connectionAttacks_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("descriptorLimit");   // 0: none
    QTest::addColumn<int>("devices");           // attacked, each with `connections`
    QTest::addColumn<int>("connections");
    QTest::addColumn<Attack>("attack");
    QTest::addColumn<double>("growthMiB");   // bound on peak memory above the idle fleet's

    // 100 connections that say nothing: 64 fill the device, the quietest make room.
    QTest::newRow("idle connections past the cap")
        << QStringList{"--idle-timeout-ms", "1500"} << 0 << 1 << 100 << Idle << 16.0;
    // A log-in challenge sent one byte a second would take 52 s.
    QTest::newRow("a frame one byte a second")
        << QStringList{"--frame-timeout-ms", "1500"} << 0 << 1 << 100 << OneBytePerSecond << 16.0;
    // 256 frames announcing 1 MiB, each sent but for its last KiB: 256 MiB if all were kept.
    QTest::newRow("half-sent 1 MiB frames")
        << QStringList{"--frame-timeout-ms", "2000"} << 0 << 4 << 64 << HalfFrames << 100.0;
    // 24 descriptors leave about a dozen for connections; 40 arrive.
    QTest::newRow("descriptors exhausted")
        << QStringList{"--idle-timeout-ms", "1500"} << 24 << 1 << 40 << Idle << 16.0;
}

void TestSimLoad::connectionAttacks()
{
    QFETCH(QStringList, options);
    QFETCH(int, descriptorLimit);
    QFETCH(int, devices);
    QFETCH(int, connections);
    QFETCH(Attack, attack);
    QFETCH(double, growthMiB);

    DeviceSimProcess sim;
    sim.setAdminPassword("pw");
    sim.setDescriptorLimit(descriptorLimit);
    QVERIFY2(sim.start(QStringList{"--count", QString::number(devices)} + options),
             qPrintable(sim.errorString()));
    QVERIFY(sim.waitForKeys());   // derivations done: memory and CPU are the steady state's
    const ProcessMeter meter{sim.processId()};
    QVERIFY(meter.resetPeak());
    const double idleMiB = meter.statusMiB("VmRSS");
    QVERIFY(idleMiB > 0);

    const QByteArray challenge = proto::encodeFrame(proto::MSG_LOGIN_CHALLENGE, 0, 1,
                                                    proto::nameField("admin"));
    QByteArray almostAll = header(proto::MSG_CONFIG_SET, proto::kMaxTcpPayload);
    almostAll += QByteArray(proto::kMaxTcpPayload - 1024, 'h');
    std::vector<Socket> attackers;
    for (int d = 0; d < devices; ++d) {
        for (int i = 0; i < connections; ++i) {
            Socket s = proto::tcpConnect(endpoint(sim.deviceAddress(d), 34567), 2000);
            QVERIFY(s.valid());
            if (attack == OneBytePerSecond)
                QVERIFY(sendBytes(s, challenge.left(1)));
            else if (attack == HalfFrames)
                sendBytes(s, almostAll);   // the simulator may close it halfway: that is the point
            attackers.push_back(std::move(s));
        }
    }

    // While every attacker still holds on, the installer logs in.
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(sdkLogin(sim, 0, "pw"), 0);   // each step within the SDK's own time-out
    const qint64 loginMs = timer.elapsed();

    // The time-outs (or the room made for others) close every attacker; the slow one keeps
    // sending its byte a second meanwhile.
    const Deadline closing(8000);
    if (attack == OneBytePerSecond) {
        for (int sent = 1; sent < challenge.size() && !closing.expired(); ++sent) {
            QThread::msleep(1000);
            for (const Socket &s : attackers)
                sendBytes(s, challenge.mid(sent, 1), 100);
            if (closedCount(attackers, Deadline(0)) == int(attackers.size()))
                break;
        }
    }
    QCOMPARE(closedCount(attackers, closing), int(attackers.size()));

    const double cpu = meter.quietSecondCpu();
    QVERIFY2(cpu <= kQuietCpuSeconds, qPrintable(QStringLiteral("%1 s of CPU in a quiet second").arg(cpu)));
    const double peakMiB = meter.statusMiB("VmHWM");
    QVERIFY2(peakMiB - idleMiB <= growthMiB,
             qPrintable(QStringLiteral("peak %1 MiB, idle %2 MiB").arg(peakMiB).arg(idleMiB)));
    qInfo("%s: log-in in %lld ms, peak %.1f MiB (idle %.1f MiB), %.3f s CPU in a quiet second",
          QTest::currentDataTag(), loginMs, peakMiB, idleMiB, cpu);
    if (descriptorLimit > 0)   // one line for the whole shortage, not one per attempt
        QCOMPARE(sim.log().count("cannot accept connections"), 1);
    QVERIFY(sim.stop());
}

// Every descriptor is held by a logged-in session (nothing the simulator may close): accept
// fails, and the simulator must neither spin nor log each attempt. When a session ends, the
// waiting connections are served.
void TestSimLoad::acceptBacksOffWhenNothingCanMakeRoom()
{
    DeviceSimProcess sim;
    QByteArray users;
    for (int i = 0; i < 20; ++i)
        users += QStringLiteral("%1{\"name\":\"u%2\",\"password\":\"pw\"}").arg(i ? "," : "").arg(i).toLatin1();
    users += ",{\"name\":\"admin\",\"password\":\"pw\"}";
    sim.setDescriptorLimit(16);
    QVERIFY2(sim.startWithFleet("{\"devices\":[{\"address\":\"" + sim.rangePrefix().toLatin1()
                                + ".1.10\",\"users\":[" + users + "]}]}"),
             qPrintable(sim.errorString()));
    QVERIFY(sim.waitForKeys());   // derivations done: memory and CPU are the steady state's
    const ProcessMeter meter{sim.processId()};
    const QString address = sim.deviceAddress(0);

    // Log in until no descriptor is left: that log-in waits unanswered in the queue.
    std::vector<std::unique_ptr<Session>> sessions;
    for (int i = 0; i < 20; ++i) {
        auto s = std::make_unique<Session>();
        const IoStatus connected = s->connect(address, 34567, 1000);
        proto::ReadStatus status = proto::ReadStatus::Ok;
        const bool in = connected == IoStatus::Ok
                     && s->login(QStringLiteral("u%1").arg(i), "pw", &status, nullptr, 1000) > 0;
        sessions.push_back(std::move(s));
        if (!in) {
            // Its TLS handshake (or its log-in) waits unanswered in the queue.
            QVERIFY(connected == IoStatus::Timeout || status == proto::ReadStatus::Timeout);
            break;
        }
    }
    QVERIFY(sessions.size() >= 2 && sessions.size() < 20);
    std::vector<Socket> waiting;
    for (int i = 0; i < 5; ++i) {
        waiting.push_back(proto::tcpConnect(endpoint(address, 34567), 2000));
        QVERIFY(waiting.back().valid());
    }

    const double cpu = meter.quietSecondCpu();
    QVERIFY2(cpu <= kQuietCpuSeconds, qPrintable(QStringLiteral("%1 s of CPU in a quiet second").arg(cpu)));
    QCOMPARE(sim.log().count("cannot accept connections"), 1);

    // One session ends: its descriptor serves the queue, and the installer gets in.
    sessions.front()->close();
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(sdkLogin(sim, 0, "pw"), 0);
    qInfo("%zu sessions held every descriptor; %.3f s CPU in that quiet second; log-in %lld ms "
          "after one ended",
          sessions.size() - 1, cpu, timer.elapsed());
    QCOMPARE(sim.log().count("cannot accept connections"), 1);
    QVERIFY(sim.stop());
}

// A peer that connects and says nothing, one that sends half its ClientHello, and a logged-in
// one that sends half a record: with the idle time-out off, the frame time-out closes all three
// (the handshake counts as a frame from the accept), and the device serves others afterwards.
void TestSimLoad::stalledTlsMeetsTheFrameTimeout()
{
    DeviceSimProcess sim;
    sim.setAdminPassword("pw");
    QVERIFY2(sim.start({"--count", "1", "--idle-timeout-ms", "0", "--frame-timeout-ms", "1500"}),
             qPrintable(sim.errorString()));
    QVERIFY(sim.waitForKeys());   // derivations done: memory and CPU are the steady state's
    const proto::Endpoint device = endpoint(sim.deviceAddress(0), 34567);
    Socket silent = proto::tcpConnect(device, 2000);
    Socket halfHello = proto::tcpConnect(device, 2000);
    QVERIFY(silent.valid() && halfHello.valid());
    // A handshake record that announces 512 bytes, of which 100 come.
    QVERIFY(sendBytes(halfHello, QByteArray("\x16\x03\x01\x02\x00", 5) + QByteArray(100, '\x01')));
    Session loggedIn;
    QCOMPARE(loggedIn.connect(sim.deviceAddress(0)), IoStatus::Ok);
    QVERIFY(loggedIn.login("admin", "pw") > 0);
    // An application data record that announces 64 bytes, of which 10 come.
    QVERIFY(loggedIn.sendBeneathTls(QByteArray("\x17\x03\x03\x00\x40", 5) + QByteArray(10, 'r')));

    const Deadline closing(15000);
    QVERIFY(closedByPeer(silent, closing.remainingMs()));
    QVERIFY(closedByPeer(halfHello, closing.remainingMs()));
    QVERIFY(loggedIn.closedByPeer(closing.remainingMs()));
    // The simulator logs why after it has closed the connection.
    QTRY_VERIFY2_WITH_TIMEOUT(sim.log().count("TLS handshake unfinished after 1500 ms") == 2
                                  && sim.log().count("frame unfinished after 1500 ms") == 1,
                              qPrintable(sim.log()), 5000);
    QCOMPARE(sdkLogin(sim, 0, "pw"), 0);
    QVERIFY(sim.stop());
}

// Connections that stall inside their handshake hold OpenSSL's buffers: with a budget of 1 MiB
// the simulator keeps only as many as their estimated share allows, closing the oldest, and
// still takes a log-in.
void TestSimLoad::stalledTlsStaysWithinTheMemoryBudget()
{
    constexpr int kDevices = 3, kPerDevice = 40;   // under the 64 connections a device takes
    DeviceSimProcess sim;
    sim.setAdminPassword("pw");
    QVERIFY2(sim.start({"--count", QString::number(kDevices), "--connection-memory-mib", "1",
                        "--idle-timeout-ms", "60000", "--frame-timeout-ms", "60000"}),
             qPrintable(sim.errorString()));
    QVERIFY(sim.waitForKeys());   // derivations done: memory and CPU are the steady state's
    const ProcessMeter meter{sim.processId()};
    QVERIFY(meter.resetPeak());
    const double idleMiB = meter.statusMiB("VmRSS");
    const QByteArray halfHello = QByteArray("\x16\x03\x01\x02\x00", 5) + QByteArray(100, '\x01');
    std::vector<Socket> stalled;
    for (int d = 0; d < kDevices; ++d) {
        for (int i = 0; i < kPerDevice; ++i) {
            Socket s = proto::tcpConnect(endpoint(sim.deviceAddress(d), 34567), 2000);
            QVERIFY(s.valid());
            sendBytes(s, halfHello);   // the simulator may have closed it already
            stalled.push_back(std::move(s));
        }
    }
    // Beyond what fits, the oldest are closed as new ones come.
    const int fit = int(1024 * 1024
                        / (sim::TlsServerSession::kStateBytes + sim::TlsServerSession::kRecordBufferBytes));
    auto stillOpen = [&] { return int(stalled.size()) - closedCount(stalled, Deadline(0)); };
    QTRY_VERIFY2_WITH_TIMEOUT(stillOpen() <= fit,
                              qPrintable(QStringLiteral("%1 of %2 still open").arg(stillOpen()).arg(stalled.size())),
                              10000);
    QVERIFY(stillOpen() > 0);
    // A log-in finds room: the stalled connections make it.
    QCOMPARE(sdkLogin(sim, 0, "pw"), 0);
    QVERIFY(sim.log().contains("connection memory budget spent"));
    const double cpu = meter.quietSecondCpu();
    QVERIFY2(cpu <= kQuietCpuSeconds, qPrintable(QStringLiteral("%1 s of CPU in a quiet second").arg(cpu)));
    QVERIFY2(meter.statusMiB("VmHWM") - idleMiB <= 16,
             qPrintable(QStringLiteral("peak %1 MiB, idle %2 MiB").arg(meter.statusMiB("VmHWM")).arg(idleMiB)));
    QVERIFY(sim.stop());
}

// Hundreds of searches a second from one address against a large fleet: that address gets a
// bounded number answered, another searcher gets every answer, log-ins work, memory and the
// log stay small.
void TestSimLoad::searchFlood()
{
    constexpr int kDevices = 1000;
    constexpr int kFloodPerSecond = 400;
    constexpr int kFloodMs = 2000;
    constexpr int kRate = 5;                     // searches answered a second per address (and as many at once)
    constexpr int kListenMs = kFloodMs + 1500;   // how long the flooder counts its answers
    DeviceSimProcess sim;
    sim.setAdminPassword("pw");
    QVERIFY2(sim.start({"--count", QString::number(kDevices), "--search-spread-ms", "500",
                        "--search-rate", QString::number(kRate)},
                       60000),
             qPrintable(sim.errorString()));
    QVERIFY(sim.waitForKeys());   // derivations done: memory and CPU are the steady state's
    const ProcessMeter meter{sim.processId()};
    QVERIFY(meter.resetPeak());
    const double idleMiB = meter.statusMiB("VmRSS");
    const qint64 logBefore = sim.log().toUtf8().size();
    const proto::Endpoint search = endpoint(sim.searchAddress(), sim.searchPort());

    // The flood, from its own address, on a thread of its own; it counts which of its
    // searches were answered (by their sequence numbers).
    Socket flooder = proto::udpBind(endpoint(sim.rangePrefix() + ".0.7", 0));
    QVERIFY(flooder.valid());
    const int big = 4 * 1024 * 1024;
    ::setsockopt(flooder.fd(), SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    std::atomic<int> sent{0};
    QSet<uint32_t> answered;
    std::thread flood([&] {
        QElapsedTimer clock;
        clock.start();
        char buffer[2048];
        while (clock.elapsed() < kListenMs) {
            if (clock.elapsed() < kFloodMs && sent < clock.elapsed() * kFloodPerSecond / 1000) {
                const QByteArray datagram = proto::encodeFrame(proto::MSG_SEARCH, 0, uint32_t(sent));
                if (proto::sendTo(flooder, datagram.constData(), size_t(datagram.size()), search) == IoStatus::Ok)
                    ++sent;
                continue;
            }
            size_t got = 0;
            proto::Frame f;
            if (proto::receiveFrom(flooder, buffer, sizeof buffer, &got, nullptr, Deadline(1)) == IoStatus::Ok
                && proto::decodeDatagram(buffer, got, &f))
                answered.insert(f.header.sequence);
        }
    });

    // Halfway through, an installer searches from another address and logs in.
    QThread::msleep(kFloodMs / 2);
    Socket searcher = proto::udpBind(endpoint(sim.rangePrefix() + ".0.9", 0));
    ::setsockopt(searcher.fd(), SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    const QByteArray request = proto::encodeFrame(proto::MSG_SEARCH, 0, 4242);
    QCOMPARE(proto::sendTo(searcher, request.constData(), size_t(request.size()), search), IoStatus::Ok);
    QSet<QByteArray> macs;
    {
        char buffer[2048];
        size_t got = 0;
        proto::Frame f;
        const Deadline deadline(4000);
        while (macs.size() < kDevices
               && proto::receiveFrom(searcher, buffer, sizeof buffer, &got, nullptr, deadline) == IoStatus::Ok)
            if (proto::decodeDatagram(buffer, got, &f) && f.header.sequence == 4242)
                macs.insert(f.payload.mid(offsetof(SDK_CONFIG_NET_COMMON_V2, Mac), 32));
    }
    QElapsedTimer timer;
    timer.start();
    const int login = sdkLogin(sim, kDevices - 1, "pw");
    const qint64 loginMs = timer.elapsed();
    flood.join();

    QCOMPARE(macs.size(), kDevices);
    QCOMPARE(login, 0);
    // Of the flooder's searches, at most kRate at once and kRate a second are answered.
    QVERIFY2(answered.size() >= 1 && answered.size() <= kRate + kRate * kListenMs / 1000 + 1,
             qPrintable(QStringLiteral("%1 of %2 answered").arg(answered.size()).arg(sent.load())));

    const double cpu = meter.quietSecondCpu();
    QVERIFY2(cpu <= kQuietCpuSeconds, qPrintable(QStringLiteral("%1 s of CPU in a quiet second").arg(cpu)));
    const double peakMiB = meter.statusMiB("VmHWM");
    QVERIFY2(peakMiB - idleMiB <= 16,
             qPrintable(QStringLiteral("peak %1 MiB, idle %2 MiB").arg(peakMiB).arg(idleMiB)));
    // The log sums the flood up once a second instead of a line per device and datagram.
    QVERIFY(sim.waitForLog("\"SEARCH dropped (rate)\""));
    const double logPerDatagram = double(sim.log().toUtf8().size() - logBefore) / sent;
    QVERIFY2(logPerDatagram < 100, qPrintable(QStringLiteral("%1 log bytes a datagram").arg(logPerDatagram)));
    qInfo("%d devices, %d searches in %d ms, %d answered; other searcher: %lld answers; log-in "
          "%lld ms; peak %.1f MiB (idle %.1f MiB); %.1f log bytes a datagram; %.3f s CPU in a "
          "quiet second",
          kDevices, sent.load(), kFloodMs, int(answered.size()), qint64(macs.size()), loginMs,
          peakMiB, idleMiB, logPerDatagram, cpu);
    QVERIFY(sim.stop());
}

QTEST_GUILESS_MAIN(TestSimLoad)
#include "tst_simload.moc"
