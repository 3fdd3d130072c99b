// devicesim as a process, spoken to over loopback sockets with the bare protocol codec.
#include "RawDeviceClient.h"
#include "UpgradeFixtures.h"
#include "devices/records/ConfigRecords.h"
#include "devices/sdk/DeviceSdk.h"
#include "devices/protocol/Bytes.h"
#include "devices/protocol/Proof.h"
#include "support/DeviceSimProcess.h"
#include "support/ProcessRun.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace rawclient;
using proto::Frame;
using proto::IoStatus;
using proto::ReadStatus;

// Registers the status enums so QFETCH can carry them as data columns.
Q_DECLARE_METATYPE(proto::IoStatus)
Q_DECLARE_METATYPE(proto::ReadStatus)

namespace {

// Marks a row where the device should send nothing and keep the connection open; it is apart from
// 0 and from every result code the rows use.
constexpr int kSilent = INT_MAX;

// A SEARCH frame with an empty payload and session 0; the sequence lets a test match answers to
// this request.
QByteArray searchRequest(uint32_t sequence = 42)
{
    return proto::encodeFrame(proto::MSG_SEARCH, 0, sequence);
}

// Copies at most the record's size from the payload; a shorter payload leaves the remaining fields
// zero instead of reading past the buffer.
SDK_CONFIG_NET_COMMON_V2 searchRecordOf(const Frame &f)
{
    SDK_CONFIG_NET_COMMON_V2 r{};
    memcpy(&r, f.payload.constData(), std::min<size_t>(sizeof r, size_t(f.payload.size())));
    return r;
}

QString octetsText(const uint8_t a[4])
{
    return QStringLiteral("%1.%2.%3.%4").arg(a[0]).arg(a[1]).arg(a[2]).arg(a[3]);
}


// Packs each value as an int32 with the protocol's byte writer, 4 bytes apiece, e.g. {43, -1}
// gives 8 bytes.
QByteArray i32s(std::initializer_list<int32_t> values)
{
    QByteArray out;
    proto::ByteWriter w(out);
    for (int32_t v : values)
        w.i32(v);
    return out;
}

// Sends command, -1 and size; returns INT_MIN when no frame came back, else the reply's result,
// and puts the payload after the 4-byte result into *data.
int configGet(Session &s, int command, int size, QByteArray *data = nullptr)
{
    Frame reply;
    if (s.request(proto::MSG_CONFIG_GET, i32s({command, -1, size}), &reply) != ReadStatus::Ok)
        return INT_MIN;
    if (data)
        *data = reply.payload.mid(4);
    return result(reply);
}

// The payload is the command, a -1 and then the raw record; INT_MIN means no reply frame,
// otherwise the reply's result.
int configSet(Session &s, int command, const QByteArray &record)
{
    Frame reply;
    if (s.request(proto::MSG_CONFIG_SET, i32s({command, -1}) + record, &reply) != ReadStatus::Ok)
        return INT_MIN;
    return result(reply);
}

// The network record an installer's tool sends for a device it found: the search answer's
// fields, a new address, the user, the password field left empty.
NET_COMMON_CONFIG noLoginRecord(const SDK_CONFIG_NET_COMMON_V2 &found, const QString &newAddress)
{
    // Zero-initialised, so Password and every field not copied below stay empty.
    NET_COMMON_CONFIG r{};
    memcpy(r.HostName, found.HostName, sizeof r.HostName);
    const QStringList octets = newAddress.split('.');
    // Expects four dot-separated numbers in newAddress; each is truncated to a byte.
    for (int i = 0; i < 4; ++i)
        r.HostIP[i] = uint8_t(octets[i].toUInt());
    memcpy(r.Submask, found.Submask, 4);
    memcpy(r.Gateway, found.Gateway, 4);
    r.HttpPort = found.HttpPort;
    r.TCPPort = found.TCPPort;
    memcpy(r.ExtraParams, found.ExtraParams, sizeof r.ExtraParams);
    memcpy(r.Mac, found.Mac, sizeof r.Mac);
    // The write is made as admin; noLoginWrite names the same user in its challenge because it
    // reads UserName from the record.
    strcpy(r.UserName, "admin");
    r.WriteFlag = 1;
    return r;
}

// The record's in-memory bytes, sizeof NET_COMMON_CONFIG long; the log check for a no-login write
// expects size=400.
QByteArray recordBytes(const NET_COMMON_CONFIG &r)
{
    return QByteArray(reinterpret_cast<const char *>(&r), sizeof r);
}

// Writes without log-in from one UDP socket: a device ties its challenge to the requester's
// address and port. source 0: the simulator's search address.
class NoLoginRequester {
public:
    // m_to is declared before m_socket, so it is set first and the socket can fall back to the
    // search address when source is 0; port 0 lets the system pick the local port.
    explicit NoLoginRequester(const DeviceSimProcess &sim, uint32_t source = 0)
        : m_to(endpoint(sim.searchAddress(), sim.searchPort())),
          m_socket(proto::udpBind(proto::Endpoint{source ? source : m_to.address, 0}))
    {
    }
    // True when exactly one device answered the challenge with 0 and a usable cost.
    bool challenge(const char *mac, const char *user = "admin")
    {
        // The challenge payload is two fixed-size name fields, the MAC first and then the user.
        const QList<Frame> answers = exchangeOne(proto::MSG_NOLOGIN_CHALLENGE,
                                                 proto::nameField(mac) + proto::nameField(user));
        // No answer, several answers or a non-zero result all count as failure.
        if (answers.size() != 1 || result(answers[0]) != 0)
            return false;
        // After the 4-byte result the answer holds the nonce, then a name field, then the encoded
        // cost parameters.
        m_nonce = answers[0].payload.mid(4, proto::kNonceSize);
        // Decoding overwrites m_kdf; the challenge succeeds only when the parameters decode and
        // are acceptable.
        return proto::KdfParams::decode(
                   answers[0].payload.mid(4 + proto::kNonceSize + proto::kNameFieldSize), &m_kdf)
            && m_kdf.acceptable();
    }
    // The NOLOGIN_WRITE_REPLY results (one per answering device); signed() tells which of them
    // carried the device's signature over the write and the result.
    QList<int> write(const NET_COMMON_CONFIG &record, const QByteArray &password)
    {
        const QByteArray bytes = recordBytes(record);
        const proto::PasswordKeys keys = proto::derivePasswordKeys(password, m_kdf);
        // The message binds the nonce of the last challenge, the record's MAC and its exact bytes;
        // without a challenge the all-zero nonce and the 's' salt are used.
        const QByteArray message = proto::noLoginMessage(m_nonce, record.Mac, bytes);
        // Payload order: command and 254, the user field, the client proof, then the record's
        // length and bytes.
        QByteArray payload = i32s({CMD_NET_COMMON, 254});
        payload += proto::nameField(record.UserName);
        payload += proto::clientProof(keys, message);
        payload += i32s({int32_t(bytes.size())}) + bytes;
        QList<int> results;
        // Cleared first so signed_() describes only this write's answers.
        m_signed.clear();
        for (const Frame &f : exchangeOne(proto::MSG_NOLOGIN_WRITE, payload)) {
            results << result(f);
            // Each answer's signature sits after the result and a name field; it is compared with
            // the signature over this message and that answer's own result, so a mismatching key
            // or result gives false.
            m_signed << (f.payload.mid(4 + proto::kNameFieldSize, proto::kSignatureSize)
                         == proto::serverSignature(keys.serverKey, proto::noLoginReplyMessage(message, result(f))));
        }
        return results;
    }
    QList<bool> signed_() const { return m_signed; }

private:
    QList<Frame> exchangeOne(uint16_t id, const QByteArray &payload)
    {
        // Sequence 9 and session 0; answers are gathered without checking the sequence.
        const QByteArray datagram = proto::encodeFrame(id, 0, 9, payload);
        proto::sendTo(m_socket, datagram.constData(), size_t(datagram.size()), m_to);
        // Wait up to 600 ms for the first answer, then 100 ms more for others.
        QList<Frame> answers;
        // Room for a header plus the largest UDP payload the protocol allows.
        char buffer[proto::kHeaderSize + proto::kMaxUdpPayload];
        proto::Deadline deadline(600);
        size_t got = 0;
        Frame f;
        while (proto::receiveFrom(m_socket, buffer, sizeof buffer, &got, nullptr, deadline)
               == proto::IoStatus::Ok) {
            if (proto::decodeDatagram(buffer, got, &f))
                answers << f;
            // Each new deadline is at most what remains of the last, e.g. a first answer at 200 ms
            // leaves 400, cut to 100; so the loop never outlasts the first 600 ms.
            deadline = proto::Deadline(std::min(100, deadline.remainingMs()));
        }
        return answers;
    }

    proto::Endpoint m_to;
    proto::Socket m_socket;
    QByteArray m_nonce = QByteArray(proto::kNonceSize, '\0');
    proto::KdfParams m_kdf{QByteArray(proto::kSaltSize, 's')};   // a write without a challenge still carries a whole proof
    QList<bool> m_signed;
};

// A whole write without log-in through the search socket: challenge, then the write. Returns
// the NOLOGIN_WRITE_REPLY results (one per answering device).
QList<int> noLoginWrite(const DeviceSimProcess &sim, const NET_COMMON_CONFIG &record,
                        const QByteArray &password, bool challenge = true)
{
    // A fresh requester binds a new UDP port, so its challenge is never shared with another
    // call's.
    NoLoginRequester requester(sim);
    // A failed challenge returns an empty list, the same as no device answering.
    if (challenge && !requester.challenge(record.Mac, record.UserName))
        return {};
    return requester.write(record, password);
}

uint32_t addressOf(const QString &text)
{
    // Only the address part is used; the port given is ignored.
    return endpoint(text, 0).address;
}

SDK_CONFIG_NET_COMMON_V2 findDevice(const DeviceSimProcess &sim, const QString &address)
{
    // Searches for 400 ms and returns the first answer whose reported address matches; no match
    // gives a zero record with an empty Mac.
    for (const Frame &f : exchange(endpoint(sim.searchAddress(), sim.searchPort()), searchRequest(), 400)) {
        const SDK_CONFIG_NET_COMMON_V2 r = searchRecordOf(f);
        if (octetsText(r.HostIP) == address)
            return r;
    }
    return SDK_CONFIG_NET_COMMON_V2{};
}

// Waits until the device accepts connections again (or the time is up).
bool waitUntilListening(const QString &address, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // Each attempt uses a new session with a 200 ms connect limit, and a failed one is followed by
    // a 50 ms pause.
    while (timer.elapsed() < timeoutMs) {
        Session probe;
        if (probe.connect(address, 34567, 200) == IoStatus::Ok)
            return true;
        QThread::msleep(50);
    }
    return false;
}

}   // namespace

// Each test starts its own devicesim with the options it needs, talks to it over loopback and
// stops it, so no device state carries from one test to the next.
class TestDeviceSim : public QObject {
    Q_OBJECT

private slots:
    void searchAnswersFromEveryDeviceAddress();
    void loginCodes_data();
    void loginCodes();
    void secondSessionOfAUserIsRefused();
    void slowAndWrongAnswers();
    void fleetFileDevicesAndFreePorts();
    void recordsReadAndWrite();
    void noLoginWriteMovesTheDevice();
    void noLoginWriteRefusals();
    void oldestChallengeIsEvicted();
    void controlCharactersCannotForgeLogLines();
    void badOptionsEndWithStatus2_data();
    void badOptionsEndWithStatus2();
    void restartToApplyWaitsForTheRestart();
    void rebootSilencesTheDeviceAndClearsLocks();
    void factoryResetRestoresDefaults();
    void upgrade_data();
    void upgrade();
    void badStreamsCloseTheConnection_data();
    void badStreamsCloseTheConnection();
    void badDatagramsAreDropped();
    void fullFleetSearchAndConcurrentLogIns();
};

// Six devices must each answer one search with a 560-byte record sent from their own address, with
// distinct MACs.
void TestDeviceSim::searchAnswersFromEveryDeviceAddress()
{
    DeviceSimProcess sim;
    QVERIFY2(sim.start({"--count", "6"}), qPrintable(sim.errorString()));
    QList<proto::Endpoint> from;
    const QList<Frame> answers =
        exchange(endpoint(sim.searchAddress(), sim.searchPort()), searchRequest(42), 800, &from);
    QCOMPARE(answers.size(), 6);
    QSet<QString> macs;
    int emptySerials = 0, emptyVersions = 0;
    for (int i = 0; i < answers.size(); ++i) {
        const Frame &f = answers[i];
        QCOMPARE(f.header.messageId, uint16_t(proto::MSG_SEARCH_REPLY));
        QCOMPARE(f.header.sequence, 42u);
        QCOMPARE(f.payload.size(), 560);
        const SDK_CONFIG_NET_COMMON_V2 r = searchRecordOf(f);
        // Each device answers from the address it reports.
        QCOMPARE(octetsText(r.HostIP), QString::fromStdString(from[i].addressText()));
        QCOMPARE(r.TCPPort, 34567);
        macs << QString::fromLatin1(r.Mac);
        emptySerials += r.SerialNo[0] == 0;
        emptyVersions += r.SoftwareVersion[0] == 0;
    }
    QCOMPARE(macs.size(), 6);
    // Both counts lie strictly between 0 and 6: some devices leave the field empty and some fill
    // it.
    QVERIFY(emptySerials > 0 && emptySerials < 6);
    QVERIFY(emptyVersions > 0 && emptyVersions < 6);
    QVERIFY(sim.waitForLog(" search SEARCH from "));
    QVERIFY(sim.stop());
}

void TestDeviceSim::loginCodes_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<IoStatus>("connect");
    QTest::addColumn<ReadStatus>("read");
    QTest::addColumn<int>("result");   // 1 stands for "a session id > 0"
    // Device 0 is healthy; 1 busy; 2 listens nowhere; 3 answers nothing; 4 garbles its frames.
    QTest::newRow("right password") << 0 << "admin"
                                    << "" << IoStatus::Ok << ReadStatus::Ok << 1;
    QTest::newRow("wrong password") << 0 << "guest"
                                    << "gueST" << IoStatus::Ok << ReadStatus::Ok
                                    << int(SDK_LOGIN_BAD_PASSWORD);
    QTest::newRow("unknown user") << 0 << "nobody"
                                  << "" << IoStatus::Ok << ReadStatus::Ok
                                  << int(SDK_LOGIN_NO_USER);
    QTest::newRow("blacklisted") << 0 << "default"
                                 << "tluafed" << IoStatus::Ok << ReadStatus::Ok
                                 << int(SDK_LOGIN_BLACKLISTED);
    QTest::newRow("busy") << 1 << "admin"
                          << "" << IoStatus::Ok << ReadStatus::Ok
                          << int(SDK_SYSTEM_BUSY);
    // When connect fails the test stops before the log-in, so read and result in this row are
    // never checked.
    QTest::newRow("nothing listens") << 2 << "admin"
                                     << "" << IoStatus::Refused << ReadStatus::Ok << 0;
    // The device accepts the connection but never replies, so the log-in's 1000 ms wait runs out.
    QTest::newRow("no answer") << 3 << "admin"
                               << "" << IoStatus::Ok << ReadStatus::Timeout << 0;
    QTest::newRow("garbled") << 4 << "admin"
                             << "" << IoStatus::Ok << ReadStatus::Malformed << 0;
}

void TestDeviceSim::loginCodes()
{
    QFETCH(int, device);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(IoStatus, connect);
    QFETCH(ReadStatus, read);
    QFETCH(int, result);

    DeviceSimProcess sim;
    QVERIFY2(sim.start({"--count", "5", "--set", "1:{\"faults\":{\"busy\":true}}",
                        "--set", "2:{\"faults\":{\"notListening\":true}}",
                        "--set", "3:{\"faults\":{\"noAnswer\":true}}",
                        "--set", "4:{\"faults\":{\"garbled\":true}}"}),
             qPrintable(sim.errorString()));
    Session s;
    QCOMPARE(s.connect(sim.deviceAddress(device)), connect);
    // A refused connection ends the row; there is no session to log in on.
    if (connect != IoStatus::Ok) {
        QVERIFY(sim.stop());
        return;
    }
    ReadStatus status;
    QByteArray info;
    // The 1000 ms limit keeps the no-answer row short.
    const int r = s.login(user, password, &status, &info, 1000);
    QCOMPARE(status, read);
    if (read == ReadStatus::Ok) {
        // A result of 1 in the data stands for any positive session id, checked with r > 0.
        if (result == 1) {
            QVERIFY(r > 0);
            QVERIFY(s.signedByDevice());   // the device proved it holds the user's keys
            QCOMPARE(info.size(), int(sizeof(DEVICE_INFO_BLOCK)));
        } else {
            QCOMPARE(r, result);
            QCOMPARE(info.size(), 0);   // only a successful log-in carries the block
        }
    }
    // Every row that connected must be logged with the device address, even when the device never
    // answered.
    QVERIFY(sim.waitForLog(sim.deviceAddress(device) + " LOGIN"));
    // Checks both the key name and the value; the value check is skipped for an empty password,
    // which every text contains.
    QVERIFY2(!sim.log().contains("password=") && (password.isEmpty() || !sim.log().contains(password)),
             "the log must never hold a password");
    QVERIFY(sim.stop());
}

void TestDeviceSim::secondSessionOfAUserIsRefused()
{
    DeviceSimProcess sim;
    sim.setAdminPassword("s3cret");
    QVERIFY2(sim.start({"--count", "1"}), qPrintable(sim.errorString()));
    Session first, second;
    QCOMPARE(first.connect(sim.deviceAddress(0)), IoStatus::Ok);
    QCOMPARE(second.connect(sim.deviceAddress(0)), IoStatus::Ok);
    QVERIFY(first.login("admin", "s3cret") > 0);
    // One user holds only one session on a device, even when the second attempt comes over another
    // connection.
    QCOMPARE(second.login("admin", "s3cret"), int(SDK_LOGIN_ALREADY));
    first.close();   // the user's session ends with its connection
    // Waits for the device to note the session's end before retrying, since a log-in before that
    // could still be refused.
    QVERIFY(sim.waitForLog("ended"));
    QVERIFY(second.login("admin", "s3cret") > 0);
    QVERIFY(!sim.log().contains("s3cret"));
    QVERIFY(sim.stop());
}

void TestDeviceSim::slowAndWrongAnswers()
{
    DeviceSimProcess sim;
    QVERIFY2(sim.start({"--count", "2", "--set", "0:{\"faults\":{\"slowMs\":400}}",
                        "--set", "1:{\"faults\":{\"wrongReply\":true}}"}),
             qPrintable(sim.errorString()));
    Session slow, wrong;
    QCOMPARE(slow.connect(sim.deviceAddress(0)), IoStatus::Ok);
    QElapsedTimer timer;
    timer.start();
    Frame reply;
    // The device delays its reply by 400 ms, so a 200 ms wait times out while the reply is on its
    // way.
    QCOMPARE(slow.request(proto::MSG_KEEPALIVE, {}, &reply, 200), ReadStatus::Timeout);
    QCOMPARE(slow.receive(&reply, 2000), ReadStatus::Ok);   // it does come, late
    // 390 rather than 400 leaves 10 ms of slack for timer granularity.
    QVERIFY(timer.elapsed() >= 390);
    QCOMPARE(reply.header.messageId, uint16_t(proto::MSG_KEEPALIVE_REPLY));

    QCOMPARE(wrong.connect(sim.deviceAddress(1)), IoStatus::Ok);
    QCOMPARE(wrong.request(proto::MSG_LOGIN_CHALLENGE, proto::nameField("admin"), &reply), ReadStatus::Ok);
    // A wrong-reply device still sends a well-formed frame, only with another message id.
    QVERIFY(reply.header.messageId != proto::MSG_LOGIN_CHALLENGE_REPLY);
    // Both devices answer a search within 800 ms; the next search shows only one of those answers
    // is a SEARCH_REPLY with sequence 7.
    QCOMPARE(exchange(endpoint(sim.searchAddress(), sim.searchPort()), searchRequest(7), 800).size(), 2);
    int searchReplies = 0;
    for (const Frame &f : exchange(endpoint(sim.searchAddress(), sim.searchPort()), searchRequest(7), 800))
        searchReplies += f.header.messageId == proto::MSG_SEARCH_REPLY && f.header.sequence == 7;
    QCOMPARE(searchReplies, 1);   // only the healthy one, 400 ms late
    QVERIFY(sim.stop());
}

void TestDeviceSim::fleetFileDevicesAndFreePorts()
{
    DeviceSimProcess sim;
    const QString first = sim.rangePrefix() + ".5.1", second = sim.rangePrefix() + ".9.9";
    // The first device asks for TCP port 0 and brings its own user list; the second has an empty
    // version.
    const QByteArray fleet = QStringLiteral(R"({
        "devices": [
          { "address": "%1", "tcpPort": 0, "serialNo": "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345",
            "users": [ { "name": "installer", "password": "pa55" } ] },
          { "address": "%2", "version": "", "model": "Bench" } ] })")
                                 .arg(first, second)
                                 .toLatin1();
    QVERIFY2(sim.startWithFleet(fleet), qPrintable(sim.errorString()));
    const SDK_CONFIG_NET_COMMON_V2 a = findDevice(sim, first), b = findDevice(sim, second);
    QVERIFY(a.TCPPort > 0 && a.TCPPort != 34567);   // a free port, told by the search answer
    QCOMPARE(QByteArray(a.SerialNo, 32), QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"));
    QCOMPARE(b.TCPPort, 34567);
    // The empty version in the fleet file comes back as an empty field in the search answer.
    QCOMPARE(b.SoftwareVersion[0], '\0');
    Session s;
    QCOMPARE(s.connect(first, quint16(a.TCPPort)), IoStatus::Ok);
    // The first device's user list has no admin, so the default user is absent there.
    QCOMPARE(s.login("admin", ""), int(SDK_LOGIN_NO_USER));
    QByteArray info;
    QVERIFY(s.login("installer", "pa55", nullptr, &info) > 0);
    DEVICE_INFO_BLOCK block{};
    // The serial from the fleet file also appears in the log-in's information block, all 32
    // characters.
    memcpy(&block, info.constData(), sizeof block);
    QCOMPARE(QByteArray(block.SerialNo), QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"));
    QVERIFY(sim.stop());
}

void TestDeviceSim::recordsReadAndWrite()
{
    DeviceSimProcess sim;
    // Device 0 offers WiFi; device 1 fails command 43, the DNS record, as the log line checked at
    // the end shows.
    QVERIFY2(sim.start({"--count", "2", "--set", "0:{\"abilities\":{\"wifi\":true}}",
                        "--set", "1:{\"faults\":{\"failCommands\":[43]}}"}),
             qPrintable(sim.errorString()));
    Session s;
    QCOMPARE(s.connect(sim.deviceAddress(0)), IoStatus::Ok);
    QCOMPARE(configGet(s, CMD_DNS, 8), int(SDK_ERR_GENERIC));   // not logged in yet
    QVERIFY(s.login("admin", "") > 0);

    // Each readable record comes back at its declared size and is not all zero, so the defaults
    // hold real values.
    for (int command : {9, 15, 20, 37, 38, 43, 60, 61, 66, 67}) {
        QByteArray data;
        const int size = configRecordSize(command);
        // A successful read's result is the number of record bytes returned.
        QCOMPARE(configGet(s, command, size, &data), size);
        QCOMPARE(data.size(), size);
        QVERIFY2(data.count('\0') < size, qPrintable(QString("record %1 is all zero").arg(command)));
    }
    // The network record's first 144 bytes alone, as a log-in reads them.
    QByteArray full, head;
    QCOMPARE(configGet(s, CMD_NET_COMMON, 400, &full), 400);
    QCOMPARE(configGet(s, CMD_NET_COMMON, 144, &head), 144);
    // A 144-byte read must equal the first 144 bytes of the full 400-byte record.
    QCOMPARE(head, full.left(144));
    UPGRADE_INFO info{};
    QByteArray infoBytes;
    configGet(s, CMD_UPGRADE_INFO, 264, &infoBytes);
    memcpy(&info, infoBytes.constData(), sizeof info);
    // The same hardware name that the upgrade test writes into a file it expects to be accepted.
    QCOMPARE(QByteArray(info.szHardware), QByteArray("HI3511-IPC"));

    // Every writable record takes a change and reads back as written.
    for (int command : {37, 38, 43, 60, 66}) {
        QByteArray before;
        configGet(s, command, configRecordSize(command), &before);
        QByteArray changed = before;
        // Flips bits of the fifth byte from the end, e.g. 0x00 becomes 0x21, so the write is a
        // real change away from the record's start.
        changed[changed.size() - 5] = char(changed[changed.size() - 5] ^ 0x21);
        // A successful write returns 1, not the number of bytes.
        QCOMPARE(configSet(s, command, changed), 1);
        QByteArray after;
        configGet(s, command, configRecordSize(command), &after);
        QCOMPARE(after, changed);
    }
    for (int command : {9, 15, 61, 67, 99})   // read-only or unknown
        QCOMPARE(configSet(s, command, QByteArray(configRecordSize(command), 'x')),
                 int(SDK_ERR_NOT_SUPPORTED));
    QCOMPARE(configGet(s, 99, 100), int(SDK_ERR_NOT_SUPPORTED));
    // A requested size of 0 is refused with a generic error.
    QCOMPARE(configGet(s, CMD_DNS, 0), int(SDK_ERR_GENERIC));
    QCOMPARE(configSet(s, CMD_DNS, QByteArray(7, '\1')), int(SDK_ERR_GENERIC));   // short record
    // 144 bytes are enough to read the network record's head but not to write it.
    QCOMPARE(configSet(s, CMD_NET_COMMON, QByteArray(144, '\1')), int(SDK_ERR_GENERIC));
    // A request too short to name its command ends the session.
    QVERIFY(s.sendRaw(proto::encodeFrame(proto::MSG_CONFIG_GET, s.sessionId(), 1, i32s({43, -1}))));
    QVERIFY(s.closedByPeer());

    // Device 1: no WiFi, and reads and writes of DNS fail.
    Session t;
    QCOMPARE(t.connect(sim.deviceAddress(1)), IoStatus::Ok);
    QVERIFY(t.login("admin", "") > 0);
    QCOMPARE(configGet(t, CMD_WIFI, 284), int(SDK_ERR_NOT_SUPPORTED));
    QCOMPARE(configGet(t, CMD_WIFI_SCAN, 4484), int(SDK_ERR_NOT_SUPPORTED));
    QCOMPARE(configGet(t, CMD_DNS, 8), int(SDK_ERR_GENERIC));
    QCOMPARE(configSet(t, CMD_DNS, QByteArray(8, '\1')), int(SDK_ERR_GENERIC));
    QVERIFY(sim.waitForLog("CONFIG_SET command=43 size=8 -> -2"));
    QVERIFY(sim.stop());
}

void TestDeviceSim::noLoginWriteMovesTheDevice()
{
    DeviceSimProcess sim;
    sim.setAdminPassword("pw");
    QVERIFY2(sim.start({"--count", "3"}), qPrintable(sim.errorString()));
    const QString oldAddress = sim.deviceAddress(1);
    const QString newAddress = sim.rangePrefix() + ".200.5";   // another segment
    const SDK_CONFIG_NET_COMMON_V2 found = findDevice(sim, oldAddress);
    QVERIFY(found.Mac[0]);
    NET_COMMON_CONFIG record = noLoginRecord(found, newAddress);
    // The port changes too, so the move is checked on both address and port.
    record.TCPPort = 34600;
    // Only the device with that MAC answers, and it takes the change at once.
    QCOMPARE(noLoginWrite(sim, record, "pw"), QList<int>{1});
    Session old, moved;
    // The old address refuses at once: the device no longer listens there.
    QCOMPARE(old.connect(oldAddress), IoStatus::Refused);
    QCOMPARE(moved.connect(newAddress, 34600), IoStatus::Ok);
    QVERIFY(moved.login("admin", "pw") > 0);
    const SDK_CONFIG_NET_COMMON_V2 now = findDevice(sim, newAddress);
    QCOMPARE(QByteArray(now.Mac), QByteArray(found.Mac));
    QCOMPARE(now.TCPPort, 34600);
    QVERIFY(sim.waitForLog("moved from " + oldAddress + ":34567 to " + newAddress + ":34600"));
    QVERIFY(!sim.log().contains("pw "));
    QVERIFY(sim.stop());
}

void TestDeviceSim::noLoginWriteRefusals()
{
    DeviceSimProcess sim;
    sim.setAdminPassword("pw");
    QVERIFY2(sim.start({"--count", "1"}), qPrintable(sim.errorString()));
    const QString address = sim.deviceAddress(0);
    const SDK_CONFIG_NET_COMMON_V2 found = findDevice(sim, address);
    // A record the device would accept; each case below changes one thing and must be refused.
    const NET_COMMON_CONFIG good = noLoginRecord(found, sim.rangePrefix() + ".1.99");

    struct Case {
        const char *name;
        std::function<void(NET_COMMON_CONFIG &)> change;
        QByteArray password;
        bool challenge;
        QList<int> results;   // one per answering device
    };
    const QList<Case> cases = {
        {"wrong password", [](NET_COMMON_CONFIG &) {}, "PW", true, {int(SDK_LOGIN_BAD_PASSWORD)}},
        {"no challenge", [](NET_COMMON_CONFIG &) {}, "pw", false, {int(SDK_ERR_GENERIC)}},
        {"password in the record", [](NET_COMMON_CONFIG &r) { strcpy(r.Password, "pw"); }, "pw", true, {int(SDK_ERR_GENERIC)}},
        {"mask of zero", [](NET_COMMON_CONFIG &r) { memset(r.Submask, 0, 4); }, "pw", true, {int(SDK_ERR_GENERIC)}},
        // Over UDP an unknown user cannot be told from a wrong password.
        {"unknown user", [](NET_COMMON_CONFIG &r) { strcpy(r.UserName, "nobody"); }, "pw", true, {int(SDK_LOGIN_BAD_PASSWORD)}},
        {"blacklisted user", [](NET_COMMON_CONFIG &r) { strcpy(r.UserName, "default"); }, "tluafed", true, {int(SDK_LOGIN_BLACKLISTED)}},
        {"another MAC", [](NET_COMMON_CONFIG &r) { strcpy(r.Mac, "02:00:00:00:00:01"); }, "pw", true, {}},
    };
    for (const Case &c : cases) {
        NET_COMMON_CONFIG record = good;
        c.change(record);
        // The password is passed apart from the record, whose own Password field stays empty in
        // every case but one.
        QVERIFY2(noLoginWrite(sim, record, c.password, c.challenge) == c.results, c.name);
    }
    // Nothing of the above moved the device.
    Session s;
    // The device still listens at its old address, so no case applied a change.
    QCOMPARE(s.connect(address), IoStatus::Ok);
    QVERIFY(sim.stop());
}

void TestDeviceSim::oldestChallengeIsEvicted()
{
    DeviceSimProcess sim;
    sim.setAdminPassword("pw");
    QVERIFY2(sim.start({"--count", "2"}), qPrintable(sim.errorString()));
    const QString prefix = sim.rangePrefix();
    // Each requester binds a chosen source address in the range, so the device sees separate
    // hosts.
    auto requester = [&](const QString &suffix) {
        return std::make_unique<NoLoginRequester>(sim, addressOf(prefix + suffix));
    };
    // A write that moves nothing: the device's own settings.
    const SDK_CONFIG_NET_COMMON_V2 first = findDevice(sim, sim.deviceAddress(0));
    // A record with the device's own address and settings leaves it in place, so it can be written
    // again and again.
    const NET_COMMON_CONFIG stay = noLoginRecord(first, sim.deviceAddress(0));

    // The device keeps 64 challenges. The oldest comes from the highest address, so dropping
    // the lowest address instead would show.
    auto oldest = requester(".3.200");
    QVERIFY(oldest->challenge(stay.Mac));
    std::vector<std::unique_ptr<NoLoginRequester>> others;
    // 64 more challenges from other hosts fill the store and push out the first one.
    for (int i = 1; i <= 64; ++i) {
        others.push_back(requester(QStringLiteral(".3.%1").arg(i)));
        QVERIFY(others.back()->challenge(stay.Mac));
    }
    QCOMPARE(oldest->write(stay, "pw"), QList<int>{int(SDK_ERR_GENERIC)});   // forgotten
    QCOMPARE(others.front()->write(stay, "pw"), QList<int>{1});              // lowest, kept
    QCOMPARE(others.back()->write(stay, "pw"), QList<int>{1});

    // One address gets 8 challenges at a time: a host asking for more drops its own, not
    // another host's.
    const SDK_CONFIG_NET_COMMON_V2 second = findDevice(sim, sim.deviceAddress(1));
    const NET_COMMON_CONFIG stay2 = noLoginRecord(second, sim.deviceAddress(1));
    auto neighbour = requester(".5.1");
    QVERIFY(neighbour->challenge(stay2.Mac));
    std::vector<std::unique_ptr<NoLoginRequester>> greedy;
    // Nine challenges from one address: the ninth pushes out that address's first, while the
    // neighbour's single challenge survives.
    for (int i = 0; i < 9; ++i) {
        greedy.push_back(requester(".4.1"));
        QVERIFY(greedy.back()->challenge(stay2.Mac));
    }
    QCOMPARE(greedy.front()->write(stay2, "pw"), QList<int>{int(SDK_ERR_GENERIC)});
    // The second of the nine, now that host's oldest challenge, still works.
    QCOMPARE(greedy[1]->write(stay2, "pw"), QList<int>{1});
    QCOMPARE(neighbour->write(stay2, "pw"), QList<int>{1});
    QVERIFY(sim.stop());
}

// Names from the network are written escaped: every line of the log is one event.
void TestDeviceSim::controlCharactersCannotForgeLogLines()
{
    DeviceSimProcess sim;
    QVERIFY2(sim.start({"--count", "1"}), qPrintable(sim.errorString()));
    const QString forged = QStringLiteral("00:00:00.000 a LOGIN");   // the name field holds 31
    // Newline, carriage return, tab and two other control bytes surround text shaped like the
    // start of a log line.
    const QString user = "x\n" + forged + "\r\t\x01\x7f";
    Session s;
    QCOMPARE(s.connect(sim.deviceAddress(0)), IoStatus::Ok);
    QCOMPARE(s.login(user, "x"), int(SDK_LOGIN_NO_USER));
    // A no-login write with the same name carries the text through the UDP path too.
    NET_COMMON_CONFIG record = noLoginRecord(findDevice(sim, sim.deviceAddress(0)), sim.deviceAddress(0));
    strcpy(record.UserName, qPrintable(user));
    // Over UDP the unknown user answers as a bad password.
    QCOMPARE(noLoginWrite(sim, record, "x"), QList<int>{int(SDK_LOGIN_BAD_PASSWORD)});
    QVERIFY(sim.waitForLog("NOLOGIN_WRITE -> "));

    // Expected escaping: \n, \r and \t as backslash letters, other control bytes as \x with two
    // hex digits.
    const QString escaped = "x\\n" + forged + "\\r\\t\\x01\\x7f";
    const QString log = sim.log();
    QVERIFY2(log.contains("LOGIN_CHALLENGE user=" + escaped), qPrintable(log));
    QVERIFY2(log.contains("LOGIN user=" + escaped + " -> -11302"), qPrintable(log));
    QVERIFY2(log.contains("NOLOGIN_WRITE from "), qPrintable(log));
    QVERIFY2(log.contains("user=" + escaped + " size=400"), qPrintable(log));
    // An event line begins with a time stamp, a word and another non-space character.
    static const QRegularExpression event(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\S+ \\S"));
    const QStringList lines = log.split('\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        // No line may begin with the forged text, as it would if the newline were written raw.
        QVERIFY2(event.match(line).hasMatch() && !line.startsWith(forged),
                 qPrintable("not an event line: " + line));
        QVERIFY2(!line.contains('\r') && !line.contains('\t'), qPrintable(line));
    }
    // Log-in challenge, log-in, write challenge, write: one line each.
    QCOMPARE(lines.filter(forged).size(), 4);
    QVERIFY(sim.stop());
}

void TestDeviceSim::badOptionsEndWithStatus2_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");   // on standard error (standard output for --help)
    // --help exits 0 and prints its text on standard output, checked for one option.
    QTest::newRow("help") << QStringList{"--help"} << 0 << "--idle-timeout-ms <N>";
    QTest::newRow("unknown option") << QStringList{"--count", "1", "--bogus"} << 2 << "'bogus'";
    QTest::newRow("missing value") << QStringList{"--count"} << 2 << "'--count'";
    QTest::newRow("port with spaces") << QStringList{"--count", "1", "--tcp-port", " 80"} << 2
                                      << "--tcp-port: ' 80'";
    // A password on the command line is refused with a pointer to --password-file.
    QTest::newRow("password among the arguments") << QStringList{"--count", "1", "--password", "pw"}
                                                  << 2 << "--password-file";
    // Any argument after -- is refused by name.
    QTest::newRow("argument after --") << QStringList{"--count", "1", "--", "x"} << 2 << "'x'";
}

void TestDeviceSim::badOptionsEndWithStatus2()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    ProcessOptions options;
    options.timeoutMs = 10000;
    const ProcessRun process = runProcess(PeerProcess::programPath("devicesim"), args, options);
    QVERIFY(process.finished);
    QCOMPARE(process.exitCode, status);
    // Standard output is checked for status 0, standard error otherwise.
    const QString text = QString::fromLocal8Bit(status == 0 ? process.out : process.err);
    QVERIFY2(text.contains(message), qPrintable(text));
}

void TestDeviceSim::restartToApplyWaitsForTheRestart()
{
    DeviceSimProcess sim;
    // The device needs a restart before written settings take effect, and a restart takes 300 ms.
    QVERIFY2(sim.start({"--count", "1", "--reboot-ms", "300", "--set", "0:{\"restartToApply\":true}"}),
             qPrintable(sim.errorString()));
    const QString address = sim.deviceAddress(0), newAddress = sim.rangePrefix() + ".1.77";
    NET_COMMON_CONFIG record = noLoginRecord(findDevice(sim, address), newAddress);
    // An empty password is right for this admin; the write is saved but not yet applied.
    QCOMPARE(noLoginWrite(sim, record, ""), QList<int>{int(SDK_SAVED_RESTART_NEEDED)});
    Session s;
    QCOMPARE(s.connect(address), IoStatus::Ok);   // still where it was
    QVERIFY(s.login("admin", "") > 0);
    // A record write over the session gets the same saved-but-restart-needed answer.
    QCOMPARE(configSet(s, CMD_DNS, QByteArray(8, '\4')), int(SDK_SAVED_RESTART_NEEDED));
    Frame reply;
    QCOMPARE(s.request(proto::MSG_REBOOT, {}, &reply), ReadStatus::Ok);
    // Within 3 s after the reboot the device must listen at the written address.
    QVERIFY(waitUntilListening(newAddress, 3000));
    Session old;
    QCOMPARE(old.connect(address), IoStatus::Refused);
    QVERIFY(sim.stop());
}

void TestDeviceSim::rebootSilencesTheDeviceAndClearsLocks()
{
    DeviceSimProcess sim;
    sim.setAdminPassword("pw");
    // A long reboot leaves time to see the device refuse connections and miss searches.
    QVERIFY2(sim.start({"--count", "2", "--reboot-ms", "1500"}),
             qPrintable(sim.errorString()));
    const QString address = sim.deviceAddress(0);
    Session s;
    QCOMPARE(s.connect(address), IoStatus::Ok);
    // Only wrong passwords in a row count: a right one in between starts the count again.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 4; ++i)
            QCOMPARE(s.login("admin", "wrong"), int(SDK_LOGIN_BAD_PASSWORD));
        Session right;
        QCOMPARE(right.connect(address), IoStatus::Ok);
        // A right log-in from another connection between rounds resets the count, so eight wrong
        // passwords in two rounds do not lock.
        QVERIFY(right.login("admin", "pw") > 0);
    }
    // Five wrong passwords in a row lock the admin for this address.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(s.login("admin", "wrong"), int(SDK_LOGIN_BAD_PASSWORD));
    // Locked now: the right password no longer helps until the device restarts.
    QCOMPARE(s.login("admin", "pw"), int(SDK_LOGIN_USER_LOCKED));
    QVERIFY(s.login("guest", "guest") > 0);   // other users are not locked
    // The lock-out holds for the address the wrong proofs came from: the admin elsewhere on
    // the segment still logs in, and the write without log-in from there still works.
    Session elsewhere;
    // A session from another address on the segment is not held by the lock.
    QCOMPARE(elsewhere.connectFrom(sim.rangePrefix() + ".7.7", address), IoStatus::Ok);
    QVERIFY(elsewhere.login("admin", "pw") > 0);
    NoLoginRequester otherHost(sim, addressOf(sim.rangePrefix() + ".7.8"));
    const NET_COMMON_CONFIG stay = noLoginRecord(findDevice(sim, sim.deviceAddress(1)), sim.deviceAddress(1));
    // Five wrong writes from one host, each with a fresh requester and its own challenge.
    for (int i = 0; i < 5; ++i) {
        NoLoginRequester stranger(sim, addressOf(sim.rangePrefix() + ".7.9"));
        QVERIFY(stranger.challenge(stay.Mac));
        QCOMPARE(stranger.write(stay, "wrong"), QList<int>{int(SDK_LOGIN_BAD_PASSWORD)});
        QCOMPARE(stranger.signed_(), QList<bool>{false});   // a wrong password gets no signature
    }
    // otherHost, a different address, still writes with the right password and gets a signed
    // answer.
    QVERIFY(otherHost.challenge(stay.Mac));
    QCOMPARE(otherHost.write(stay, "pw"), QList<int>{1});
    QCOMPARE(otherHost.signed_(), QList<bool>{true});
    Frame reply;
    QCOMPARE(s.request(proto::MSG_REBOOT, {}, &reply), ReadStatus::Ok);
    QCOMPARE(reply.header.messageId, uint16_t(proto::MSG_REBOOT_REPLY));
    // The reboot is accepted with 1, after which the device closes the session.
    QCOMPARE(result(reply), 1);
    QVERIFY(s.closedByPeer());
    Session during;
    QCOMPARE(during.connect(address), IoStatus::Refused);
    // While device 0 restarts, only device 1 answers a search.
    QCOMPARE(exchange(endpoint(sim.searchAddress(), sim.searchPort()), searchRequest(), 300).size(), 1);
    QVERIFY(waitUntilListening(address, 3000));
    Session after;
    QCOMPARE(after.connect(address), IoStatus::Ok);
    // After the restart the lock is gone: the right password works again from the locked address.
    QVERIFY(after.login("admin", "pw") > 0);
    QCOMPARE(exchange(endpoint(sim.searchAddress(), sim.searchPort()), searchRequest(), 300).size(), 2);
    QVERIFY(sim.stop());
}

void TestDeviceSim::factoryResetRestoresDefaults()
{
    DeviceSimProcess sim;
    QVERIFY2(sim.start({"--count", "1", "--reboot-ms", "200"}), qPrintable(sim.errorString()));
    const QString address = sim.deviceAddress(0);
    Session s;
    QCOMPARE(s.connect(address), IoStatus::Ok);
    QVERIFY(s.login("admin", "") > 0);
    QByteArray defaults;
    QCOMPARE(configGet(s, CMD_DNS, 8, &defaults), 8);
    // Writes known bytes to DNS so the return to defaults is visible.
    QCOMPARE(configSet(s, CMD_DNS, QByteArray::fromHex("0a0b0c0d01020304")), 1);
    // Ten bytes are refused as short; the eleven-byte record below is accepted.
    QCOMPARE(configSet(s, CMD_FACTORY_RESET, QByteArray(10, '\1')), int(SDK_ERR_GENERIC));   // short
    QByteArray reset(10, '\1');
    reset.append('\0');
    QCOMPARE(configSet(s, CMD_FACTORY_RESET, reset), 1);
    // The reset ends the session while the device restarts.
    QVERIFY(s.closedByPeer());
    QVERIFY(waitUntilListening(address, 3000));
    Session t;
    QCOMPARE(t.connect(address), IoStatus::Ok);
    QVERIFY(t.login("admin", "") > 0);
    QByteArray now;
    QCOMPARE(configGet(t, CMD_DNS, 8, &now), 8);
    QCOMPARE(now.toHex(), defaults.toHex());
    QVERIFY(sim.waitForLog("factory reset"));
    QVERIFY(sim.stop());
}

void TestDeviceSim::upgrade_data()
{
    QTest::addColumn<QString>("faults");
    QTest::addColumn<QString>("hardware");   // in InstallDesc, vendor "General"
    QTest::addColumn<int>("endResult");
    QTest::addColumn<int>("finalResult");   // UPGRADE_RESULT; 0: none
    QTest::addColumn<int>("finalStatus");   // last "Ret" on the status channel; 0 refused, 1 dropped
    // Ret 515 ends a burnt upgrade and 514 a failed one, and the status loop stops at either.
    QTest::newRow("accepted and burnt") << "{}"
                                        << "HI3511-IPC" << 1 << -1 << 515;
    // Hardware other than the device's gives an end error and no status channel.
    QTest::newRow("other hardware") << "{}"
                                    << "HI3520D-NVR" << -11807 << 0 << 0;
    QTest::newRow("chosen error code") << "{\"upgradeError\":-11810}"
                                       << "HI3511-IPC" << -11810 << 0 << 0;
    QTest::newRow("burning fails") << "{\"burnFail\":true}"
                                   << "HI3511-IPC" << 1 << -2 << 514;
    QTest::newRow("status channel refused") << "{\"statusRefused\":true}"
                                            << "HI3511-IPC" << 1 << -1 << 0;
    QTest::newRow("status channel dropped") << "{\"statusDropped\":true}"
                                            << "HI3511-IPC" << 1 << -1 << 1;
    // endResult 0 ends the test once the data frames are out.
    QTest::newRow("session dropped mid-upgrade") << "{\"dropMidUpgrade\":true}"
                                                 << "HI3511-IPC" << 0 << 0 << 0;
}

void TestDeviceSim::upgrade()
{
    QFETCH(QString, faults);
    QFETCH(QString, hardware);
    QFETCH(int, endResult);
    QFETCH(int, finalResult);
    QFETCH(int, finalStatus);
    // 150000 / 4 = 37500 noise bytes, which barely compress, so the file needs at least three
    // 16384-byte data frames.
    const QByteArray file = fixtures::logoProgram(hardware, "General", 0x34770000, 0x34780000, 150000 / 4);
    QVERIFY(!file.isEmpty());

    DeviceSimProcess sim;
    QVERIFY2(sim.start({"--count", "1", "--burn-ms", "400", "--set", "0:{\"faults\":" + faults + "}"}),
             qPrintable(sim.errorString()));
    const QString address = sim.deviceAddress(0);
    Session s;
    QCOMPARE(s.connect(address), IoStatus::Ok);
    QVERIFY(s.login("admin", "") > 0);
    Frame reply;
    QByteArray size;
    // UPGRADE_BEGIN carries the whole file size as a 64-bit integer.
    proto::ByteWriter(size).i64(file.size());
    QCOMPARE(s.request(proto::MSG_UPGRADE_BEGIN, size, &reply), ReadStatus::Ok);
    QCOMPARE(result(reply), 1);
    bool sent = true;
    // Data frames go out without waiting for replies, 16384 bytes each with sequence 0; the loop
    // stops at the first failed send, as when the device hangs up mid-upgrade.
    for (int at = 0; at < file.size() && sent; at += 16384)
        sent = s.sendRaw(proto::encodeFrame(proto::MSG_UPGRADE_DATA, s.sessionId(), 0, file.mid(at, 16384)));
    if (endResult == 0) {   // the device hangs up halfway
        QVERIFY(s.closedByPeer());
        QVERIFY(sim.waitForLog("dropped mid-upgrade"));
        QVERIFY(sim.stop());
        return;
    }
    QCOMPARE(s.request(proto::MSG_UPGRADE_END, {}, &reply), ReadStatus::Ok);
    QCOMPARE(reply.header.messageId, uint16_t(proto::MSG_UPGRADE_END_REPLY));
    QCOMPARE(result(reply), endResult);

    proto::IoStatus statusConnect = IoStatus::Error;
    // The status channel is a separate TCP connection to port 34560, opened after UPGRADE_END.
    proto::Socket status = proto::tcpConnect(endpoint(address, 34560), 1000, &statusConnect);
    if (finalResult == 0) {   // refused before burning: no status channel
        QCOMPARE(statusConnect, IoStatus::Refused);
        QVERIFY(sim.stop());
        return;
    }
    // Refused is expected only for the statusRefused row; otherwise the channel opens.
    QCOMPARE(statusConnect, finalStatus == 0 ? IoStatus::Refused : IoStatus::Ok);

    // The session reports progress, then one result.
    QList<int> progress;
    int final = 0;
    // Reads until a non-zero UPGRADE_RESULT; frames with other ids are skipped.
    while (final == 0) {
        Frame f;
        QCOMPARE(s.receive(&f, 3000), ReadStatus::Ok);
        if (f.header.messageId == proto::MSG_UPGRADE_PROGRESS)
            progress << result(f);
        else if (f.header.messageId == proto::MSG_UPGRADE_RESULT)
            final = result(f);
    }
    QCOMPARE(final, finalResult);
    // Progress starts at 0, never goes down and stays below 100.
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.first(), 0);
    QVERIFY(std::is_sorted(progress.begin(), progress.end()));
    QVERIFY(progress.last() < 100);

    // The status channel says the same in JSON.
    QList<int> rets;
    bool closed = false;
    // Stops when the channel closes or at Ret 514 or 515.
    while (status.valid() && !closed) {
        Frame f;
        const ReadStatus r = proto::readFrame(status, &f, proto::Deadline(3000));
        if (r == ReadStatus::Closed) {
            closed = true;
            break;
        }
        QCOMPARE(r, ReadStatus::Ok);
        QCOMPARE(f.header.messageId, uint16_t(proto::MSG_UPGRADE_STATUS));
        const QJsonObject o = QJsonDocument::fromJson(f.payload).object();
        QCOMPARE(o.value("Name").toString(), QString("OPSystemUpgrade"));
        QCOMPARE(o.value("Type").toString(), QString("UpgradeProcess"));
        // A missing Ret reads as -1.
        rets << o.value("Ret").toInt(-1);
        if (rets.last() == 514 || rets.last() == 515)
            break;
    }
    // A dropped channel sends one report and then closes.
    if (finalStatus == 1) {
        QCOMPARE(rets.size(), 1);
        QVERIFY(closed);
    } else if (finalStatus != 0) {
        QCOMPARE(rets.last(), finalStatus);
        // Every Ret before the last rises or stays; the last is the ending code.
        QVERIFY(std::is_sorted(rets.begin(), rets.end() - 1));
    }
    QVERIFY(sim.waitForLog(finalResult == -1 ? "upgrade burnt" : "burning failed"));
    QVERIFY(sim.stop());
}

void TestDeviceSim::badStreamsCloseTheConnection_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("reply");   // 0: the device closes the connection; kSilent: no
                                      // answer, still open; else this result
    auto header = [](uint8_t marker, uint16_t id, int32_t length) {
        QByteArray h = proto::encodeFrame(id, 0, 1);
        h[0] = char(marker);
        proto::putI32(reinterpret_cast<uint8_t *>(h.data()) + 16, length);
        return h;
    };
    QByteArray garbage = fixtures::noise(4096);
    // A zero first byte keeps the noise from starting with the 0xFF marker.
    garbage[0] = 0;
    QTest::newRow("wrong start marker") << header(0xFE, proto::MSG_KEEPALIVE, 0) << 0;
    QTest::newRow("negative length") << header(0xFF, proto::MSG_KEEPALIVE, -1) << 0;
    // One byte over the 1 MiB limit: 1048576 + 1.
    QTest::newRow("length above 1 MiB") << header(0xFF, proto::MSG_UPGRADE_DATA, 1048577) << 0;
    QTest::newRow("garbage") << garbage << 0;
    // Three bytes cannot fill the user name field.
    QTest::newRow("short LOGIN_CHALLENGE")
        << proto::encodeFrame(proto::MSG_LOGIN_CHALLENGE, 0, 1, "adm") << 0;
    QTest::newRow("short LOGIN") << proto::encodeFrame(proto::MSG_LOGIN, 0, 1, QByteArray(40, 'a')) << 0;
    // An unknown id is answered with not-supported and the connection stays open.
    QTest::newRow("unknown message") << proto::encodeFrame(4242, 0, 1) << int(SDK_ERR_NOT_SUPPORTED);
    QTest::newRow("reboot without log-in") << proto::encodeFrame(proto::MSG_REBOOT, 0, 1)
                                           << int(SDK_ERR_GENERIC);
    // Upgrade data with no upgrade under way gets no answer.
    QTest::newRow("upgrade data without log-in")
        << proto::encodeFrame(proto::MSG_UPGRADE_DATA, 0, 1, QByteArray(1000, 'd')) << kSilent;
}

void TestDeviceSim::badStreamsCloseTheConnection()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, reply);
    DeviceSimProcess sim;
    QVERIFY2(sim.start({"--count", "1"}), qPrintable(sim.errorString()));
    const QString address = sim.deviceAddress(0);
    Session bad;
    QCOMPARE(bad.connect(address), IoStatus::Ok);
    QVERIFY(bad.sendRaw(bytes));
    if (reply == 0) {
        QVERIFY(bad.closedByPeer());
    } else if (reply == kSilent) {
        Frame f;
        QCOMPARE(bad.receive(&f, 300), ReadStatus::Timeout);
    } else {
        Frame f;
        QCOMPARE(bad.receive(&f), ReadStatus::Ok);
        QCOMPARE(result(f), reply);
    }
    // A frame cut short and abandoned harms nobody either.
    Session cut;
    QCOMPARE(cut.connect(address), IoStatus::Ok);
    // Only the first 30 bytes of a 64-byte log-in go out before the connection closes; a fresh
    // session must still log in.
    QVERIFY(cut.sendRaw(proto::encodeFrame(proto::MSG_LOGIN, 0, 1, QByteArray(64, 'x')).left(30)));
    cut.close();
    Session good;
    QCOMPARE(good.connect(address), IoStatus::Ok);
    QVERIFY(good.login("admin", "") > 0);
    QVERIFY(sim.stop());
}

void TestDeviceSim::badDatagramsAreDropped()
{
    DeviceSimProcess sim;
    QVERIFY2(sim.start({"--count", "3"}), qPrintable(sim.errorString()));
    const proto::Endpoint to = endpoint(sim.searchAddress(), sim.searchPort());
    QByteArray wrongMarker = searchRequest();
    wrongMarker[0] = 0;
    QByteArray longer = searchRequest();   // header says 0 bytes, 10 follow
    longer.append(QByteArray(10, 'x'));
    // The header announces 100 bytes but only the first 50 of the frame are sent.
    QByteArray shorter = proto::encodeFrame(proto::MSG_SEARCH, 0, 1, QByteArray(100, 'x')).left(50);
    // Each datagram is malformed in one way: plain text, a bad marker, a length mismatch either
    // way, an oversized payload, a short name field, a negative record length, a record length
    // above the bytes sent, or an unknown id.
    const QList<QByteArray> bad = {
        QByteArray("hello"),
        wrongMarker,
        longer,
        shorter,
        proto::encodeFrame(proto::MSG_SEARCH, 0, 1, QByteArray(9000, 'x')),
        proto::encodeFrame(proto::MSG_NOLOGIN_CHALLENGE, 0, 1, "abc"),
        proto::encodeFrame(proto::MSG_NOLOGIN_WRITE, 0, 1, i32s({20, 254}) + QByteArray(64, 0) + i32s({-1})),
        proto::encodeFrame(proto::MSG_NOLOGIN_WRITE, 0, 1, i32s({20, 254}) + QByteArray(64, 0) + i32s({400}) + QByteArray(100, 0)),
        proto::encodeFrame(1234, 0, 1),
    };
    for (const QByteArray &datagram : bad)
        QCOMPARE(exchange(to, datagram, 100).size(), 0);
    // Afterwards all three devices still answer a proper search.
    QCOMPARE(exchange(to, searchRequest(), 500).size(), 3);
    // The five-byte "hello" datagram is logged by its size.
    QVERIFY(sim.waitForLog("dropped a malformed datagram of 5 bytes"));
    QVERIFY(sim.stop());
}

void TestDeviceSim::fullFleetSearchAndConcurrentLogIns()
{
    DeviceSimProcess sim;
    sim.setAdminPassword("pw");
    QVERIFY2(sim.start({"--count", "256"}), qPrintable(sim.errorString()));
    // 1500 ms to gather 256 answers.
    const QList<Frame> answers = exchange(endpoint(sim.searchAddress(), sim.searchPort()), searchRequest(), 1500);
    QSet<QByteArray> macs;
    for (const Frame &f : answers)
        macs << QByteArray(searchRecordOf(f).Mac);
    // Counting distinct MACs shows every one of the 256 devices answered.
    QCOMPARE(macs.size(), 256);

    // 16 threads log in to 16 devices each, all at once.
    std::atomic<int> loggedIn{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t) {
        // t is captured by value and the rest by reference; loggedIn is atomic because every
        // thread adds to it.
        threads.emplace_back([&, t] {
            // Each thread owns its sessions, which stay open until it ends, so its log-ins overlap
            // with other threads'.
            std::vector<Session> sessions(16);
            // t * 16 + i gives each thread its own 16 devices, e.g. thread 3 gets devices 48 to
            // 63.
            for (int i = 0; i < 16; ++i)
                if (sessions[size_t(i)].connect(sim.deviceAddress(t * 16 + i)) == IoStatus::Ok
                    && sessions[size_t(i)].login("admin", "pw") > 0)
                    ++loggedIn;
        });
    }
    // Joining every thread before reading the count makes each increment visible.
    for (auto &th : threads)
        th.join();
    QCOMPARE(loggedIn.load(), 256);
    QVERIFY(sim.stop());
}

QTEST_GUILESS_MAIN(TestDeviceSim)
#include "tst_devicesim.moc"
