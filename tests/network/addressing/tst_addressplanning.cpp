// Address planning without any network: the batch plan, the SameToPC candidates and gateway,
// the choice of the PC's interface and the forms' reading of dotted addresses.
#include "network/BatchAddressing.h"
#include "network/addressing/AddressProposal.h"
#include "network/addressing/BatchAddressPlan.h"
#include "support/FakeDeviceTable.h"

#include <QtTest>

Q_DECLARE_METATYPE(std::vector<BatchRow>)

namespace {

// Turns a dotted literal from the test data into an address word; a typo stops the whole run
// through qFatal instead of quietly becoming 0 and skewing an expectation.
Ipv4Word ip(const char *text)
{
    Ipv4Word word = 0;
    if (!parseIpv4(QString::fromLatin1(text), &word))
        qFatal("bad address %s", text);
    return word;
}

BatchRow checkedRow() { return {true, true, ip("10.0.0.99")}; }
// An unchecked row with a record at the given address: the plan must pass over that address rather
// than hand it out.
BatchRow uncheckedAt(const char *address) { return {false, true, ip(address)}; }

// Flattens the assignments into "row=address" texts so a failing QCOMPARE prints both lists
// readably; row is the index into the input rows, so a skipped row leaves a gap such as "0=...,
// 2=...".
QStringList assignedTexts(const BatchPlan &plan)
{
    QStringList texts;
    for (const BatchAssignment &a : plan.assignments)
        texts << QStringLiteral("%1=%2").arg(a.row).arg(ipv4Text(a.address));
    return texts;
}

}   // namespace

class TestAddressPlanning : public QObject {
    Q_OBJECT

private slots:
    void batchPlan_data();
    void batchPlan();
    void proposalCandidatesStayInTheSegment();
    void proposalGatewayIsTheFirstHost_data();
    void proposalGatewayIsTheFirstHost();
    void proposalOutcomes();
    void pcInterfaceChoice();
    void dottedQuadReading();
    void givenAddressReading_data();
    void givenAddressReading();
};

void TestAddressPlanning::batchPlan_data()
{
    // Each case gives the rows, the first address to hand out, the expected status (as int, so the
    // column needs no metatype for the enum) and the expected assignments in row order.
    QTest::addColumn<std::vector<BatchRow>>("rows");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("assigned");

    // One checked row copied into most cases; unchecked and record-less rows are spelled out only
    // where they matter.
    const BatchRow c = checkedRow();
    QTest::newRow("consecutive in row order")
        << std::vector<BatchRow>{c, c, c} << "192.168.1.10" << int(BatchPlan::Ready)
        << QStringList{"0=192.168.1.10", "1=192.168.1.11", "2=192.168.1.12"};
    // The held .10 sits in the last row, after the two checked ones, yet they still start at .11:
    // the held addresses are known before the first one is handed out.
    QTest::newRow("unchecked device at the start address anywhere in the table")
        << std::vector<BatchRow>{c, c, uncheckedAt("192.168.1.10")} << "192.168.1.10"
        << int(BatchPlan::Ready) << QStringList{"0=192.168.1.11", "1=192.168.1.12"};
    // Every address held by an unchecked device is passed over, whatever the rows' order.
    QTest::newRow("held addresses in reverse order")
        << std::vector<BatchRow>{c, uncheckedAt("192.168.1.11"), uncheckedAt("192.168.1.10"), c}
        << "192.168.1.10" << int(BatchPlan::Ready) << QStringList{"0=192.168.1.12", "3=192.168.1.13"};
    // Row 1 is checked but has no record: it gets no address and uses none up, so row 2 takes .11
    // straight after row 0.
    QTest::newRow("rows without a device record are passed over")
        << std::vector<BatchRow>{c, {true, false, 0}, c} << "192.168.1.10" << int(BatchPlan::Ready)
        << QStringList{"0=192.168.1.10", "2=192.168.1.11"};
    // Two rows, but only one is checked: TooFewDevices, and no partial list.
    QTest::newRow("one checked device is too few")
        << std::vector<BatchRow>{c, uncheckedAt("192.168.1.3")} << "192.168.1.10"
        << int(BatchPlan::TooFewDevices) << QStringList{};
    // Five devices from .250 fill .250 to .254 exactly, so .254 is still an address that can be
    // handed out.
    QTest::newRow("the last addresses up to .254 are handed out")
        << std::vector<BatchRow>{c, c, c, c, c} << "192.168.1.250" << int(BatchPlan::Ready)
        << QStringList{"0=192.168.1.250", "1=192.168.1.251", "2=192.168.1.252", "3=192.168.1.253",
                       "4=192.168.1.254"};
    // Six devices would need .250 to .255; the sixth has no address, and the whole plan is refused
    // rather than cut to five.
    QTest::newRow("one device too many for .250 to .254 is refused whole")
        << std::vector<BatchRow>(6, c) << "192.168.1.250" << int(BatchPlan::Shortage)
        << QStringList{};
    // From .253 with .253 held, only .254 is left for two devices.
    QTest::newRow("a held address near the end makes the shortage")
        << std::vector<BatchRow>{c, c, uncheckedAt("192.168.1.253")} << "192.168.1.253"
        << int(BatchPlan::Shortage) << QStringList{};
    // .254 is the last address; held by an unchecked device it must be passed over like any
    // other, not handed out a second time.
    QTest::newRow("a held .254 is not handed out: shortage")
        << std::vector<BatchRow>{c, c, c, uncheckedAt("192.168.1.254")} << "192.168.1.252"
        << int(BatchPlan::Shortage) << QStringList{};
    // Row 0 takes .253; .254 is held, so row 2 has nothing left.
    QTest::newRow("a held .254 right after the start address: shortage")
        << std::vector<BatchRow>{c, uncheckedAt("192.168.1.254"), c} << "192.168.1.253"
        << int(BatchPlan::Shortage) << QStringList{};
    // Two devices from .252 end at .253 and never reach the held .254, so the plan is Ready.
    QTest::newRow("a held .254 left alone when the batch ends before it")
        << std::vector<BatchRow>{c, c, uncheckedAt("192.168.1.254")} << "192.168.1.252"
        << int(BatchPlan::Ready) << QStringList{"0=192.168.1.252", "1=192.168.1.253"};
    // Only rows that hold a device count towards the two a batch needs.
    QTest::newRow("a checked row without a record is no second device")
        << std::vector<BatchRow>{c, {true, false, 0}} << "192.168.1.10"
        << int(BatchPlan::TooFewDevices) << QStringList{};
    // Three checked rows, none with a record: zero devices count, not three.
    QTest::newRow("checked rows without a record make no batch on their own")
        << std::vector<BatchRow>{{true, false, 0}, {true, false, 0}, {true, false, 0}}
        << "192.168.1.10" << int(BatchPlan::TooFewDevices) << QStringList{};
    // Ten devices but only .250 to .254 to hand out: five short, so Shortage with nothing
    // assigned.
    QTest::newRow("ten devices from .250")
        << std::vector<BatchRow>(10, c) << "192.168.1.250" << int(BatchPlan::Shortage)
        << QStringList{};
}

// Runs each case twice, once on the plain rows and once through a FakeDeviceTable built from them;
// both paths must agree on the status and on every assignment.
void TestAddressPlanning::batchPlan()
{
    QFETCH(std::vector<BatchRow>, rows);
    QFETCH(QString, start);
    QFETCH(int, status);
    QFETCH(QStringList, assigned);
    // ip() takes a C string, hence the Latin-1 conversion of the fetched QString.
    const BatchPlan plan = planBatchAddresses(rows, ip(start.toLatin1().constData()));
    QCOMPARE(int(plan.status), status);
    QCOMPARE(assignedTexts(plan), assigned);

    // The same plan from a device table holding these rows.
    FakeDeviceTable table;
    for (const BatchRow &row : rows) {
        // A record-less row is added as such, keeping only its check state, so the table has the
        // same rows in the same order as the vector.
        if (!row.hasRecord) {
            table.addRowWithoutRecord(row.checked);
            continue;
        }
        // Value-initialised, so only the host address bytes carry data; the rest of the record
        // stays zero.
        DEV_INFO record{};
        ipv4ToBytes(row.address, record.NetCommon.HostIP);
        table.addRow(record, row.checked);
    }
    const BatchPlan fromTable = planBatchForRows(table, ip(start.toLatin1().constData()));
    QCOMPARE(int(fromTable.status), status);
    QCOMPARE(assignedTexts(fromTable), assigned);
}

void TestAddressPlanning::proposalCandidatesStayInTheSegment()
{
    // /24: up from the PC, past .254 on at .2, never .255, .0, .1 on the wrap, or the PC.
    std::vector<Ipv4Word> c = proposalCandidates(ip("192.168.1.20"), ip("255.255.255.0"));
    // 252 is the /24's 254 hosts (.1 to .254) less .1 and the PC's .20; .21 to .254 fill indices 0
    // to 233, and .2 to .19 follow after the wrap.
    QCOMPARE(c.size(), size_t(252));
    QCOMPARE(ipv4Text(c.front()), QString("192.168.1.21"));
    QCOMPARE(ipv4Text(c[233]), QString("192.168.1.254"));
    QCOMPARE(ipv4Text(c[234]), QString("192.168.1.2"));
    QCOMPARE(ipv4Text(c.back()), QString("192.168.1.19"));

    // /25, upper half: only .129 to .254, the PC's own subnet.
    c = proposalCandidates(ip("10.1.2.200"), ip("255.255.255.128"));
    QCOMPARE(ipv4Text(c.front()), QString("10.1.2.201"));
    QCOMPARE(ipv4Text(c[53]), QString("10.1.2.254"));
    QCOMPARE(ipv4Text(c[54]), QString("10.1.2.129"));
    // The upper /25 holds .129 to .254, 126 hosts; less the PC's .200 that leaves 125, with .201
    // to .254 at indices 0 to 53 and .129 at 54.
    QCOMPARE(c.size(), size_t(125));

    // /16: .255 of the third octet is an ordinary host there.
    c = proposalCandidates(ip("172.16.5.250"), ip("255.255.0.0"));
    // Counting up from .250: indices 0 to 3 are .251 to .254, and index 4 is .255, a host because
    // the mask ends in two zero octets.
    QCOMPARE(ipv4Text(c[4]), QString("172.16.5.255"));
}

void TestAddressPlanning::proposalGatewayIsTheFirstHost_data()
{
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("gateway");
    QTest::newRow("/24") << "192.168.1.23"
                         << "255.255.255.0"
                         << "192.168.1.1";
    QTest::newRow("/16") << "172.16.5.9"
                         << "255.255.0.0"
                         << "172.16.5.1";
    QTest::newRow("/25 lower") << "10.1.2.20"
                               << "255.255.255.128"
                               << "10.1.2.1";
    QTest::newRow("/25 upper") << "10.1.2.201"
                               << "255.255.255.128"
                               << "10.1.2.129";
    QTest::newRow("/30") << "10.1.2.6"
                         << "255.255.255.252"
                         << "10.1.2.5";
}

void TestAddressPlanning::proposalGatewayIsTheFirstHost()
{
    QFETCH(QString, candidate);
    QFETCH(QString, mask);
    QFETCH(QString, gateway);
    QCOMPARE(ipv4Text(proposalGateway(ip(candidate.toLatin1().constData()),
                                      ip(mask.toLatin1().constData()))),
             gateway);
}

// A probe here maps an address text to a ping outcome; the proposal takes the first candidate
// whose probe gives NoAnswer.
void TestAddressPlanning::proposalOutcomes()
{
    const PcInterface pc{"eth0", "02:00:00:00:00:01", "192.168.1.20", "255.255.255.0"};
    QStringList probed;
    // Returns a fake probe that records each address it is asked about in probed and answers only
    // for the listed ones; answer is copied into the probe, so it lives as long as the probe does.
    auto answering = [&](const QStringList &answer) {
        return [&probed, answer](const QString &address) {
            probed << address;
            return answer.contains(address) ? PingOutcome::Answered : PingOutcome::NoAnswer;
        };
    };

    AddressProposal p = proposeAddress(pc, answering({"192.168.1.21", "192.168.1.22"}));
    QCOMPARE(int(p.status), int(AddressProposal::Proposed));
    QCOMPARE(p.address, QString("192.168.1.23"));
    QCOMPARE(p.netmask, QString("255.255.255.0"));
    QCOMPARE(p.gateway, QString("192.168.1.1"));
    // .21 and .22 answer, .23 is the first silent candidate, and no address after it is probed.
    QCOMPARE(probed, (QStringList{"192.168.1.21", "192.168.1.22", "192.168.1.23"}));

    // Everything answers: the search ends after one round instead of cycling.
    probed.clear();
    p = proposeAddress(pc, [&](const QString &address) {
        probed << address;
        return PingOutcome::Answered;
    });
    QCOMPARE(int(p.status), int(AddressProposal::NoFreeAddress));
    // 252 probes, the full candidate list for .20 in a /24 (see
    // proposalCandidatesStayInTheSegment).
    QCOMPARE(probed.size(), 252);
    // removeDuplicates returns how many entries it dropped; 0 shows no address was probed twice.
    QCOMPARE(probed.removeDuplicates(), qsizetype(0));

    // A probe that cannot run proves nothing: no proposal.
    p = proposeAddress(pc, [](const QString &) { return PingOutcome::Failed; });
    QCOMPARE(int(p.status), int(AddressProposal::ProbeFailed));
    QVERIFY(p.address.isEmpty());

    probed.clear();
    // Without an interface there is nothing to search from: NoInterface before any probe.
    p = proposeAddress(std::nullopt, answering({}));
    QCOMPARE(int(p.status), int(AddressProposal::NoInterface));
    QVERIFY(probed.isEmpty());
}

void TestAddressPlanning::pcInterfaceChoice()
{
    using E = InterfaceDescription::Ipv4Entry;
    const InterfaceDescription loopback{"lo", "00:00:00:00:00:00", true, true, {E{"127.0.0.1", "255.0.0.0"}}};
    const InterfaceDescription down{"eth0", "02:00:00:00:00:01", false, false, {E{"10.0.0.5", "255.0.0.0"}}};
    const InterfaceDescription noIpv4{"eth1", "02:00:00:00:00:02", true, false, {}};
    const InterfaceDescription good{"eth2", "02:00:00:00:00:03", true, false, {E{"192.168.1.20", "255.255.255.0"}, E{"192.168.7.1", "255.255.255.0"}}};
    const InterfaceDescription later{"eth3", "02:00:00:00:00:04", true, false, {E{"172.16.0.2", "255.255.0.0"}}};

    // The pick is eth2, the first entry past lo, down and noIpv4; of its two IPv4 entries the
    // first is used, and eth3, though it has an IPv4 entry too, comes later in the list.
    std::optional<PcInterface> pc = choosePcInterface({loopback, down, noIpv4, good, later});
    QVERIFY(pc.has_value());
    QCOMPARE(pc->name, QString("eth2"));
    QCOMPARE(pc->hardwareAddress, QString("02:00:00:00:00:03"));
    QCOMPARE(pc->address, QString("192.168.1.20"));
    QCOMPARE(pc->netmask, QString("255.255.255.0"));
    // With only the three refused entries, no interface is chosen at all.
    QVERIFY(!choosePcInterface({loopback, down, noIpv4}).has_value());
}

void TestAddressPlanning::dottedQuadReading()
{
    // The same four integers serve consecutive fields: missing parts keep the earlier values.
    int parts[4] = {0, 0, 0, 0};
    uint8_t bytes[4];
    // Trace: the four parts become 192, 168, 1 and 300; as a byte 300 comes out as 44 (300 - 256).
    scanDottedQuad("192.168.1.300", parts);
    dottedQuadToBytes(parts, bytes);
    QCOMPARE(ipv4Text(bytes), QString("192.168.1.44"));
    // Only two parts are read, so the third and fourth keep 1 and 300 from the line above.
    scanDottedQuad("10.20", parts);
    dottedQuadToBytes(parts, bytes);
    QCOMPARE(ipv4Text(bytes), QString("10.20.1.44"));
    // Nothing readable: every part stays as it was.
    scanDottedQuad("abc", parts);
    // Reading stops at "x", so the 7 never reaches the fourth part, which keeps 300; the expected
    // 255.255 shows the oversized first field and the -1 both end up as 255.
    scanDottedQuad("99999999999.-1.x.7", parts);
    dottedQuadToBytes(parts, bytes);
    QCOMPARE(ipv4Text(bytes), QString("255.255.1.44"));

    // parseIpv4 is the strict counterpart: it accepts blanks around the address but refuses three
    // parts, a part over 255 and a negative part, all of which the scan above takes.
    Ipv4Word word = 0;
    QVERIFY(parseIpv4(" 10.0.0.1 ", &word));
    QVERIFY(!parseIpv4("10.0.0", &word));
    QVERIFY(!parseIpv4("10.0.0.256", &word));
    QVERIFY(!parseIpv4("10.0.0.-1", &word));
}

// What a person gives a command: one strict reading for addresses, ports and both together.
void TestAddressPlanning::givenAddressReading_data()
{
    // The endpoint column's default port is the 34567 passed to readIpv4Endpoint below, which is
    // why address-only texts read back with :34567.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("address");    // readIpv4Address accepts it
    QTest::addColumn<bool>("endpoint");   // readIpv4Endpoint accepts it
    QTest::addColumn<QString>("read");    // what the endpoint reading gives, "a.b.c.d:port"
    QTest::newRow("address") << "192.168.1.10" << true << true << "192.168.1.10:34567";
    QTest::newRow("all zero") << "0.0.0.0" << true << true << "0.0.0.0:34567";
    QTest::newRow("broadcast") << "255.255.255.255" << true << true << "255.255.255.255:34567";
    // A port makes the text an endpoint only: the address reading refuses it.
    QTest::newRow("with port") << "127.0.0.1:9" << false << true << "127.0.0.1:9";
    QTest::newRow("highest port") << "127.0.0.1:65535" << false << true << "127.0.0.1:65535";
    QTest::newRow("three parts") << "1.2.3" << false << false << "";
    QTest::newRow("five parts") << "1.2.3.4.5" << false << false << "";
    QTest::newRow("over 255") << "999.1.1.1" << false << false << "";
    QTest::newRow("empty") << "" << false << false << "";
    QTest::newRow("IPv6") << "::1" << false << false << "";
    QTest::newRow("host name") << "localhost" << false << false << "";
    // Unlike parseIpv4, both readings refuse surrounding blanks.
    QTest::newRow("leading blank") << " 1.2.3.4" << false << false << "";
    QTest::newRow("trailing blank") << "1.2.3.4 " << false << false << "";
    QTest::newRow("leading zero") << "01.2.3.4" << false << false << "";
    QTest::newRow("empty part") << "1..3.4" << false << false << "";
    QTest::newRow("sign") << "1.2.3.+4" << false << false << "";
    QTest::newRow("hex part") << "0x7f.0.0.1" << false << false << "";
    // Ports run from 1 to 65535 here; 0 is refused like 65536.
    QTest::newRow("port 0") << "127.0.0.1:0" << false << false << "";
    QTest::newRow("port too high") << "127.0.0.1:65536" << false << false << "";
    QTest::newRow("port empty") << "127.0.0.1:" << false << false << "";
    QTest::newRow("port negative") << "127.0.0.1:-5" << false << false << "";
    QTest::newRow("two colons") << "127.0.0.1:9:9" << false << false << "";
}

void TestAddressPlanning::givenAddressReading()
{
    QFETCH(QString, text);
    QFETCH(bool, address);
    QFETCH(bool, endpoint);
    QFETCH(QString, read);
    Ipv4Word word = 0;
    QString problem;
    // problem must be empty exactly when the address is accepted, and on refusal it quotes the
    // label and the text as given.
    QCOMPARE(readIpv4Address("ADDR", text, &word, &problem), address);
    QCOMPARE(problem.isEmpty(), address);
    if (!address)
        QCOMPARE(problem, "ADDR '" + text + "' is not an IPv4 address (four numbers 0-255, like 192.168.1.10)");
    uint16_t port = 0;
    // Cleared so the endpoint check below sees only what readIpv4Endpoint wrote.
    problem.clear();
    QCOMPARE(readIpv4Endpoint("--target", text, 34567, &word, &port, &problem), endpoint);
    if (endpoint)
        QCOMPARE(QStringLiteral("%1:%2").arg(ipv4Text(word)).arg(port), read);
    else
        QVERIFY2(problem.startsWith("--target '" + text + "' is not ADDRESS[:PORT]"), qPrintable(problem));
}

// These tests use no widgets, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestAddressPlanning)
#include "tst_addressplanning.moc"
