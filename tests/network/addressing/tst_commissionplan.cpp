// Address plans for many devices without any network: the probe is a table of addresses that
// answer, the writes are recorded. The same plans against the simulator and the real probe:
// commission_netns.sh.
#include "devices/sdk/DeviceSdk.h"
#include "network/CommissionPlan.h"

#include <QtTest>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <mutex>
#include <set>

namespace {

// Address parser for the test data; a mistyped literal stops the run with qFatal rather than
// becoming 0.
Ipv4Word ip(const char *text)
{
    Ipv4Word word = 0;
    if (!parseIpv4(QString::fromLatin1(text), &word))
        qFatal("bad address %s", text);
    return word;
}

// Builds a device as a search would report it: the address both as a word and as HostIP bytes, the
// MAC both as text and in the net record, and the TCP port 34567.
FoundDevice device(const char *mac, const char *address)
{
    FoundDevice found;
    found.mac = QString::fromLatin1(mac);
    found.address = ip(address);
    ipv4ToBytes(found.address, found.net.HostIP);
    copyField(found.net.Mac, mac);
    found.tcpPort = 34567;
    return found;
}

// Answers at the given addresses; counts every probe.
struct FakeProbe {
    std::set<Ipv4Word> answering;
    bool fails = false;
    // lock and probed are shared pointers because probe() copies the whole struct into its lambda:
    // every copy appends to the one list the test reads afterwards, and the mutex serialises those
    // appends should probes run concurrently.
    std::shared_ptr<std::mutex> lock = std::make_shared<std::mutex>();
    std::shared_ptr<QList<Ipv4Word>> probed = std::make_shared<QList<Ipv4Word>>();
    AddressProbe probe() const
    {
        // The copy is taken when probe() is called, so answering and fails are fixed at that
        // moment; changing them later does not reach a probe already handed out.
        return [*this](Ipv4Word address) {
            std::lock_guard<std::mutex> hold(*lock);
            probed->append(address);
            if (fails)
                return PingOutcome::Failed;
            return answering.count(address) ? PingOutcome::Answered : PingOutcome::NoAnswer;
        };
    }
};

// Lists each planned row as the last two MAC characters and the planned address, in the plan's row
// order; row.device indexes listed().
QStringList plannedTexts(const CommissionPlan &plan)
{
    QStringList texts;
    for (const CommissionRow &row : plan.rows())
        texts << plan.listed()[row.device].mac.right(2) + QLatin1Char('=') + ipv4Text(row.planned);
    return texts;
}

// Four devices, with addresses not in MAC order: 04 holds .11 and 02 holds .12, which the plans
// from .10 must step over.
QList<FoundDevice> fleet()
{
    return {device("00:00:00:00:00:01", "10.0.0.5"), device("00:00:00:00:00:02", "10.0.0.12"),
            device("00:00:00:00:00:03", "10.0.0.30"), device("00:00:00:00:00:04", "10.0.0.11")};
}

}   // namespace

class TestCommissionPlan : public QObject {
    Q_OBJECT

private slots:
    void fromStartSkipsHeldAnsweringAndGateway();
    void fromStartRefusals();
    void editedAddressCheckedAsTyped();
    void applyOnlyWhenEveryRowIsFree();
    void verifyMarksDevicesNotBack();
    void fileRowsMatchedByMac();
    void planFileMustBeARegularFile();
};

void TestCommissionPlan::fromStartSkipsHeldAnsweringAndGateway()
{
    CommissionPlan plan(fleet());
    FakeProbe probe;
    probe.answering = {ip("10.0.0.13")};
    // From .10: .11 and .12 are listed devices, .13 answers, .14 is the gateway.
    QCOMPARE(plan.planFromStart({0, 1, 2}, ip("10.0.0.10"), ip("255.255.255.0"), ip("10.0.0.14"), probe.probe()),
             CommissionPlan::Status::Ready);
    // Trace: 01 takes .10; .11 and .12 are held (by 04, not planned, and by 02 itself), .13
    // answers and .14 is the gateway, so 02 gets .15 and 03 .16.
    QCOMPARE(plannedTexts(plan), QStringList({"01=10.0.0.10", "02=10.0.0.15", "03=10.0.0.16"}));
    // answering() keeps the addresses the probe found in use, here only .13.
    QCOMPARE(plan.answering(), QList<Ipv4Word>({ip("10.0.0.13")}));
    // Held addresses and the gateway are never probed.
    for (Ipv4Word address : *probe.probed)
        QVERIFY2(address != ip("10.0.0.11") && address != ip("10.0.0.12") && address != ip("10.0.0.14"),
                 qPrintable(ipv4Text(address)));
    QCOMPARE(plan.status(), CommissionPlan::Status::Ready);

    // A wider mask crosses the third octet; the broadcast address is never handed out.
    CommissionPlan wide(fleet());
    QCOMPARE(wide.planFromStart({0, 1}, ip("10.0.0.254"), ip("255.255.254.0"), ip("10.0.0.1"), FakeProbe().probe()),
             CommissionPlan::Status::Ready);
    QCOMPARE(plannedTexts(wide), QStringList({"01=10.0.0.254", "02=10.0.0.255"}));
    CommissionPlan full(fleet());
    QCOMPARE(full.planFromStart({0, 1}, ip("10.0.1.254"), ip("255.255.254.0"), ip("10.0.0.1"), FakeProbe().probe()),
             CommissionPlan::Status::Shortage);
}

void TestCommissionPlan::fromStartRefusals()
{
    // Each case runs against a fresh plan of all four devices, and every refusal must leave no
    // rows behind.
    const struct {
        const char *start, *mask, *gateway;
        bool probeFails;
        CommissionPlan::Status status;
    } cases[] = {
        {"10.0.0.0", "255.255.255.0", "10.0.0.1", false, CommissionPlan::Status::BadStart},     // network address
        {"10.0.0.5", "255.0.255.0", "10.0.0.1", false, CommissionPlan::Status::BadStart},       // not a mask
        {"10.0.0.5", "255.255.255.0", "10.0.1.1", false, CommissionPlan::Status::BadStart},     // gateway outside
        {"10.0.0.252", "255.255.255.0", "10.0.0.1", false, CommissionPlan::Status::Shortage},   // .252-.254 for four
        {"10.0.0.40", "255.255.255.0", "10.0.0.1", true, CommissionPlan::Status::ProbeFailed},
    };
    for (const auto &c : cases) {
        CommissionPlan plan(fleet());
        FakeProbe probe;
        probe.fails = c.probeFails;
        // probe.fails makes every probe return Failed, which is what turns the last case into
        // ProbeFailed.
        QCOMPARE(plan.planFromStart({0, 1, 2, 3}, ip(c.start), ip(c.mask), ip(c.gateway), probe.probe()), c.status);
        QVERIFY(plan.rows().isEmpty());
        // apply is refused even with a write function that reports success, as there are no rows
        // to write.
        QVERIFY(!plan.apply("", [](const NET_COMMON_CONFIG &) { return 1; }));
    }
}

void TestCommissionPlan::editedAddressCheckedAsTyped()
{
    CommissionPlan plan(fleet());
    FakeProbe probe;
    probe.answering = {ip("10.0.0.60")};
    // Plan rows are numbered among the planned devices only: plan row 1 here is fleet device 2,
    // MAC 03.
    QCOMPARE(plan.planFromStart({0, 2}, ip("10.0.0.40"), ip("255.255.255.0"), ip("10.0.0.1"), probe.probe()),
             CommissionPlan::Status::Ready);
    // Row 0 plans .40, row 1 .41. Either row may not take the other's address, an earlier
    // row's as well as a later one's.
    const struct {
        int row;
        const char *typed;
        const char *problem;
    } refused[] = {
        {0, "10.0.0.12", "10.0.0.12 is held by the device 00:00:00:00:00:02"},
        {0, "10.0.0.41", "10.0.0.41 is planned for another device too"},
        {1, "10.0.0.40", "10.0.0.40 is planned for another device too"},
        {0, "10.0.0.1", "10.0.0.1 is not a host address of the subnet, or is the gateway"},
        {0, "10.0.0.255", "10.0.0.255 is not a host address of the subnet, or is the gateway"},
        {0, "10.0.1.7", "10.0.1.7 is not a host address of the subnet, or is the gateway"},
        {0, "10.0.0.", "10.0.0. is not an IPv4 address"},
    };
    for (const auto &c : refused) {
        QString problem;
        QVERIFY2(!plan.setPlannedAddress(c.row, QString::fromLatin1(c.typed), &problem), c.typed);
        QCOMPARE(problem, QString::fromLatin1(c.problem));
        // After every refusal both rows keep the addresses planned above.
        QCOMPARE(plan.rows()[0].planned, ip("10.0.0.40"));   // left as they were
        QCOMPARE(plan.rows()[1].planned, ip("10.0.0.41"));
    }
    QCOMPARE(plan.status(), CommissionPlan::Status::Ready);

    // An address that passes waits for the probe; one that answers blocks the plan.
    QString problem;
    // The edit is accepted but marked Unprobed, and one unprobed row keeps the whole plan at
    // Conflicts until probeRows runs.
    QVERIFY(plan.setPlannedAddress(0, QStringLiteral("10.0.0.60"), &problem));
    QCOMPARE(plan.rows()[0].check, CommissionRow::Check::Unprobed);
    QCOMPARE(plan.status(), CommissionPlan::Status::Conflicts);
    // The probe finds .60 answering, so the plan stays at Conflicts and the row's text gives the
    // reason.
    QCOMPARE(plan.probeRows(probe.probe()), CommissionPlan::Status::Conflicts);
    QCOMPARE(CommissionPlan::checkText(plan.rows()[0]), QStringLiteral("10.0.0.60 answers on the network: in use"));
    QVERIFY(plan.setPlannedAddress(0, QStringLiteral("10.0.0.61"), &problem));
    QCOMPARE(plan.probeRows(probe.probe()), CommissionPlan::Status::Ready);
    // The device's own address: nothing to probe.
    QVERIFY(plan.setPlannedAddress(1, QStringLiteral("10.0.0.30"), &problem));
    QCOMPARE(plan.rows()[1].check, CommissionRow::Check::Unchanged);
    QCOMPARE(plan.status(), CommissionPlan::Status::Ready);
}

void TestCommissionPlan::applyOnlyWhenEveryRowIsFree()
{
    CommissionPlan plan(fleet());
    // Plan rows are fleet devices 1 and 3 (MACs 02 and 04) in a /16, planned .40 and .41 before
    // row 1 is edited to .99.
    QCOMPARE(plan.planFromStart({1, 3}, ip("10.0.0.40"), ip("255.255.0.0"), ip("10.0.0.1"), FakeProbe().probe()),
             CommissionPlan::Status::Ready);
    QString problem;
    QVERIFY(plan.setPlannedAddress(1, QStringLiteral("10.0.0.99"), &problem));   // not probed yet
    QList<QByteArray> written;
    // Records MAC, address, mask, password and WriteFlag of each record; the first call returns 1
    // and later ones SDK_SAVED_RESTART_NEEDED, which gives the two outcomes checked below.
    const auto write = [&](const NET_COMMON_CONFIG &record) -> int {
        written << QByteArray(record.Mac) + ' ' + ipv4Text(record.HostIP).toLatin1() + ' '
                       + ipv4Text(record.Submask).toLatin1() + ' ' + QByteArray(record.Password) + ' '
                       + QByteArray::number(record.WriteFlag);
        return written.size() == 1 ? 1 : SDK_SAVED_RESTART_NEEDED;
    };
    // Row 1 is still unprobed, so apply refuses before any write.
    QVERIFY(!plan.apply("pw", write));
    QVERIFY(written.isEmpty());
    QCOMPARE(plan.probeRows(FakeProbe().probe()), CommissionPlan::Status::Ready);
    // Records are written in row order, each with the password given to apply and WriteFlag 1.
    QVERIFY(plan.apply("pw", write));
    QCOMPARE(written, QList<QByteArray>({"00:00:00:00:00:02 10.0.0.40 255.255.0.0 pw 1",
                                         "00:00:00:00:00:04 10.0.0.99 255.255.0.0 pw 1"}));
    QCOMPARE(plan.rows()[0].outcome, CommissionRow::Outcome::Written);
    QCOMPARE(plan.rows()[1].outcome, CommissionRow::Outcome::RestartNeeded);
}

void TestCommissionPlan::verifyMarksDevicesNotBack()
{
    CommissionPlan plan(fleet());
    QCOMPARE(plan.planFromStart({0, 1, 2}, ip("10.0.0.40"), ip("255.255.255.0"), ip("10.0.0.1"), FakeProbe().probe()),
             CommissionPlan::Status::Ready);
    QVERIFY(plan.apply("", [](const NET_COMMON_CONFIG &) { return 1; }));
    // 01 is back at .40; 02 still answers at its old address; 03 is gone.
    QVERIFY(!plan.verify({device("00:00:00:00:00:01", "10.0.0.40"), device("00:00:00:00:00:02", "10.0.0.12")}));
    QCOMPARE(CommissionPlan::verifyText(plan.rows()[0]), QStringLiteral("answers"));
    QCOMPARE(CommissionPlan::verifyText(plan.rows()[1]), QStringLiteral("answers at 10.0.0.12"));
    QCOMPARE(CommissionPlan::verifyText(plan.rows()[2]), QStringLiteral("did not answer"));
    // All three at their planned addresses, listed in another order than the rows: matching is by
    // MAC, and verify returns true.
    QVERIFY(plan.verify({device("00:00:00:00:00:03", "10.0.0.42"), device("00:00:00:00:00:01", "10.0.0.40"),
                         device("00:00:00:00:00:02", "10.0.0.41")}));
}

void TestCommissionPlan::fileRowsMatchedByMac()
{
    const AddressPlanFile file = readAddressPlan(
        "MAC;IP;Mask;Gateway;TCP Port\n"
        "00-00-00-00-00-03;10.0.0.50;255.255.255.0;10.0.0.1;\n"
        "00:00:00:00:00:99;10.0.0.51;255.255.255.0;10.0.0.1;\n"
        "00:00:00:00:00:01;10.0.0.11;255.255.255.0;10.0.0.1;4000\n");
    QVERIFY(file.usable());
    CommissionPlan plan(fleet());
    FakeProbe probe;
    // The held row makes the whole plan Conflicts; the unmatched line becomes no row and goes to
    // notFound.
    QCOMPARE(plan.planFromFile(file, probe.probe()), CommissionPlan::Status::Conflicts);
    QCOMPARE(plannedTexts(plan), QStringList({"03=10.0.0.50", "01=10.0.0.11"}));
    QCOMPARE(plan.rows()[0].check, CommissionRow::Check::Free);
    QCOMPARE(plan.rows()[1].check, CommissionRow::Check::HeldByListed);
    // The file's TCP Port column sets that row's port in place of the found 34567.
    QCOMPARE(plan.rows()[1].tcpPort, 4000);
    QCOMPARE(plan.notFound().size(), 1);
    QCOMPARE(plan.notFound()[0].line, 3);
    // Only .50 is probed: the held address is refused without a probe.
    QCOMPARE(*probe.probed, QList<Ipv4Word>({ip("10.0.0.50")}));
}

// A FIFO (or a folder) named as the plan is refused at once, not waited on: nothing would ever
// write to it. The thread is released by a writer should the read block after all.
void TestCommissionPlan::planFileMustBeARegularFile()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("plan.csv");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Both the FIFO and the directory itself are named as the plan file; each must come back at
    // once with a single problem.
    for (const QString &path : {fifo, dir.path()}) {
        std::atomic<bool> done{false};
        AddressPlanFile file;
        std::thread reader([&] {
            file = readAddressPlanFile(path);
            done = true;
        });
        // Waits up to 3000 ms for the reader thread while processing events.
        const bool refusedAtOnce = QTest::qWaitFor([&] { return done.load(); }, 3000);
        if (!done) {
            // Opening the FIFO for writing releases a reader blocked on it, and closing it gives
            // that reader end of file, so join below cannot hang.
            const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
            ::close(writer);
        }
        reader.join();
        QVERIFY2(refusedAtOnce, qPrintable(path + " blocked the reader"));
        QVERIFY(!file.usable());
        QCOMPARE(file.problems.size(), 1);
        QVERIFY2(file.problems[0].text.contains("is not a regular file"), qPrintable(file.problems[0].text));
    }
}

// These tests use no widgets, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestCommissionPlan)
#include "tst_commissionplan.moc"
