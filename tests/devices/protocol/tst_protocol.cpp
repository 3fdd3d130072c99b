// Frames, proofs and the socket layer of the device protocol, and how a session reads them. The
// device's end of TLS is the simulator's (DeviceTls).
#include "DeviceTls.h"
#include "base/Socket.h"
#include "devices/protocol/Bytes.h"
#include "devices/protocol/Frame.h"
#include "devices/protocol/Proof.h"
#include "devices/sdk/DeviceSdk.h"
#include "devices/sdk/DeviceSession.h"
#include "devices/sdk/FrameIo.h"
#include "devices/sdk/PasswordDerivation.h"
#include "devices/sdk/TlsClient.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using namespace proto;

namespace {

QByteArray hexBytes(const char *hex) { return QByteArray::fromHex(hex); }

const Endpoint kLoopback{0x7f000001, 0};

// A connected loopback TCP pair.
struct TcpPair {
    Socket client, server;
    TcpPair()
    {
        Socket listener = tcpListen(kLoopback);
        client = tcpConnect(listener.localEndpoint(), 1000);
        server = tcpAccept(listener, Deadline(1000));
    }
};

// The device's end of a TLS session over a blocking socket, for a device played by a thread.
class TlsDevice {
public:
    explicit TlsDevice(Socket &socket, const std::shared_ptr<sim::TlsIdentity> &identity = sim::TlsIdentity::generate("02:00:00:00:00:01", nullptr))
        : m_socket(socket), m_tls(identity) {}
    // Handshakes as needed and reads one request frame.
    bool readFrame(Frame *frame, const Deadline &deadline)
    {
        for (;;) {
            if (m_frames.next(frame) == FrameBuffer::Status::Frame)
                return true;
            char buffer[4096];
            size_t got = 0;
            if (receiveSome(m_socket, buffer, sizeof buffer, &got, deadline) != IoStatus::Ok)
                return false;
            QByteArray plain, wire;
            std::string error;
            if (!m_tls.receive(buffer, got, &plain, &wire, &error))
                return false;
            if (!wire.isEmpty() && sendAll(m_socket, wire.constData(), size_t(wire.size()), deadline) != IoStatus::Ok)
                return false;
            size_t used = 0;
            while (used < size_t(plain.size())) {
                used += m_frames.feed(plain.constData() + used, size_t(plain.size()) - used);
                if (used < size_t(plain.size()) && m_frames.next(frame) == FrameBuffer::Status::Frame)
                    return true;   // more than one frame at once does not happen here
            }
        }
    }
    // Sends plain encrypted; with keepBack, all but the last keepBack bytes of the records.
    bool send(const QByteArray &plain, const Deadline &deadline, int keepBack = 0)
    {
        QByteArray wire;
        std::string error;
        if (!m_tls.send(plain, &wire, &error))
            return false;
        wire.chop(keepBack);
        return sendAll(m_socket, wire.constData(), size_t(wire.size()), deadline) == IoStatus::Ok;
    }

private:
    Socket &m_socket;
    sim::TlsServerSession m_tls;
    FrameBuffer m_frames;
};

// Reads and drops whatever comes until the peer closes or the deadline passes.
void drainUntilClosed(const Socket &socket, const Deadline &deadline)
{
    char buffer[4096];
    size_t got = 0;
    while (receiveSome(socket, buffer, sizeof buffer, &got, deadline) == IoStatus::Ok) {
    }
}

enum class Stall { AfterConnect,
                   InHandshakeRecord,
                   InRecordAfterHandshake };

}   // namespace

Q_DECLARE_METATYPE(Stall)

class TestProtocol : public QObject {
    Q_OBJECT
private slots:
    void headerBytesAreAsDocumented()
    {
        // Written out by hand from the header table: marker, version, session, sequence, id, length.
        const QByteArray expected = hexBytes("ff010000"
                                             "78563412"
                                             "0d000000"
                                             "0000"
                                             "f405"
                                             "03000000"
                                             "616263");
        QCOMPARE(encodeFrame(1524, 0x12345678, 13, "abc"), expected);

        FrameHeader h;
        QCOMPARE(decodeHeader(reinterpret_cast<const uint8_t *>(expected.constData()),
                              kMaxTcpPayload, &h),
                 HeaderStatus::Ok);
        QCOMPARE(h.session, 0x12345678u);
        QCOMPARE(h.sequence, 13u);
        QCOMPARE(h.messageId, uint16_t(1524));
        QCOMPARE(h.payloadLength, 3);
    }

    void badHeadersAreRefused_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("maxPayload");
        QTest::addColumn<int>("status");
        const QByteArray ok = encodeFrame(1000, 0, 0).left(kHeaderSize);
        auto withLength = [&](int32_t length) {
            QByteArray h = ok;
            putI32(reinterpret_cast<uint8_t *>(h.data()) + 16, length);
            return h;
        };
        QByteArray wrongMarker = ok;
        wrongMarker[0] = char(0xFE);
        QTest::newRow("wrong marker") << wrongMarker << kMaxTcpPayload << int(HeaderStatus::BadMarker);
        QTest::newRow("negative length") << withLength(-1) << kMaxTcpPayload << int(HeaderStatus::BadLength);
        QTest::newRow("tcp bound") << withLength(kMaxTcpPayload) << kMaxTcpPayload << int(HeaderStatus::Ok);
        QTest::newRow("above tcp bound") << withLength(kMaxTcpPayload + 1) << kMaxTcpPayload << int(HeaderStatus::BadLength);
        QTest::newRow("above udp bound") << withLength(kMaxUdpPayload + 1) << kMaxUdpPayload << int(HeaderStatus::BadLength);
        QTest::newRow("int32 max") << withLength(INT32_MAX) << kMaxTcpPayload << int(HeaderStatus::BadLength);
    }
    void badHeadersAreRefused()
    {
        QFETCH(QByteArray, header);
        QFETCH(int, maxPayload);
        QFETCH(int, status);
        FrameHeader h;
        QCOMPARE(int(decodeHeader(reinterpret_cast<const uint8_t *>(header.constData()), maxPayload, &h)),
                 status);
    }

    void datagramHoldsExactlyOneFrame_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("accepted");
        const QByteArray frame = encodeFrame(1001, 0, 7, QByteArray(560, 'x'));
        QTest::newRow("whole") << frame << true;
        QTest::newRow("empty payload") << encodeFrame(1000, 0, 1) << true;
        QTest::newRow("truncated payload") << frame.left(frame.size() - 1) << false;
        QTest::newRow("truncated header") << frame.left(19) << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("trailing bytes") << frame + "y" << false;
        QTest::newRow("above udp bound") << encodeFrame(1001, 0, 7, QByteArray(kMaxUdpPayload + 1, 'x')) << false;
        QTest::newRow("garbage") << QByteArray(40, char(0xFF)) << false;
    }
    void datagramHoldsExactlyOneFrame()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, accepted);
        Frame f;
        QCOMPARE(decodeDatagram(datagram.constData(), size_t(datagram.size()), &f), accepted);
        QCOMPARE(f.payload.size(), accepted ? datagram.size() - kHeaderSize : 0);
    }

    void frameBufferReassemblesAnySplit()
    {
        const QByteArray stream = encodeFrame(1031, 5, 1, QByteArray(300, 'a'))
                                + encodeFrame(1013, 5, 2) + encodeFrame(1056, 5, 3, "\x28\0\0\0");
        for (int piece : {1, 7, 20, 21, 1000}) {
            FrameBuffer buffer;
            QList<Frame> frames;
            for (int pos = 0; pos < stream.size();) {
                const int n = std::min<int>(piece, stream.size() - pos);
                size_t taken = 0;
                while (taken < size_t(n)) {
                    taken += buffer.feed(stream.constData() + pos + taken, size_t(n) - taken);
                    Frame f;
                    while (buffer.next(&f) == FrameBuffer::Status::Frame)
                        frames.append(f);
                }
                pos += n;
            }
            QCOMPARE(frames.size(), 3);
            QCOMPARE(frames[0].payload, QByteArray(300, 'a'));
            QCOMPARE(frames[1].header.messageId, uint16_t(1013));
            QCOMPARE(frames[2].header.sequence, 3u);
        }
    }

    void frameBufferStopsOnBrokenStream()
    {
        FrameBuffer buffer(1024);
        QByteArray big = encodeFrame(1031, 0, 0, QByteArray(1025, 'a'));
        QCOMPARE(buffer.feed(big.constData(), size_t(big.size())), size_t(kHeaderSize));
        Frame f;
        QCOMPARE(buffer.next(&f), FrameBuffer::Status::Malformed);
        QCOMPARE(buffer.feed("x", 1), size_t(0));
    }

    void readFrameOverTcp()
    {
        TcpPair pair;
        QVERIFY(pair.client.valid() && pair.server.valid());
        const QByteArray two = encodeFrame(1011, 0, 9, QByteArray(16, 'n')) + encodeFrame(1021, 0, 10);
        QCOMPARE(sendAll(pair.server, two.constData(), size_t(two.size()), Deadline(1000)), IoStatus::Ok);
        Frame f;
        QCOMPARE(readFrame(pair.client, &f, Deadline(1000)), ReadStatus::Ok);
        QCOMPARE(f.header.sequence, 9u);
        QCOMPARE(f.payload, QByteArray(16, 'n'));
        // The first read took nothing of the second frame.
        QCOMPARE(readFrame(pair.client, &f, Deadline(1000)), ReadStatus::Ok);
        QCOMPARE(f.header.messageId, uint16_t(1021));

        // Nothing more: the deadline ends the wait.
        QCOMPARE(readFrame(pair.client, &f, Deadline(50)), ReadStatus::Timeout);
    }

    void readFrameFailures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        const QByteArray frame = encodeFrame(1031, 1, 1, QByteArray(100, 'r'));
        QByteArray wrongMarker = frame;
        wrongMarker[0] = 0x00;
        QByteArray oversized = frame.left(kHeaderSize);
        putI32(reinterpret_cast<uint8_t *>(oversized.data()) + 16, kMaxTcpPayload + 1);
        QTest::newRow("truncated payload, then closed") << frame.left(60) << int(ReadStatus::Closed);
        QTest::newRow("truncated header, then closed") << frame.left(5) << int(ReadStatus::Closed);
        QTest::newRow("wrong marker") << wrongMarker << int(ReadStatus::Malformed);
        QTest::newRow("oversized") << oversized << int(ReadStatus::Malformed);
    }
    void readFrameFailures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        TcpPair pair;
        QCOMPARE(sendAll(pair.server, bytes.constData(), size_t(bytes.size()), Deadline(1000)), IoStatus::Ok);
        pair.server.close();
        Frame f;
        QCOMPARE(int(readFrame(pair.client, &f, Deadline(1000))), status);
    }

    void connectRefusedAndUnblockedByShutdown()
    {
        // A port that was just free: nothing listens there.
        Endpoint closed;
        {
            Socket l = tcpListen(kLoopback);
            closed = l.localEndpoint();
        }
        IoStatus status = IoStatus::Ok;
        QVERIFY(!tcpConnect(closed, 1000, &status).valid());
        QCOMPARE(status, IoStatus::Refused);

        TcpPair pair;
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            pair.client.shutdown();
        });
        Frame f;
        QCOMPARE(readFrame(pair.client, &f, Deadline(5000)), ReadStatus::Closed);
        stopper.join();
    }

    // A reply that stops coming part-way leaves the stream out of step: the session must give
    // up the connection rather than read the rest as the start of the next frame. A reply that
    // never starts is only late (skipped by its sequence when it comes).
    void stalledReplyBreaksTheSession_data()
    {
        QTest::addColumn<int>("sent");   // bytes of the reply the device sends, then stalls
        QTest::addColumn<bool>("broken");
        QTest::newRow("nothing") << 0 << false;
        QTest::newRow("part of the header") << 7 << true;
        QTest::newRow("the header and part of the payload") << kHeaderSize + 2 << true;
    }
    void stalledReplyBreaksTheSession()
    {
        QFETCH(int, sent);
        QFETCH(bool, broken);
        TcpPair pair;
        QVERIFY(pair.client.valid() && pair.server.valid());
        DeviceSession session;
        std::thread device([&] {
            TlsDevice tls(pair.server);
            Frame request;
            if (!tls.readFrame(&request, Deadline(3000)))
                return;
            const QByteArray reply = encodeFrame(uint16_t(request.header.messageId + 1), 0,
                                                 request.header.sequence, QByteArray(8, '\0'));
            tls.send(reply.left(sent), Deadline(1000));
        });
        QCOMPARE(session.attach(std::move(pair.client), Deadline(3000)), IoStatus::Ok);
        // Bounded here, not by the test runner's minutes: a read that ignored its deadline is
        // released by the device's end of the connection after a few seconds, and fails.
        Reply reply;
        std::atomic<bool> answered{false};
        std::thread asking([&] {
            reply = session.request(MSG_KEEPALIVE, QByteArray(), Deadline(300));
            answered = true;
        });
        QElapsedTimer waited;
        waited.start();
        while (!answered && waited.elapsed() < 5000)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const bool inTime = answered;
        device.join();
        if (!inTime)
            pair.server.shutdown();
        asking.join();
        QVERIFY2(inTime, "the request outlived its deadline");
        QCOMPARE(reply.transport, Reply::Timeout);
        QCOMPARE(session.broken(), broken);
        // A session that broke off has let the connection go: the device sees its end.
        char byte = 0;
        size_t got = 0;
        QCOMPARE(receiveSome(pair.server, &byte, 1, &got, Deadline(broken ? 2000 : 100)),
                 broken ? IoStatus::Closed : IoStatus::Timeout);
    }

    // A device that accepts the connection and then stalls, before or inside the handshake or
    // halfway through a record of its answer: the log-in ends at the SDK's own wait with a
    // time-out, however long the device keeps the connection.
    void stalledTlsPeerEndsTheLoginInTime_data()
    {
        QTest::addColumn<Stall>("stall");
        QTest::newRow("silent after the connect") << Stall::AfterConnect;
        QTest::newRow("half a handshake record") << Stall::InHandshakeRecord;
        QTest::newRow("half a record after the handshake") << Stall::InRecordAfterHandshake;
    }
    void stalledTlsPeerEndsTheLoginInTime()
    {
        QFETCH(Stall, stall);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        qputenv("QUILLMARK_KNOWNDEVICESFILE", QFile::encodeName(home.filePath("known-devices")));
        constexpr int kWaitMs = 500;
        Socket listener = tcpListen(kLoopback);
        QVERIFY(listener.valid());
        std::thread device([&] {
            Socket s = tcpAccept(listener, Deadline(5000));
            if (!s.valid())
                return;
            const Deadline release(10 * kWaitMs);   // long after the client gave up
            if (stall == Stall::InHandshakeRecord) {
                char hello[4096];
                size_t got = 0;
                receiveSome(s, hello, sizeof hello, &got, release);
                // A handshake record that announces 122 bytes, of which 20 come.
                const QByteArray half = QByteArray("\x16\x03\x03\x00\x7a", 5) + QByteArray(20, 'h');
                sendAll(s, half.constData(), size_t(half.size()), release);
            } else if (stall == Stall::InRecordAfterHandshake) {
                TlsDevice tls(s);
                Frame challenge;
                if (tls.readFrame(&challenge, release))
                    tls.send(encodeFrame(MSG_LOGIN_CHALLENGE_REPLY, 0, challenge.header.sequence,
                                         QByteArray(4 + kNonceSize + kKdfFieldsSize, '\0')),
                             release, 10);
            }
            drainUntilClosed(s, release);
        });
        Endpoint at = listener.localEndpoint();
        DEVICE_INFO_BLOCK info{};
        int error = 0;
        QElapsedTimer timer;
        timer.start();
        const auto session = DeviceSession::open(at, "admin", "pw", ConnectPolicy{kWaitMs, 1},
                                                 &info, &error);
        const qint64 elapsed = timer.elapsed();
        device.join();
        QVERIFY(!session);
        QCOMPARE(error, int(SDK_TIMEOUT));
        // Each wait is the SDK's own (connect and handshake, then the challenge's reply).
        QVERIFY2(elapsed < 6 * kWaitMs, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    }

    // A ticket resumes a session only with the device that issued it: another device (another
    // key) at the same address makes a full handshake and shows its own key. A resumed session
    // has key material of its own, so a proof made in one is worth nothing in another.
    void ticketResumesOnlyWithItsDevice()
    {
        const auto deviceA = sim::TlsIdentity::generate("02:00:00:00:00:0a", nullptr);
        const auto deviceB = sim::TlsIdentity::generate("02:00:00:00:00:0b", nullptr);
        QVERIFY(deviceA && deviceB);
        struct Seen {
            bool resumed = false;
            QByteArray key, binding;
            TlsTicket ticket;
        };
        // One request and its reply with device, offering offer's session.
        auto session = [](const std::shared_ptr<sim::TlsIdentity> &device, const TlsTicket &offer) {
            TcpPair pair;
            std::thread thread([&] {
                TlsDevice tls(pair.server, device);
                Frame request;
                if (tls.readFrame(&request, Deadline(5000)))
                    tls.send(encodeFrame(uint16_t(request.header.messageId + 1), 0,
                                         request.header.sequence, QByteArray(4, '\0')),
                             Deadline(5000));
            });
            TlsClient client;
            Seen seen;
            Frame reply;
            if (client.handshake(std::move(pair.client), Deadline(5000), nullptr, offer) == IoStatus::Ok
                && writeFrame(client, MSG_KEEPALIVE, 0, 1, QByteArray(), Deadline(5000)) == IoStatus::Ok
                && readFrame(client, &reply, Deadline(5000)) == ReadStatus::Ok) {
                seen = Seen{client.resumed(), client.peerPublicKey(), client.binding(), client.ticket()};
            }
            thread.join();
            return seen;
        };
        const Seen first = session(deviceA, TlsTicket());
        QVERIFY(first.ticket);
        QVERIFY(!first.resumed);
        QCOMPARE(first.key, deviceA->publicKeyDer());
        const Seen again = session(deviceA, first.ticket);
        QVERIFY(again.resumed);
        QCOMPARE(again.key, deviceA->publicKeyDer());
        QVERIFY(!again.binding.isEmpty() && again.binding != first.binding);
        const Seen other = session(deviceB, first.ticket);
        QVERIFY(!other.resumed);
        QCOMPARE(other.key, deviceB->publicKeyDer());
    }

    void udpRoundTripAndCutDatagram()
    {
        Socket a = udpBind(kLoopback), b = udpBind(kLoopback);
        QVERIFY(a.valid() && b.valid());
        const QByteArray big(3000, 'd');
        QCOMPARE(sendTo(a, big.constData(), size_t(big.size()), b.localEndpoint()), IoStatus::Ok);
        char buf[100];
        size_t got = 0;
        Endpoint from;
        QCOMPARE(receiveFrom(b, buf, sizeof buf, &got, &from, Deadline(1000)), IoStatus::Ok);
        QCOMPARE(got, size_t(3000));   // longer than the buffer: the caller sees it was cut
        QCOMPARE(from, a.localEndpoint());
        QCOMPARE(receiveFrom(b, buf, sizeof buf, &got, &from, Deadline(30)), IoStatus::Timeout);
    }

    void endpointParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("result");
        QTest::newRow("address") << "127.0.0.5" << true << "127.0.0.5:34569";
        QTest::newRow("with port") << "127.1.2.3:4000" << true << "127.1.2.3:4000";
        QTest::newRow("port zero") << "127.0.0.1:0" << false << "";
        QTest::newRow("port too big") << "127.0.0.1:65536" << false << "";
        QTest::newRow("no port digits") << "127.0.0.1:" << false << "";
        QTest::newRow("name") << "localhost" << false << "";
        QTest::newRow("short") << "127.1" << false << "";
    }
    void endpointParsing()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, result);
        Endpoint e;
        QCOMPARE(Endpoint::parse(text.toStdString(), 34569, &e), ok);
        // A refused text leaves the endpoint as it was.
        QCOMPARE(QString::fromStdString(e.toString()), ok ? result : QString::fromStdString(Endpoint().toString()));
    }

    void hmacMatchesPublishedVector()
    {
        // RFC 4231, test case 2.
        QCOMPARE(hmacSha256("Jefe", "what do ya want for nothing?").toHex(),
                 QByteArray("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"));
        const QByteArray nonce = randomNonce();
        QCOMPARE(nonce.size(), kNonceSize);
        QVERIFY(nonce != randomNonce());
        // Only the first 31 bytes of a name count; the field is always terminated.
        QCOMPARE(nameField("0123456789012345678901234567890123456789").size(), kNameFieldSize);
        QCOMPARE(nameField("0123456789012345678901234567890123456789").at(31), '\0');
    }

    // What a device stores (StoredKey, ServerKey) checks a proof but cannot make one: whoever
    // reads it from a device's storage still needs the password. A proof is bound to its
    // message (the TLS session's binding among it), and the device's signature to its keys.
    void storedKeysCheckProofsButCannotMakeThem()
    {
        KdfParams kdf;
        kdf.salt = QByteArray(kSaltSize, 's');
        const PasswordKeys keys = derivePasswordKeys("pw", kdf);
        QVERIFY(keys.valid());
        const QByteArray nonce = randomNonce();
        const QByteArray message = loginMessage(nonce, "admin", QByteArray(kBindingSize, 'b'));
        const QByteArray proof = clientProof(keys, message);
        QVERIFY(clientProofValid(keys.storedKey, message, proof));
        // The same proof in another TLS session, or for another user, is worthless.
        QVERIFY(!clientProofValid(keys.storedKey, loginMessage(nonce, "admin", QByteArray(kBindingSize, 'c')), proof));
        QVERIFY(!clientProofValid(keys.storedKey, loginMessage(nonce, "guest", QByteArray(kBindingSize, 'b')), proof));
        // Every way to turn the stored keys into a proof fails: keyed by one of them (as a proof
        // keyed by the stored verifier itself was), or either in ClientKey's place.
        for (const QByteArray &stored : {keys.storedKey, keys.serverKey}) {
            QVERIFY(!clientProofValid(keys.storedKey, message, hmacSha256(stored, message)));
            PasswordKeys forged{stored, keys.storedKey, keys.serverKey};
            QVERIFY(!clientProofValid(keys.storedKey, message, clientProof(forged, message)));
        }
        QVERIFY(!clientProofValid(keys.storedKey, message, QByteArray(kProofSize, '\0')));
        QVERIFY(!clientProofValid(keys.storedKey, message, proof.left(kProofSize - 1)));
        // Only the holder of ServerKey signs what the client expects.
        QCOMPARE(serverSignature(keys.serverKey, message), serverSignature(keys.serverKey, message));
        QVERIFY(serverSignature(keys.storedKey, message) != serverSignature(keys.serverKey, message));
        QVERIFY(serverSignature(keys.serverKey, noLoginReplyMessage(message, 1))
                != serverSignature(keys.serverKey, noLoginReplyMessage(message, -11401)));
    }

    // The keys come from Argon2id of the password under the device's salt and cost; a client
    // refuses costs below the protocol's floor (a proof cheap to attack offline) or above its
    // ceiling (a device making it work or allocate without bound), and derives each key once.
    void keysDependOnSaltAndCostWithinBounds()
    {
        KdfParams kdf;
        kdf.salt = QByteArray(kSaltSize, 's');
        QCOMPARE(kdf.opsLimit, 2u);
        QCOMPARE(kdf.memoryKiB, 19456u);
        const QByteArray salted = saltedPassword("pw", kdf);
        QCOMPARE(salted.size(), kKeySize);
        QCOMPARE(saltedPassword("pw", kdf), salted);
        QCOMPARE(PasswordDerivation::keysFor("pw", kdf).clientKey, passwordKeys(salted).clientKey);
        QVERIFY(saltedPassword("pw2", kdf) != salted);
        KdfParams otherSalt = kdf;
        otherSalt.salt = QByteArray(kSaltSize, 't');
        QVERIFY(saltedPassword("pw", otherSalt) != salted);
        QVERIFY(PasswordDerivation::keysFor("pw", otherSalt).clientKey != passwordKeys(salted).clientKey);
        KdfParams decoded;
        QVERIFY(KdfParams::decode(kdf.encode(), &decoded));
        QCOMPARE(decoded.salt, kdf.salt);
        QCOMPARE(decoded.opsLimit, 2u);
        QCOMPARE(decoded.memoryKiB, 19456u);
        struct Case {
            uint32_t ops, memoryKiB;
            bool acceptable;
        };
        for (const Case c : {Case{1, 19456, false}, Case{2, 19455, false}, Case{1, 8, false}, Case{17, 19456, false},
                             Case{2, 1024 * 1024 + 1, false}, Case{2, 19456, true}, Case{16, 1024 * 1024, true}}) {
            KdfParams p = kdf;
            p.opsLimit = c.ops;
            p.memoryKiB = c.memoryKiB;
            QCOMPARE(p.acceptable(), c.acceptable);
            if (!c.acceptable) {   // refused before any work
                QVERIFY(saltedPassword("pw", p).isEmpty());
                QVERIFY(!PasswordDerivation::keysFor("pw", p).valid());
            }
        }
    }

    void byteReaderNeverReadsPastTheEnd()
    {
        const char data[6] = {1, 0, 0, 0, 'a', 'b'};
        ByteReader r(data, sizeof data);
        int32_t v = 0;
        QVERIFY(r.i32(&v));
        QCOMPARE(v, 1);
        QVERIFY(!r.i32(&v));   // two bytes left
        QVERIFY(!r.ok());
        QCOMPARE(v, 1);
        char text[4] = {'z', 'z', 'z', 'z'};
        ByteReader t("abcd", 4);
        QVERIFY(t.text(text, 4));
        QCOMPARE(QByteArray(text), QByteArray("abc"));
    }
};

QTEST_GUILESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
