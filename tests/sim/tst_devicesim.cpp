// devicesim as a process, spoken to over loopback sockets with the bare protocol codec.
#include "RawDeviceClient.h"
#include "devices/ConfigRecords.h"
#include "devices/DeviceSdk.h"
#include "devices/protocol/Bytes.h"
#include "devices/protocol/Proof.h"
#include "support/DeviceSimProcess.h"

#include <QSet>
#include <QtTest>

using namespace rawclient;
using proto::Frame;
using proto::IoStatus;
using proto::ReadStatus;

// Registering the enums lets loginCodes_data put IoStatus and ReadStatus into table columns and
// lets QFETCH read them back.
Q_DECLARE_METATYPE(proto::IoStatus)
Q_DECLARE_METATYPE(proto::ReadStatus)

namespace {

// The sequence number comes back in every reply; the search test sends 42 and checks for 42 in
// each answer.
QByteArray searchRequest(uint32_t sequence = 42)
{
    return proto::encodeFrame(proto::MSG_SEARCH, 0, sequence);
}

// The record starts zeroed and the copy is capped at the smaller of the two sizes. A short payload
// leaves the rest zero, and a long one is cut to the record.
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


} // namespace

class TestDeviceSim : public QObject {
    Q_OBJECT

private slots:
    void searchAnswersFromEveryDeviceAddress();
    void loginCodes_data();
    void loginCodes();
    void secondSessionOfAUserIsRefused();
};

// One search sent to a fleet of six must bring back six replies within 800 ms. The from list
// receives the senders in the same order as answers, and the loop below matches them by index.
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
        // 34567 is the port the devices take log-ins on.
        QCOMPARE(r.TCPPort, 34567);
        macs << QString::fromLatin1(r.Mac);
        emptySerials += r.SerialNo[0] == 0;
        emptyVersions += r.SoftwareVersion[0] == 0;
    }
    // The set drops duplicates, so six entries means each device reports a MAC of its own.
    QCOMPARE(macs.size(), 6);
    // The generated fleet mixes devices with and without a serial number and a version. At least
    // one of each kind must appear among the six.
    QVERIFY(emptySerials > 0 && emptySerials < 6);
    QVERIFY(emptyVersions > 0 && emptyVersions < 6);
    // Device index 5 is the sixth and last one, so its log line shows the search reached the end
    // of the fleet.
    QVERIFY(sim.waitForLog(sim.deviceAddress(5) + " SEARCH from"));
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
    QTest::newRow("right password") << 0 << "admin" << "" << IoStatus::Ok << ReadStatus::Ok << 1;
    QTest::newRow("wrong password") << 0 << "guest" << "gueST" << IoStatus::Ok << ReadStatus::Ok
                                    << int(SDK_LOGIN_BAD_PASSWORD);
    QTest::newRow("unknown user") << 0 << "nobody" << "" << IoStatus::Ok << ReadStatus::Ok
                                  << int(SDK_LOGIN_NO_USER);
    QTest::newRow("blacklisted") << 0 << "default" << "tluafed" << IoStatus::Ok << ReadStatus::Ok
                                 << int(SDK_LOGIN_BLACKLISTED);
    QTest::newRow("busy") << 1 << "admin" << "" << IoStatus::Ok << ReadStatus::Ok
                          << int(SDK_SYSTEM_BUSY);
    // A result of 0 is never checked: this row stops once the refused connect has been compared,
    // and the next two rows stop at the read status.
    QTest::newRow("nothing listens") << 2 << "admin" << "" << IoStatus::Refused << ReadStatus::Ok << 0;
    QTest::newRow("no answer") << 3 << "admin" << "" << IoStatus::Ok << ReadStatus::Timeout << 0;
    QTest::newRow("garbled") << 4 << "admin" << "" << IoStatus::Ok << ReadStatus::Malformed << 0;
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
    // Device 0 gets no fault, and devices 1 to 4 each get one. start() turns every --set value
    // into an @file argument before devicesim sees it.
    QVERIFY2(sim.start({"--count", "5", "--password", "", "--set", "1:{\"faults\":{\"busy\":true}}",
                        "--set", "2:{\"faults\":{\"notListening\":true}}",
                        "--set", "3:{\"faults\":{\"noAnswer\":true}}",
                        "--set", "4:{\"faults\":{\"garbled\":true}}"}),
             qPrintable(sim.errorString()));
    Session s;
    QCOMPARE(s.connect(sim.deviceAddress(device)), connect);
    // A refused connection never reaches the device, so there is no LOGIN line to wait for.
    if (connect != IoStatus::Ok) {
        QVERIFY(sim.stop());
        return;
    }
    ReadStatus status;
    QByteArray info;
    const int r = s.login(user, password, &status, &info);
    QCOMPARE(status, read);
    // A session code exists only when the reply was read whole. Rows that expect Timeout or
    // Malformed end after the status check.
    if (read == ReadStatus::Ok) {
        if (result == 1) {
            QVERIFY(r > 0);
            QCOMPARE(info.size(), int(sizeof(DEVICE_INFO_BLOCK)));
        } else {
            QCOMPARE(r, result);
            QCOMPARE(info.size(), 0);   // only a successful log-in carries the block
        }
    }
    QVERIFY(sim.waitForLog(sim.deviceAddress(device) + " LOGIN"));
    // An empty password is skipped in the second check because every text contains the empty
    // string.
    QVERIFY2(!sim.log().contains("password=") && (password.isEmpty() || !sim.log().contains(password)),
             "the log must never hold a password");
    QVERIFY(sim.stop());
}

// The device allows one session per user. The second connection is refused with SDK_LOGIN_ALREADY
// while the first is logged in, and it succeeds once the first connection has closed.
void TestDeviceSim::secondSessionOfAUserIsRefused()
{
    DeviceSimProcess sim;
    QVERIFY2(sim.start({"--count", "1", "--password", "s3cret"}), qPrintable(sim.errorString()));
    Session first, second;
    QCOMPARE(first.connect(sim.deviceAddress(0)), IoStatus::Ok);
    QCOMPARE(second.connect(sim.deviceAddress(0)), IoStatus::Ok);
    QVERIFY(first.login("admin", "s3cret") > 0);
    QCOMPARE(second.login("admin", "s3cret"), int(SDK_LOGIN_ALREADY));
    first.close();   // the user's session ends with its connection
    // Waiting for "ended" makes sure the device has dropped the first session before the second
    // log-in is tried.
    QVERIFY(sim.waitForLog("ended"));
    QVERIFY(second.login("admin", "s3cret") > 0);
    QVERIFY(!sim.log().contains("s3cret"));
    QVERIFY(sim.stop());
}

QTEST_GUILESS_MAIN(TestDeviceSim)
#include "tst_devicesim.moc"
