// Ordering and de-duplication of raw search answers, on hand-made answer buffers.
#include "devices/DeviceRowCells.h"
#include "devices/search/LiveSearchOrder.h"
#include "devices/search/SearchResults.h"

#include <QRandomGenerator>
#include <QtTest>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Builds a zeroed answer with only MAC and announced address set. A MAC as long as the field is
// copied without a terminator.
SDK_CONFIG_NET_COMMON_V2 answer(const char *mac, uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    SDK_CONFIG_NET_COMMON_V2 record{};
    std::memcpy(record.Mac, mac, std::min(std::strlen(mac), sizeof record.Mac));
    record.HostIP[0] = a;
    record.HostIP[1] = b;
    record.HostIP[2] = c;
    record.HostIP[3] = d;
    return record;
}

// Takes the record by value and returns a copy with SourceIP set, so answer() results can be
// reused unchanged.
SDK_CONFIG_NET_COMMON_V2 from(SDK_CONFIG_NET_COMMON_V2 record, uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    const uint8_t source[4] = {a, b, c, d};
    std::memcpy(record.SourceIP, source, 4);
    return record;
}

QString dotted(const uint8_t ip[4])
{
    return QStringLiteral("%1.%2.%3.%4").arg(ip[0]).arg(ip[1]).arg(ip[2]).arg(ip[3]);
}

// The announced address; the source follows after "<" when the SDK gave one.
QString address(const SDK_CONFIG_NET_COMMON_V2 &r)
{
    return dotted(r.HostIP);
}

// An all-zero source means the SDK gave none, and nothing is appended.
QString source(const SDK_CONFIG_NET_COMMON_V2 &r)
{
    const uint8_t none[4] = {};
    return std::memcmp(r.SourceIP, none, 4) == 0 ? QString() : QStringLiteral("<") + dotted(r.SourceIP);
}

// One listed device: announced address, MAC and source.
QString rowText(const SDK_CONFIG_NET_COMMON_V2 &r)
{
    return address(r) + "/" + QString::fromLatin1(r.Mac) + source(r);
}

// The byte count is records × record size plus extraBytes, so a negative extraBytes cuts the last
// record short.
QStringList listed(const std::vector<SDK_CONFIG_NET_COMMON_V2> &buffer, int extraBytes = 0)
{
    QStringList out;
    const int bytes = int(buffer.size() * sizeof(SDK_CONFIG_NET_COMMON_V2)) + extraBytes;
    for (const auto &r : uniqueDevicesInAddressOrder(buffer.data(), bytes))
        out << rowText(r);
    return out;
}

}   // namespace

class TestSearchResults : public QObject {
    Q_OBJECT
private slots:
    void orderKeyUsesBase255()
    {
        const uint8_t a[4] = {10, 0, 0, 255}, b[4] = {10, 0, 1, 0}, c[4] = {255, 255, 255, 255};
        QCOMPARE(searchOrderKey(a), searchOrderKey(b));
        QCOMPARE(searchOrderKey(c), 4244897280u);   // 255^4 + 255^3 + 255^2 + 255
    }

    void listsUniqueDevicesInAddressOrder_data()
    {
        QTest::addColumn<std::vector<SDK_CONFIG_NET_COMMON_V2>>("buffer");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("numeric, not text, order")
            << std::vector{answer("aa:00", 192, 168, 1, 20), answer("bb:00", 192, 168, 1, 3)}
            << QStringList{"192.168.1.3/bb:00", "192.168.1.20/aa:00"};
        QTest::newRow("equal keys: higher MAC text first")
            << std::vector{answer("00:01", 10, 0, 0, 255), answer("00:02", 10, 0, 1, 0),
                           answer("00:00", 10, 0, 0, 1)}
            << QStringList{"10.0.0.1/00:00", "10.0.1.0/00:02", "10.0.0.255/00:01"};
        QTest::newRow("repeats of one answer: one entry")
            << std::vector{answer("00:aa", 10, 0, 0, 1), answer("00:bb", 10, 0, 0, 5),
                           answer("00:aa", 10, 0, 0, 1)}
            << QStringList{"10.0.0.1/00:aa", "10.0.0.5/00:bb"};
        // Duplicates are found by MAC and address together, so one MAC at two addresses stays
        // twice.
        QTest::newRow("one MAC at two addresses: both kept")
            << std::vector{answer("00:aa", 10, 0, 0, 9), answer("00:bb", 10, 0, 0, 5),
                           answer("00:aa", 10, 0, 0, 1)}
            << QStringList{"10.0.0.1/00:aa", "10.0.0.5/00:bb", "10.0.0.9/00:aa"};
        // The third answer repeats the first, source included, and is dropped. The two differing
        // sources stay as separate rows.
        QTest::newRow("one MAC and address from two sources: both kept")
            << std::vector{from(answer("00:aa", 10, 0, 0, 1), 10, 0, 0, 1),
                           from(answer("00:aa", 10, 0, 0, 1), 10, 0, 0, 66),
                           from(answer("00:aa", 10, 0, 0, 1), 10, 0, 0, 1)}
            << QStringList{"10.0.0.1/00:aa<10.0.0.66", "10.0.0.1/00:aa<10.0.0.1"};
        // Here case matters, unlike the conflict comparison of search marks.
        QTest::newRow("MAC compared case-sensitively")
            << std::vector{answer("00:AA", 10, 0, 0, 2), answer("00:aa", 10, 0, 0, 1)}
            << QStringList{"10.0.0.1/00:aa", "10.0.0.2/00:AA"};
        QTest::newRow("answers without MAC dropped")
            << std::vector{answer("", 10, 0, 0, 1), answer("00:01", 10, 0, 0, 2)}
            << QStringList{"10.0.0.2/00:01"};
        QTest::newRow("nothing usable") << std::vector{answer("", 10, 0, 0, 1)} << QStringList{};
    }
    void listsUniqueDevicesInAddressOrder()
    {
        QFETCH(std::vector<SDK_CONFIG_NET_COMMON_V2>, buffer);
        QFETCH(QStringList, expected);
        QCOMPARE(listed(buffer), expected);
    }

    // The table a search fills as answers arrive, one at a time, ends as the list of the whole
    // search: the same cases, and a long stream of devices answering again from other addresses
    // and of addresses sharing an ordering key.
    void liveOrderEndsAsTheWholeSearch_data()
    {
        // Reuses every row of the whole-search data, then adds one generated stream.
        listsUniqueDevicesInAddressOrder_data();
        std::vector<SDK_CONFIG_NET_COMMON_V2> stream;
        // A fixed seed gives the same stream on every run.
        QRandomGenerator random(20261215);
        for (int i = 0; i < 400; ++i) {
            // 80 possible MAC endings make repeats frequent.
            const QByteArray mac = "02:00:" + QByteArray::number(random.bounded(80), 16);
            // 10.0.0.255 and 10.0.1.0 share a key; so do many others in this span.
            SDK_CONFIG_NET_COMMON_V2 a = answer(mac.constData(), 10, 0, uint8_t(random.bounded(3)),
                                                uint8_t(random.bounded(2) ? 255 - random.bounded(3) : random.bounded(3)));
            // Now and then a second host announcing the same MAC and address.
            stream.push_back(random.bounded(4) == 0 ? from(a, 10, 0, 0, 66) : a);
        }
        // The expected list comes from the whole-search function on the same stream, so the live
        // order must agree with it row for row.
        QTest::newRow("a long stream") << stream << listed(stream);
    }
    void liveOrderEndsAsTheWholeSearch()
    {
        QFETCH(std::vector<SDK_CONFIG_NET_COMMON_V2>, buffer);
        QFETCH(QStringList, expected);
        LiveSearchOrder order;
        QStringList table;
        for (const SDK_CONFIG_NET_COMMON_V2 &r : buffer) {
            // add reports a row to remove and a row to insert, −1 for none. Removing first
            // matters: the insert row indexes the table after the removal.
            const LiveSearchOrder::Place place = order.add(r);
            if (place.removedRow >= 0)
                table.removeAt(place.removedRow);
            if (place.row >= 0)
                table.insert(place.row, rowText(r));
            // The table must track the order's size after every answer, not only at the end.
            QCOMPARE(order.size(), table.size());
        }
        QCOMPARE(table, expected);
    }

    void macFillingItsWholeFieldStaysInBounds()
    {
        SDK_CONFIG_NET_COMMON_V2 r = answer("", 10, 0, 0, 1);
        std::memset(r.Mac, 'f', sizeof r.Mac);   // no terminator inside the field
        // SerialNo is filled too, so neither field holds a zero byte.
        std::memset(r.SerialNo, 'X', sizeof r.SerialNo);
        const auto out = uniqueDevicesInAddressOrder(&r, sizeof r);
        QCOMPARE(int(out.size()), 1);
        // A MAC filling its whole field still counts as present, and the record comes back byte
        // for byte.
        QCOMPARE(std::memcmp(&out[0], &r, sizeof r), 0);
    }

    void fullBufferAndPartialTail()
    {
        std::vector<SDK_CONFIG_NET_COMMON_V2> buffer;
        for (int i = 255; i >= 0; --i)   // 256 answers, reverse address order
            buffer.push_back(answer(QByteArray::number(i).constData(), 10, 1, uint8_t(i / 100), uint8_t(i % 100)));
        // 143360 = 256 × 560, so each record is 560 bytes.
        QCOMPARE(int(buffer.size() * sizeof buffer[0]), 143360);
        const QStringList all = listed(buffer);
        QCOMPARE(all.size(), 256);
        // The reversed input comes back in ascending address order.
        QCOMPARE(all.first(), QStringLiteral("10.1.0.0/0"));
        QCOMPARE(all.last(), QStringLiteral("10.1.2.55/255"));
        // A partial record at the end is ignored, and a zero or negative count yields nothing.
        QCOMPARE(listed(buffer, -1).size(), 255);
        QVERIFY(uniqueDevicesInAddressOrder(buffer.data(), 0).empty());
        // −560 is minus one record's size.
        QVERIFY(uniqueDevicesInAddressOrder(buffer.data(), -560).empty());
    }

    // Whatever a device sends, a search result is one line of seven tab-separated fields.
    void searchResultLineIsAlwaysOneLineOfSevenFields()
    {
        SDK_CONFIG_NET_COMMON_V2 record{};
        std::memcpy(record.Mac, "00:12\t34\n56\r\x0b", 13);
        std::memcpy(record.SerialNo, "SN\t1\n", 5);
        std::memcpy(record.SoftwareVersion, "V1\tR2\n", 6);
        const uint8_t ip[4] = {192, 168, 1, 10};
        std::memcpy(record.HostIP, ip, 4);
        record.TCPPort = 34567;
        record.BuildTime[0] = 2015;
        record.BuildTime[1] = 3;
        record.BuildTime[2] = 7;
        // The index 4 appears as "5" in the first field.
        const QString line = searchResultLine(record, 4);
        QVERIFY(!line.contains('\n') && !line.contains('\r'));
        // Tab, newline, carriage return and other control bytes come out as backslash escapes.
        // BuildTime is written as year-month-day with two-digit month and day.
        QCOMPARE(line.split('\t'),
                 (QStringList{"5", "192.168.1.10", "34567", "00:12\\t34\\n56\\r\\x0B", "SN\\t1\\n",
                              "V1\\tR2\\n", "2015-03-07"}));
    }
};

QTEST_GUILESS_MAIN(TestSearchResults)
#include "tst_searchresults.moc"
