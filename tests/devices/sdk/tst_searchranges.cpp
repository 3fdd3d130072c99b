// Reading search ranges: the addresses each list gives, and the lists refused with their reason.
#include "base/Ipv4Address.h"
#include "devices/sdk/SearchRanges.h"

#include <QtTest>

namespace {

// "first..last (count)" for each run of consecutive addresses: short enough to compare a /24.
QString runs(const std::vector<uint32_t> &addresses)
{
    // Builds one text entry per run, so a whole /24 reads as a single "first..last" entry instead
    // of 254 addresses.
    QStringList out;
    size_t i = 0;
    while (i < addresses.size()) {
        size_t j = i;
        // Only an ascending neighbour joins a run. A repeated address or a step down starts a new
        // entry, so duplicates or a changed order from the parser show up in the compared text.
        while (j + 1 < addresses.size() && addresses[j + 1] == addresses[j] + 1)
            ++j;
        out << (i == j ? ipv4Text(addresses[i])
                       : QStringLiteral("%1..%2").arg(ipv4Text(addresses[i]), ipv4Text(addresses[j])));
        // Continuing after the run's last address writes each address exactly once.
        i = j + 1;
    }
    // An empty vector gives an empty string, which is what the empty and blank specs expect.
    return out.join(QLatin1Char(' '));
}

}   // namespace

// Data-driven checks of parseSearchRanges on written specs, and of searchRangeRateSetting on
// environment values.
class TestSearchRanges : public QObject {
    Q_OBJECT
private slots:
    void readsRanges_data()
    {
        QTest::addColumn<QString>("spec");
        // The expected text is either compared whole with runs() of the result, or, after the
        // "refused: " prefix, searched for inside the problem text.
        QTest::addColumn<QString>("addresses");   // runs, or "refused: <part of the reason>"

        QTest::newRow("empty: no range") << ""
                                         << "";
        QTest::newRow("blank: no range") << "  "
                                         << "";
        QTest::newRow("one address") << "10.1.2.7"
                                     << "10.1.2.7";
        QTest::newRow("first-last") << "10.1.2.1-10.1.2.254"
                                    << "10.1.2.1..10.1.2.254";
        QTest::newRow("first-last over a segment border") << "10.1.2.250 - 10.1.3.2"
                                                          << "10.1.2.250..10.1.3.2";
        QTest::newRow("short last") << "10.1.2.1-9"
                                    << "10.1.2.1..10.1.2.9";
        QTest::newRow("/24 without network and broadcast") << "10.1.3.0/24"
                                                           << "10.1.3.1..10.1.3.254";
        // Host bits are masked off, so .77/24 yields the same hosts as .0/24.
        QTest::newRow("host bits of a network ignored") << "10.1.3.77/24"
                                                        << "10.1.3.1..10.1.3.254";
        QTest::newRow("/30: two hosts") << "10.1.3.4/30"
                                        << "10.1.3.5..10.1.3.6";
        QTest::newRow("/31: both") << "10.1.3.4/31"
                                   << "10.1.3.4..10.1.3.5";
        QTest::newRow("/32: the one") << "10.1.3.4/32"
                                      << "10.1.3.4";
        QTest::newRow("list in order given, each address once")
            << "10.1.5.1, 10.1.3.0/30,10.1.3.2,10.1.3.1-3"
            << "10.1.5.1 10.1.3.1..10.1.3.3";
        QTest::newRow("exactly the limit") << "10.1.0.0-10.1.15.255"
                                           << "10.1.0.0..10.1.15.255";
        QTest::newRow("loopback") << "127.0.0.1-127.0.0.3"
                                  << "127.0.0.1..127.0.0.3";

        QTest::newRow("one over the limit") << "10.1.0.0-10.1.16.0"
                                            << "refused: more than 4096";
        // The /20 gives 4096 − 2 = 4094 hosts and the /24 gives 254, 4348 in all. The limit
        // applies to the whole list, not to each entry.
        QTest::newRow("over the limit in all") << "10.1.0.0/20,10.2.0.0/24"
                                               << "refused: more than 4096";
        // A /8 holds 2^24 − 2 hosts, far beyond the limit.
        QTest::newRow("a /8, counted without overflow") << "10.0.0.0/8"
                                                        << "refused: more than 4096";
        QTest::newRow("the whole space") << "1.0.0.0-223.255.255.255"
                                         << "refused: more than 4096";
        QTest::newRow("backwards") << "10.1.2.9-10.1.2.1"
                                   << "refused: comes before";
        QTest::newRow("short last backwards") << "10.1.2.9-1"
                                              << "refused: comes before";
        QTest::newRow("empty entry") << "10.1.2.1,,10.1.2.2"
                                     << "refused: empty entry";
        // A trailing comma leaves an empty last entry, refused like an empty entry between commas.
        QTest::newRow("trailing comma") << "10.1.2.1,"
                                        << "refused: empty entry";
        // The refusal quotes the offending entry text.
        QTest::newRow("not an address") << "camera.local"
                                        << "refused: 'camera.local' is not";
        QTest::newRow("leading zero") << "10.1.2.010"
                                      << "refused: is not an address";
        QTest::newRow("octet too big") << "10.1.2.256"
                                       << "refused: is not an address";
        QTest::newRow("short last too big") << "10.1.2.1-256"
                                            << "refused: is not an address";
        // An entry may be a range or a network, not both.
        QTest::newRow("both dash and slash") << "10.1.2.1-10.1.2.9/24"
                                             << "refused: is not an address";
        QTest::newRow("bits missing") << "10.1.2.0/"
                                      << "refused: 8 to 32 bits";
        QTest::newRow("bits too many") << "10.1.2.0/33"
                                       << "refused: 8 to 32 bits";
        QTest::newRow("bits with a sign") << "10.1.2.0/+24"
                                          << "refused: 8 to 32 bits";
        // Multicast, broadcast and 0.x addresses are refused. A range is refused when any address
        // in it is such an address, even if the range starts with ordinary ones.
        QTest::newRow("multicast") << "239.255.255.250"
                                   << "refused: not a device address";
        QTest::newRow("broadcast") << "255.255.255.255"
                                   << "refused: not a device address";
        QTest::newRow("range ending in multicast") << "223.255.255.250-224.0.0.1"
                                                   << "refused: not a device address";
        QTest::newRow("this network") << "0.0.0.1"
                                      << "refused: not a device address";
    }

    void readsRanges()
    {
        QFETCH(QString, spec);
        QFETCH(QString, addresses);
        // Starting from a non-empty vector checks that parsing replaces the contents. An accepted
        // empty spec must leave it empty, and every refusal must clear it, which the last check of
        // the refused branch tests.
        std::vector<uint32_t> out{1, 2, 3};
        QString problem;
        const bool ok = parseSearchRanges(spec, &out, &problem);
        // mid(9) drops the 9 characters of "refused: ", leaving the part of the reason that the
        // problem text must contain.
        if (addresses.startsWith(QLatin1String("refused: "))) {
            // On an unexpected success, the parsed runs are printed to show what was accepted.
            QVERIFY2(!ok, qPrintable(runs(out)));
            QVERIFY2(problem.contains(addresses.mid(9)), qPrintable(problem));
            QVERIFY(out.empty());
        } else {
            // On an unexpected refusal, the parser's reason is printed.
            QVERIFY2(ok, qPrintable(problem));
            QCOMPARE(runs(out), addresses);
        }
    }

    // Only the "200" row is taken as given. Unset, zero, negative, non-numeric and too-large
    // values all yield 1000.
    void rateSettingIsBounded_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("rate");
        QTest::newRow("unset") << QByteArray() << 1000;
        QTest::newRow("lower") << QByteArray("200") << 200;
        QTest::newRow("above the bound") << QByteArray("50000") << 1000;
        QTest::newRow("zero") << QByteArray("0") << 1000;
        QTest::newRow("negative") << QByteArray("-5") << 1000;
        QTest::newRow("not a number") << QByteArray("fast") << 1000;
    }

    void rateSettingIsBounded()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, rate);
        // This is set in every row, so the setting is read with a configuration path that does not
        // exist and only the rate variable differs between rows.
        qputenv("QUILLMARK_CONFIG", "/nonexistent/Config.ini");
        // A null QByteArray marks the unset row. Unsetting removes a value left by an earlier row.
        if (value.isNull())
            qunsetenv("QUILLMARK_SEARCHRANGERATE");
        else
            qputenv("QUILLMARK_SEARCHRANGERATE", value);
        QCOMPARE(searchRangeRateSetting(), rate);
    }
};

QTEST_GUILESS_MAIN(TestSearchRanges)
#include "tst_searchranges.moc"
