// Device sessions as an attacker on the segment sees them: everything that crosses the wire is
// captured by a relay between the SDK and the simulator, a device's key is pinned on first
// contact, and a host answering with a pinned device's MAC but another key is refused.
// Loopback only.
#include "SdkTestSupport.h"
#include "devices/protocol/Bytes.h"
#include "devices/protocol/Frame.h"
#include "devices/protocol/Proof.h"
#include "devices/records/ConfigRecords.h"
#include "devices/sdk/DeviceTrust.h"
#include "devices/sdk/KeptConnections.h"
#include "devices/sdk/KnownDevices.h"
#include "devices/session/LoginMessages.h"
#include "support/ProcessRun.h"
#include "support/ScopedEnvironment.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <poll.h>
#include <thread>

using namespace proto;

namespace {

const char *kPassword = "Adm1n-Secret";
const QByteArray kDdnsPassword = "Ddns-Pa55word";
const QByteArray kWifiKey = "Wifi-Key-4711";

Endpoint at(const QString &address, uint16_t port)
{
    Endpoint e;
    Endpoint::parse(address.toStdString(), port, &e);
    e.port = port;
    return e;
}

// Sits between the SDK and the devices and keeps a copy of every byte both ways: one TCP
// connection to one device, and UDP to the fleet's search socket.
class WireRelay {
public:
    WireRelay(const Endpoint &listenAt, const Endpoint &device, const Endpoint &searchSocket)
        : m_device(device), m_search(searchSocket)
    {
        m_listener = tcpListen(listenAt);
        m_udp = udpBind(Endpoint{listenAt.address, 0});
        m_thread = std::thread([this] { run(); });
    }
    ~WireRelay()
    {
        m_stop = true;
        m_thread.join();
    }
    Endpoint tcpEndpoint() const { return m_listener.localEndpoint(); }
    Endpoint udpEndpoint() const { return m_udp.localEndpoint(); }
    QByteArray tcpBytes() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_tcp;
    }
    QList<QByteArray> datagrams() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_datagrams;
    }
    // The next bytes the SDK sends end the connection instead of reaching the device, as a
    // device closing an idle connection just as a request leaves would.
    void cutOnNextBytes() { m_cut = true; }

private:
    void keep(const char *data, size_t size, bool datagram)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (datagram)
            m_datagrams << QByteArray(data, qsizetype(size));
        else
            m_tcp.append(data, qsizetype(size));
    }
    void run()
    {
        Socket client, device;
        Endpoint requester;   // where the SDK's datagrams came from
        Socket fleetSide = udpBind(Endpoint{m_udp.localEndpoint().address, 0});
        char buffer[65536];
        while (!m_stop) {
            pollfd p[5] = {{m_listener.fd(), POLLIN, 0}, {m_udp.fd(), POLLIN, 0}, {fleetSide.fd(), POLLIN, 0}, {client.fd(), POLLIN, 0}, {device.fd(), POLLIN, 0}};
            if (::poll(p, 5, 50) <= 0)
                continue;
            if (p[0].revents) {
                client = tcpAccept(m_listener, Deadline(100));
                device = tcpConnect(m_device, 2000);
            }
            size_t got = 0;
            Endpoint from;
            if (p[1].revents
                && receiveFrom(m_udp, buffer, sizeof buffer, &got, &requester, Deadline(0)) == IoStatus::Ok) {
                keep(buffer, got, true);
                sendTo(fleetSide, buffer, got, m_search);
            }
            if (p[2].revents
                && receiveFrom(fleetSide, buffer, sizeof buffer, &got, &from, Deadline(0)) == IoStatus::Ok) {
                keep(buffer, got, true);
                sendTo(m_udp, buffer, got, requester);
            }
            auto pipe = [&](Socket &in, Socket &out) {
                if (receiveSome(in, buffer, sizeof buffer, &got, Deadline(0)) != IoStatus::Ok) {
                    client.close();
                    device.close();
                    return;
                }
                keep(buffer, got, false);
                sendAll(out, buffer, got, Deadline(2000));
            };
            if (p[3].revents && client.valid() && m_cut.exchange(false)) {
                client.close();
                device.close();
            }
            if (p[3].revents && client.valid())
                pipe(client, device);
            if (p[4].revents && device.valid())
                pipe(device, client);
        }
    }

    Endpoint m_device, m_search;
    Socket m_listener, m_udp;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_cut{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QByteArray m_tcp;
    QList<QByteArray> m_datagrams;
};

}   // namespace

class TestDeviceSessions : public QObject {
    Q_OBJECT
private slots:
    // A log-in, a DDNS and a WiFi write, and a write without log-in, captured on the wire:
    // no password, no secret of a record, no protocol frame inside the session, and the one
    // proof that does cross in clear (over UDP) costs an Argon2id derivation per guess.
    void capturedTrafficHoldsNoSecret()
    {
        DeviceSimProcess sim;
        sim.setAdminPassword(kPassword);
        QVERIFY2(sim.start({"--count", "4", "--set", "0:{\"abilities\":{\"wifi\":true}}"}),
                 qPrintable(sim.errorString()));
        WireRelay relay(at(sim.rangePrefix() + ".9.9", 0), at(sim.deviceAddress(0), 34567),
                        at(sim.searchAddress(), sim.searchPort()));
        SdkSettings settings;
        settings.searchDestinations = {relay.udpEndpoint()};
        NetworkDeviceSdk sdk(settings);
        const Endpoint tcp = relay.tcpEndpoint();
        const QByteArray relayAddress = QByteArray::fromStdString(tcp.addressText());

        int error = 0;
        DEVICE_INFO_BLOCK info{};
        const int handle = sdk.SdkLogin(relayAddress.constData(), tcp.port, "admin", kPassword, &info, 0, &error);
        QVERIFY2(handle > 0, qPrintable(QString::number(error)));
        CONFIG_DDNS ddns{};
        int bytes = 0;
        QVERIFY(sdk.SdkReadConfig(handle, CMD_DDNS, -1, &ddns, sizeof ddns, &bytes, 3000) > 0);
        strcpy(ddns.Entries[0].szPassword, kDdnsPassword.constData());
        QVERIFY(sdk.SdkWriteConfig(handle, CMD_DDNS, -1, &ddns, sizeof ddns, 3000) > 0);
        CONFIG_WIFI wifi{};
        QVERIFY(sdk.SdkReadConfig(handle, CMD_WIFI, -1, &wifi, sizeof wifi, &bytes, 3000) > 0);
        strcpy(wifi.szKey, kWifiKey.constData());
        QVERIFY(sdk.SdkWriteConfig(handle, CMD_WIFI, -1, &wifi, sizeof wifi, 3000) > 0);
        CONFIG_WIFI back{};
        QVERIFY(sdk.SdkReadConfig(handle, CMD_WIFI, -1, &back, sizeof back, &bytes, 3000) > 0);
        QCOMPARE(QByteArray(back.szKey), kWifiKey);   // it did cross, inside the session
        sdk.SdkLogout(handle);

        // The write without log-in, through the relay's UDP side.
        NET_COMMON_CONFIG net{};
        SDK_CONFIG_NET_COMMON_V2 found{};
        {
            std::vector<SDK_CONFIG_NET_COMMON_V2> records(64);
            int written = 0;
            QVERIFY(sdk.SdkScanLan(records.data(), int(records.size() * sizeof found), &written, 1500));
            for (int i = 0; i < written / int(sizeof found); ++i)
                if (at(sim.deviceAddress(1), 0).address == Endpoint::fromOctets(records[size_t(i)].HostIP, 0).address)
                    found = records[size_t(i)];
        }
        QVERIFY(found.Mac[0] != 0);
        memcpy(net.HostIP, found.HostIP, 4);
        memcpy(net.Submask, found.Submask, 4);
        memcpy(net.Gateway, found.Gateway, 4);
        memcpy(net.Mac, found.Mac, sizeof net.Mac);
        memcpy(net.HostName, found.HostName, sizeof net.HostName);
        net.TCPPort = found.TCPPort;
        net.HttpPort = found.HttpPort;
        strcpy(net.UserName, "admin");
        strcpy(net.Password, kPassword);
        QCOMPARE(sdk.SdkWriteConfigWithoutLogin(CMD_NET_COMMON, 0, &net, sizeof net, 3000), 1);

        const QByteArray tcpBytes = relay.tcpBytes();
        QVERIFY(tcpBytes.size() > 2000);
        QByteArray all = tcpBytes;
        for (const QByteArray &d : relay.datagrams())
            all += d;
        for (const QByteArray &secret : {QByteArray(kPassword), kDdnsPassword, kWifiKey})
            QVERIFY2(!all.contains(secret), secret.constData());
        // Inside the session nothing of the protocol shows: no frame header, no user name.
        for (const QByteArray &plain : {QByteArray("admin"), QByteArray("DynDns"), QByteArray("SIM-IPC")})
            QVERIFY2(!tcpBytes.contains(plain), plain.constData());

        // Over UDP the challenge and the proof are visible. Checking a guess against them takes
        // the device's Argon2id (salt and cost from the challenge, the protocol's floor at least):
        // the password's keys give the proof; a keyed hash of the password alone does not.
        QByteArray challenge, write;
        for (const QByteArray &d : relay.datagrams()) {
            Frame f;
            if (decodeDatagram(d.constData(), size_t(d.size()), &f) && f.header.messageId == MSG_NOLOGIN_CHALLENGE_REPLY)
                challenge = f.payload;
            if (decodeDatagram(d.constData(), size_t(d.size()), &f) && f.header.messageId == MSG_NOLOGIN_WRITE)
                write = f.payload;
        }
        QVERIFY(!challenge.isEmpty() && !write.isEmpty());
        const QByteArray nonce = challenge.mid(4, kNonceSize);
        KdfParams kdf;
        QVERIFY(KdfParams::decode(challenge.mid(4 + kNonceSize + kNameFieldSize), &kdf));
        const QByteArray proof = write.mid(8 + kNameFieldSize, kProofSize);
        const QByteArray record = write.mid(8 + kNameFieldSize + kProofSize + 4);
        QVERIFY(kdf.opsLimit >= 2 && kdf.memoryKiB >= 19456);
        const QByteArray message = noLoginMessage(nonce, net.Mac, record);
        QCOMPARE(clientProof(derivePasswordKeys(kPassword, kdf), message), proof);
        QVERIFY(hmacSha256(kPassword, message) != proof);
        QVERIFY(sim.stop());
    }

    // A log-out leaves the connection open for the next log-in to the same device, which then
    // needs no handshake. A kept connection the device has closed meanwhile (idle, or just as
    // the request left) gives way to a fresh one; IdleConnectionTime 0 keeps none; a pin
    // replaced meanwhile is checked on a fresh handshake, not passed over on the kept one; a
    // device that moves is not reached at its old address.
    void loggingInAgainUsesTheKeptConnection()
    {
        QTemporaryDir dir;
        DeviceSimProcess sim;
        sim.setKnownDevicesFile(dir.filePath("known-devices"));
        sim.setAdminPassword(kPassword);
        QVERIFY2(sim.start({"--count", "3", "--set", "1:{\"idleTimeoutMs\":300}"}),
                 qPrintable(sim.errorString()));
        const auto connections = [&](int device) {   // accepted, not ended
            const QRegularExpression accepted(QRegularExpression::escape(sim.deviceAddress(device))
                                                  + " connection from [0-9.:]+$",
                                              QRegularExpression::MultilineOption);
            return int(sim.log().count(accepted));
        };
        const auto logInAndOut = [&](NetworkDeviceSdk &sdk, const char *ip, uint16_t port) {
            DEVICE_INFO_BLOCK info{};
            int error = 0;
            const int handle = sdk.SdkLogin(ip, port, "admin", kPassword, &info, 0, &error);
            if (handle > 0)
                sdk.SdkLogout(handle);
            return handle > 0 ? 0 : error;
        };
        const QByteArray first = sim.deviceAddress(0).toLatin1(), second = sim.deviceAddress(1).toLatin1();
        auto sdk = sdkFor(sim);

        for (int i = 0; i < 3; ++i)
            QCOMPARE(logInAndOut(*sdk, first.constData(), 34567), 0);
        QTRY_COMPARE(sim.log().count(sim.deviceAddress(0) + " user admin logged out"), 3);
        QCOMPARE(connections(0), 1);

        // The device closes the kept connection once it has been idle for 300 ms.
        QCOMPARE(logInAndOut(*sdk, second.constData(), 34567), 0);
        QTRY_VERIFY(sim.log().contains("ended: no request for 300 ms"));
        QCOMPARE(logInAndOut(*sdk, second.constData(), 34567), 0);
        QCOMPARE(connections(1), 2);

        // Closed as the challenge leaves: the log-in goes on over a new connection.
        WireRelay relay(at(sim.rangePrefix() + ".9.9", 0), at(sim.deviceAddress(0), 34567),
                        at(sim.searchAddress(), sim.searchPort()));
        const QByteArray relayIp = QByteArray::fromStdString(relay.tcpEndpoint().addressText());
        const uint16_t relayPort = relay.tcpEndpoint().port;
        QCOMPARE(logInAndOut(*sdk, relayIp.constData(), relayPort), 0);
        relay.cutOnNextBytes();
        QCOMPARE(logInAndOut(*sdk, relayIp.constData(), relayPort), 0);
        QCOMPARE(connections(0), 3);

        // Nothing kept.
        SdkSettings settings;
        settings.idleConnectionMs = 0;
        NetworkDeviceSdk keepsNothing(settings);
        QCOMPARE(logInAndOut(keepsNothing, first.constData(), 34567), 0);
        QCOMPARE(logInAndOut(keepsNothing, first.constData(), 34567), 0);
        QCOMPARE(connections(0), 5);

        // Another key pinned for the device while its connection is kept.
        QCOMPARE(logInAndOut(*sdk, first.constData(), 34567), 0);
        const QString mac = QStringLiteral("00:12:34:56:00:00");
        const QString realKey = KnownDevices::pinnedFingerprint(mac);
        QString problem;
        QVERIFY2(KnownDevices::trust(mac, "SHA256:" + QString(43, 'A'), &problem), qPrintable(problem));
        const int before = connections(0);
        QCOMPARE(logInAndOut(*sdk, first.constData(), 34567), int(SDK_LOGIN_KEY_CHANGED));
        QCOMPARE(connections(0), before + 1);
        QVERIFY2(KnownDevices::trust(mac, realKey, &problem), qPrintable(problem));
        QCOMPARE(logInAndOut(*sdk, first.constData(), 34567), 0);

        // The device moves to another address (written by another program): a log-in to the
        // old address finds nothing, not the device over the connection kept to it.
        {
            auto other = sdkFor(sim);
            std::vector<SDK_CONFIG_NET_COMMON_V2> found(8);
            int bytes = 0;
            QVERIFY(other->SdkScanLan(found.data(), int(found.size() * sizeof found[0]), &bytes, 1000));
            const auto device = std::find_if(found.begin(), found.begin() + bytes / int(sizeof found[0]),
                                             [&](const SDK_CONFIG_NET_COMMON_V2 &r) { return QByteArray(r.Mac) == mac.toLatin1(); });
            QVERIFY(device != found.begin() + bytes / int(sizeof found[0]));
            NET_COMMON_CONFIG net{};
            memcpy(net.Mac, device->Mac, sizeof net.Mac);
            memcpy(net.Submask, device->Submask, 4);
            memcpy(net.Gateway, device->Gateway, 4);
            memcpy(net.HostIP, device->HostIP, 4);
            net.HostIP[3] = 77;
            net.TCPPort = device->TCPPort;
            net.HttpPort = device->HttpPort;
            strcpy(net.UserName, "admin");
            strcpy(net.Password, kPassword);
            QCOMPARE(other->SdkWriteConfigWithoutLogin(CMD_NET_COMMON, 0, &net, sizeof net, 3000), 1);
        }
        QVERIFY(logInAndOut(*sdk, first.constData(), 34567) != 0);

        // Moved by this program's own session: the connection that wrote the move is not kept.
        const QByteArray third = sim.deviceAddress(2).toLatin1();
        DEVICE_INFO_BLOCK info{};
        int error = 0;
        const int handle = sdk->SdkLogin(third.constData(), 34567, "admin", kPassword, &info, 0, &error);
        QVERIFY2(handle > 0, qPrintable(QString::number(error)));
        NET_COMMON_CONFIG net{};
        int returned = 0;
        QVERIFY(sdk->SdkReadConfig(handle, CMD_NET_COMMON, -1, &net, sizeof net, &returned, 3000) > 0);
        net.HostIP[3] = 78;
        QCOMPARE(sdk->SdkWriteConfig(handle, CMD_NET_COMMON, -1, &net, sizeof net, 3000), 1);
        sdk->SdkLogout(handle);
        QVERIFY(logInAndOut(*sdk, third.constData(), 34567) != 0);
        QVERIFY(sim.stop());
    }

    // A known-devices file that cannot be read (here: larger than any real one) is never written
    // over, since its pins would be lost, and trusts nothing: every device is refused until it
    // can be read.
    void anUnreadablePinFileIsLeftAsItIs()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("known-devices");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray line = "00:12:34:56:00:00 SHA256:" + QByteArray(43, 'A') + "\n";
        for (int i = 0; i < 5 * 1024 * 1024 / line.size() + 1; ++i)
            file.write(line);
        file.close();
        const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        const ScopedEnvironment pins("QUILLMARK_KNOWNDEVICESFILE", QFile::encodeName(path));

        QCOMPARE(KnownDevices::check("00:12:34:56:00:09", "SHA256:" + QString(43, 'B')),
                 KnownDevices::Verdict::Unreadable);
        QCOMPARE(KnownDevices::check("00:12:34:56:00:00", "SHA256:" + QString(43, 'A')),
                 KnownDevices::Verdict::Unreadable);
        QVERIFY2(KnownDevices::problem().startsWith(path), qPrintable(KnownDevices::problem()));
        QString problem;
        QVERIFY(!KnownDevices::trust("00:12:34:56:00:09", "SHA256:" + QString(43, 'B'), &problem));
        QVERIFY2(problem.contains("could not be read"), qPrintable(problem));
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QVERIFY(after.readAll() == before);
    }

    // Forgetting a device closes every connection kept to it, whatever address it leads to,
    // and no other.
    void forgettingADeviceClosesItsKeptConnections()
    {
        DeviceSimProcess sim;
        QVERIFY2(sim.start({"--count", "2"}), qPrintable(sim.errorString()));
        KeptConnections kept(10000);
        const auto connect = [&](int device) {
            KeptConnections::Connection c;
            c.tls.handshake(tcpConnect(at(sim.deviceAddress(device), 34567), 2000), Deadline(2000));
            return c;
        };
        for (int device : {0, 0, 1})
            kept.keep(at(sim.deviceAddress(device), 34567), connect(device));
        QCOMPARE(kept.size(), size_t(3));
        kept.forgetDevice(QStringLiteral("00:12:34:56:00:00"));
        QCOMPARE(kept.size(), size_t(1));
        QVERIFY(!kept.take(at(sim.deviceAddress(0), 34567)));
        QVERIFY(kept.take(at(sim.deviceAddress(1), 34567)));
        QVERIFY(sim.stop());
    }

    // First contact pins; a restarted simulator has new keys and is refused with a message
    // that names the device and the way out; accepting the key (the log-in box's button and
    // quillmark-cli trust do the same) lets the log-in through. A rogue host answering with
    // the pinned device's MAC is refused as well.
    void pinnedKeysAreEnforced()
    {
        QTemporaryDir dir;
        const QString pins = dir.filePath("config/known-devices");
        DeviceSimProcess sim;
        sim.setKnownDevicesFile(pins);
        sim.setAdminPassword(kPassword);
        QVERIFY2(sim.start({"--count", "2"}), qPrintable(sim.errorString()));
        auto sdk = sdkFor(sim);
        int error = 0;
        int handle = loginTo(*sdk, sim, 0, "admin", kPassword, &error);
        QVERIFY2(handle > 0, qPrintable(QString::number(error)));
        sdk->SdkLogout(handle);
        handle = loginTo(*sdk, sim, 1, "admin", kPassword, &error);
        QVERIFY(handle > 0);
        sdk->SdkLogout(handle);
        QVERIFY(QFile::exists(pins));
        const QString mac = QString::fromLatin1("00:12:34:56:00:00");
        const QString firstKey = KnownDevices::pinnedFingerprint(mac);
        QVERIFY(firstKey.startsWith("SHA256:"));

        // The same MAC with another key at another address: a rogue.
        DeviceSimProcess rogue;
        rogue.setKnownDevicesFile(pins);
        rogue.setAdminPassword(kPassword);
        QVERIFY2(rogue.start({"--count", "1", "--set", "0:{\"mac\":\"00:12:34:56:00:00\"}"}),
                 qPrintable(rogue.errorString()));
        QCOMPARE(loginTo(*sdk, rogue, 0, "admin", kPassword, &error), 0);
        QCOMPARE(error, int(SDK_LOGIN_KEY_CHANGED));
        QVERIFY(!rogue.log().contains("LOGIN user="));   // it never saw a proof
        QCOMPARE(KnownDevices::pinnedFingerprint(mac), firstKey);
        QVERIFY(rogue.stop());

        // The real device restarted with a new key.
        QVERIFY(sim.start({"--count", "2"}));
        QCOMPARE(loginTo(*sdk, sim, 0, "admin", kPassword, &error), 0);
        QCOMPARE(error, int(SDK_LOGIN_KEY_CHANGED));
        const QString address = sim.deviceAddress(0) + ":34567";
        const QString message = keyChangedText(address);
        for (const QString &part : {mac, address, firstKey, QString("quillmark-cli trust " + address)})
            QVERIFY2(message.contains(part), qPrintable(message));
        QVERIFY(loginTo(*sdk, sim, 1, "admin", kPassword, &error) == 0);   // every key is new
        QCOMPARE(error, int(SDK_LOGIN_KEY_CHANGED));
        const QString shownKey = DeviceSession::lastRefusedIdentity().fingerprint;
        QVERIFY(shownKey.startsWith("SHA256:") && shownKey != firstKey);

        // quillmark-cli trust, then the button's way (the same core call).
        const ProcessRun trust = runProcess(quillmarkCli(), {"trust", address});
        QVERIFY2(trust.succeeded(), trust.err.constData());
        QVERIFY2(trust.out.contains(mac.toLatin1()) && trust.out.contains(firstKey.toLatin1()),
                 trust.out.constData());
        handle = loginTo(*sdk, sim, 0, "admin", kPassword, &error);
        QVERIFY2(handle > 0, qPrintable(QString::number(error)));
        sdk->SdkLogout(handle);
        // The button accepts only the key its message showed: a device showing another one by
        // then pins nothing.
        DeviceIdentity accepted;
        QString problem;
        const QString secondMac = QStringLiteral("00:12:34:56:00:01");
        const QString pinnedBefore = KnownDevices::pinnedFingerprint(secondMac);
        QVERIFY(!acceptDeviceKey(at(sim.deviceAddress(1), 34567), 3000, &accepted, &problem, firstKey));
        QVERIFY2(problem.contains("nothing was pinned"), qPrintable(problem));
        QCOMPARE(KnownDevices::pinnedFingerprint(secondMac), pinnedBefore);
        QVERIFY2(acceptDeviceKey(at(sim.deviceAddress(1), 34567), 3000, &accepted, &problem, shownKey),
                 qPrintable(problem));
        QCOMPARE(KnownDevices::pinnedFingerprint(secondMac), shownKey);
        QCOMPARE(accepted.mac, QString("00:12:34:56:00:01"));
        QVERIFY(loginTo(*sdk, sim, 1, "admin", kPassword, &error) > 0);
        const ProcessRun nobody = runProcess(quillmarkCli(), {"trust", sim.rangePrefix() + ".200.1"},
                                             ProcessOptions{{}, {}, true, {}, 20000});
        QCOMPARE(nobody.exitCode, 1);
        QVERIFY(sim.stop());
    }
};

QTEST_GUILESS_MAIN(TestDeviceSessions)
#include "tst_devicesessions.moc"
