// Search marks on hand-made answers, and the known-devices file's addresses they compare with:
// files written before the address existed, and the address recorded at each log-in.
#include "devices/search/SearchMarks.h"
#include "devices/sdk/KnownDevices.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <vector>

namespace {

// One hand-written search answer as dotted text, turned into an SDK record by record().
struct Answer {
    const char *mac;
    const char *announced;
    const char *source;   // "" when the SDK did not say
};

// Writes four octets from dotted text. Text that does not split into exactly four parts, such as
// "", gives 0.0.0.0. Each part is cut to 8 bits.
void putAddress(uint8_t out[4], const char *text)
{
    const QStringList parts = QString::fromLatin1(text).split('.');
    for (int i = 0; i < 4; ++i)
        out[i] = parts.size() == 4 ? uint8_t(parts[i].toUInt()) : 0;
}

// The zeroed record plus strncpy of at most size − 1 bytes leaves the MAC always terminated.
SDK_CONFIG_NET_COMMON_V2 record(const Answer &a)
{
    SDK_CONFIG_NET_COMMON_V2 r{};
    std::strncpy(r.Mac, a.mac, sizeof r.Mac - 1);
    putAddress(r.HostIP, a.announced);
    putAddress(r.SourceIP, a.source);
    return r;
}

// A marker text instead of an empty array keeps failure messages readable when the file cannot be
// opened.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

}   // namespace

// The declaration lets QFETCH carry a vector of Answer through a data column.
Q_DECLARE_METATYPE(std::vector<Answer>)

class TestSearchMarks : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Path of the known-devices file in the temporary directory. KnownDevices is pointed at it
    // through the environment variable.
    QString pins;

private slots:
    // This runs once before every test. Slots run in declaration order, so marksOfASearch sees
    // these three lines unchanged, and logInsRecordTheAddress, which rewrites the file, comes
    // after it.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        pins = dir.filePath("known-devices");
        qputenv("QUILLMARK_KNOWNDEVICESFILE", QFile::encodeName(pins));
        // One device pinned with an address, one from a file written before addresses existed,
        // one whose address field is not an address.
        QFile file(pins);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("# pinned\n"
                   "00:12:34:56:00:01 SHA256:one 10.0.0.1\n"
                   "00:12:34:56:00:02 SHA256:two\n"
                   "00:12:34:56:00:03 SHA256:three 10.0.0.300\n");
    }

    void marksOfASearch_data()
    {
        QTest::addColumn<std::vector<Answer>>("answers");
        QTest::addColumn<QList<unsigned>>("expected");
        // Marks are bit flags. An answer's value is the OR of all marks that apply, 0 when none.
        const unsigned source = SEARCH_MARK_SOURCE, conflict = SEARCH_MARK_MAC_CONFLICT,
                       elsewhere = SEARCH_MARK_PINNED_ELSEWHERE;

        QTest::newRow("plain answers")
            << std::vector<Answer>{{"02:00:00:00:00:01", "10.0.0.7", "10.0.0.7"},
                                   {"02:00:00:00:00:02", "10.0.0.8", ""}}
            << QList<unsigned>{0, 0};
        // The source differs from the announced address, which is the only mark here.
        QTest::newRow("sent from another address than announced")
            << std::vector<Answer>{{"02:00:00:00:00:01", "10.0.0.7", "10.0.0.99"}}
            << QList<unsigned>{source};
        // MACs are compared ignoring case: AA and aa conflict with each other, bb with neither.
        QTest::newRow("one MAC twice, case aside: both marked, the other device not")
            << std::vector<Answer>{{"02:00:00:00:00:AA", "10.0.0.7", "10.0.0.7"},
                                   {"02:00:00:00:00:bb", "10.0.0.8", "10.0.0.8"},
                                   {"02:00:00:00:00:aa", "10.0.0.9", "10.0.0.9"}}
            << QList<unsigned>{conflict, 0, conflict};
        // The same MAC twice marks both answers. Only the second also came from an address other
        // than the one it announces.
        QTest::newRow("an impostor announcing the device's own address")
            << std::vector<Answer>{{"02:00:00:00:00:01", "10.0.0.7", "10.0.0.7"},
                                   {"02:00:00:00:00:01", "10.0.0.7", "10.0.0.66"}}
            << QList<unsigned>{conflict, conflict | source};
        QTest::newRow("pinned device where it was logged in to")
            << std::vector<Answer>{{"00:12:34:56:00:01", "10.0.0.1", "10.0.0.1"}}
            << QList<unsigned>{0};
        QTest::newRow("pinned device from elsewhere (the source counts, else the announced address)")
            << std::vector<Answer>{{"00:12:34:56:00:01", "10.0.0.1", "10.0.0.5"},
                                   {"00:12:34:56:00:01", "10.0.0.6", ""}}
            << QList<unsigned>{conflict | source | elsewhere, conflict | elsewhere};
        QTest::newRow("pinned without an address, or with a broken one: nothing to compare")
            << std::vector<Answer>{{"00:12:34:56:00:02", "10.0.0.2", "10.0.0.2"},
                                   {"00:12:34:56:00:03", "10.0.0.3", "10.0.0.3"}}
            << QList<unsigned>{0, 0};
    }
    void marksOfASearch()
    {
        QFETCH(std::vector<Answer>, answers);
        QFETCH(QList<unsigned>, expected);
        std::vector<SDK_CONFIG_NET_COMMON_V2> records;
        for (const Answer &a : answers)
            records.push_back(record(a));
        QList<unsigned> marks;
        // searchMarks returns one entry per record, in record order, so marks lines up with
        // expected.
        for (const SearchMarks &m : searchMarks(records))
            marks << m.marks;
        QCOMPARE(marks, expected);
        // The table marks a row as it arrives against the rows before it: the same conflicts.
        for (size_t i = 0; i < records.size(); ++i)
            for (size_t j = 0; j < records.size(); ++j)
                if (i != j)
                    QCOMPARE(macConflict(records[i], records[j]),
                             bool(expected[int(i)] & expected[int(j)] & SEARCH_MARK_MAC_CONFLICT)
                                 && QByteArray(records[i].Mac).toLower() == QByteArray(records[j].Mac).toLower());
    }

    void explanationNamesTheProblemAndTheAddresses()
    {
        SDK_CONFIG_NET_COMMON_V2 r = record({"00:12:34:56:00:01", "10.0.0.1", "10.0.0.5"});
        // The 22 bytes are the 17-character MAC, a tab, "<b>" and a terminator. The changed MAC
        // text matches no pinned line, so only the source mark remains.
        std::memcpy(r.Mac, "00:12:34:56:00:01\t<b>", 22);   // outside text stays one escaped line
        SearchMarks marks = answerMarks(r);
        QCOMPARE(marks.marks, unsigned(SEARCH_MARK_SOURCE));   // that MAC text is pinned nowhere
        r = record({"00:12:34:56:00:01", "10.0.0.1", "10.0.0.5"});
        marks = answerMarks(r);
        // A conflict comes only from comparing several answers, so it is added by hand to get all
        // three explanation lines.
        marks.marks |= SEARCH_MARK_MAC_CONFLICT;
        // Names are joined in flag order: conflict, mismatch, pinned elsewhere.
        QCOMPARE(searchMarkText(marks.marks), QStringLiteral("MAC conflict, Address mismatch, Not where pinned"));
        const QStringList lines = searchMarkExplanation(marks).split('\n');
        // One explanation line per mark, in the same order as the text.
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].contains("00:12:34:56:00:01"), qPrintable(lines[0]));
        QVERIFY2(lines[1].contains("came from 10.0.0.5 but announces the address 10.0.0.1"), qPrintable(lines[1]));
        QVERIFY2(lines[2].contains("last logged in to at 10.0.0.1; this answer came from 10.0.0.5"),
                 qPrintable(lines[2]));
        QCOMPARE(searchMarkText(0), QString());
    }

    // Log-ins record the address: added to an old line, changed when the device moved, never
    // changing the key; the other lines stay as they were.
    void logInsRecordTheAddress()
    {
        using KnownDevices::Verdict;
        // A known key on a line without an address adds the log-in address to it, and
        // pinnedAddress then reports it.
        QCOMPARE(KnownDevices::check("00:12:34:56:00:02", "SHA256:two", nullptr, "10.0.0.2"), Verdict::Known);
        QCOMPARE(KnownDevices::pinnedAddress("00:12:34:56:00:02"), QStringLiteral("10.0.0.2"));
        QCOMPARE(KnownDevices::check("00:12:34:56:00:01", "SHA256:one", nullptr, "10.0.0.11"), Verdict::Known);
        // A changed key moves nothing.
        QCOMPARE(KnownDevices::check("00:12:34:56:00:03", "SHA256:rogue", nullptr, "10.0.0.99"), Verdict::Changed);
        // A first contact pins the MAC, key and address as a new line.
        QCOMPARE(KnownDevices::check("02:00:00:00:00:09", "SHA256:new", nullptr, "10.0.0.9"), Verdict::FirstSeen);
        // Line three is expected with its key kept and without the unreadable address.
        const QByteArray content = readAll(pins);
        for (const char *line : {"00:12:34:56:00:01 SHA256:one 10.0.0.11\n", "00:12:34:56:00:02 SHA256:two 10.0.0.2\n",
                                 "00:12:34:56:00:03 SHA256:three\n", "02:00:00:00:00:09 SHA256:new 10.0.0.9\n"})
            QVERIFY2(content.contains(line), content.constData());
        // A first contact without an address still pins, with no address field.
        QCOMPARE(KnownDevices::check("02:00:00:00:00:0a", "SHA256:ten"), Verdict::FirstSeen);
        // The two-argument check pins with no address field at all.
        QVERIFY2(readAll(pins).contains("02:00:00:00:00:0a SHA256:ten\n"), readAll(pins).constData());
        QString error;
        // trust replaces the pinned key and stores the address given with it.
        QVERIFY(KnownDevices::trust("00:12:34:56:00:03", "SHA256:accepted", &error, "10.0.0.33"));
        QCOMPARE(KnownDevices::pinnedAddress("00:12:34:56:00:03"), QStringLiteral("10.0.0.33"));
    }
};

QTEST_GUILESS_MAIN(TestSearchMarks)
#include "tst_searchmarks.moc"
