// The encoder's segments, bit counts, version choice and failures, read back from its data
// codewords by an independent stream reader.
#include "QrTestSupport.h"

#include <QTest>
#include <memory>

using qrtest::readStream;

class TestQrCodeEncoder : public QObject {
    Q_OBJECT
private slots:
    void segmentsAndBitCounts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("version");

        QTest::newRow("digits stay numeric") << QByteArray("01234567") << "N8" << 41 << 1;
        QTest::newRow("mixed letters and digits join as alphanumeric")
            << QByteArray("A1B2") << "A4" << 35 << 1;
        // 8-bit 13 + numeric 3 costs 140 bits, the same as one 8-bit segment: they stay apart.
        QTest::newRow("cloud ID") << QByteArray("7b6ecbf6732ba646") << "B13 N3" << 140 << 1;
        QTest::newRow("digits then letters join") << QByteArray("123ABC") << "A6" << 46 << 1;
        QTest::newRow("long digit run keeps its own segment")
            << QByteArray("123456789012ABC") << "N12 A3" << 84 << 1;
        QTest::newRow("short segments become 8-bit") << QByteArray("ab1") << "B3" << 36 << 1;
        QTest::newRow("long 8-bit and numeric runs stay apart")
            << QByteArray("abcdefgh12345678") << "B8 N8" << 117 << 1;
        // The letter joins the 8-bit segment in front of it rather than the digits behind it.
        QTest::newRow("alphanumeric joins 8-bit in front") << QByteArray("aB12345") << "B2 N5" << 59 << 1;
        QTest::newRow("alphanumeric joins 8-bit behind") << QByteArray("12345Ba") << "N5 B2" << 59 << 1;
        QTest::newRow("joined alphanumeric then folded into 8-bit")
            << QByteArray("abc12A") << "B6" << 60 << 1;
        // Shift JIS: two Kanji characters, 13 bits each.
        QTest::newRow("kanji") << QByteArray("\x93\x5F\xE4\xAA") << "K2" << 38 << 1;
        QTest::newRow("last byte is no kanji lead on its own")
            << QByteArray("\x93\x5F\xE4\xAA\x93") << "B5" << 52 << 1;
        QTest::newRow("0x9F 0xFD and 0xEB 0xC0 are not kanji")
            << QByteArray("\x9F\xFD\xEB\xC0") << "B4" << 44 << 1;
        QTest::newRow("kanji range edges") << QByteArray("\x81\x40\x9F\xFC\xE0\x40\xEB\xBF")
                                           << "K4" << 64 << 1;
        // Counts widen from version 10 on: 16-bit count for 8-bit data.
        QTest::newRow("second group widths") << QByteArray(300, 'x') << "B300" << 2420 << 11;
    }

    void segmentsAndBitCounts()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, layout);
        QFETCH(int, bits);
        QFETCH(int, version);

        const auto encoder = std::make_unique<CQrCodeEncoder>();
        QVERIFY(encoder->encode(0, 0, 1, 0, text.constData(), int(text.size())));
        const qrtest::Stream stream = readStream(*encoder);
        QVERIFY(stream.valid);
        QCOMPARE(stream.layout(), layout);
        QCOMPARE(stream.bits, bits);
        QCOMPARE(stream.text(), text);
        QCOMPARE(encoder->version, version);
        QCOMPARE(encoder->symbolSize, version * 4 + 17);
    }

    void terminatorAndPadding()
    {
        // "01234567": 41 bits, 4 terminator bits, 3 zero bits to the byte, then 236 and 17
        // alternately up to the 19 data codewords of 1-L.
        const auto encoder = std::make_unique<CQrCodeEncoder>();
        QVERIFY(encoder->encode(0, 0, 1, 0, "01234567", 0));
        QCOMPARE(encoder->dataCodewords[5] & 0x7F, 0);
        for (int i = 6; i < 19; ++i)
            QCOMPARE(int(encoder->dataCodewords[i]), (i - 6) % 2 == 0 ? 236 : 17);
        QCOMPARE(encoder->allCodewordCount, 26);
    }

    void largestSymbolAndOverflow()
    {
        const auto encoder = std::make_unique<CQrCodeEncoder>();
        const QByteArray fits(2953, 'q');
        QVERIFY(encoder->encode(0, 0, 1, 0, fits.constData(), int(fits.size())));
        QCOMPARE(encoder->version, 40);
        QCOMPARE(encoder->symbolSize, 177);
        QCOMPARE(readStream(*encoder).text(), fits);

        const QByteArray tooLong(2954, 'q');
        QVERIFY(!encoder->encode(0, 0, 1, 0, tooLong.constData(), int(tooLong.size())));
        // Higher levels hold less: 2953 bytes do not fit at M.
        QVERIFY(!encoder->encode(1, 0, 1, 0, fits.constData(), int(fits.size())));
        // The densest mode: 7089 digits fit version 40-L, 7090 do not.
        const QByteArray digits(7089, '7');
        QVERIFY(encoder->encode(0, 0, 1, 0, digits.constData(), int(digits.size())));
        QCOMPARE(encoder->version, 40);
        QVERIFY(!encoder->encode(0, 0, 1, 0, (digits + '7').constData(), 7090));
        // Alternating digits and letters make one segment per character before they join
        // into one alphanumeric segment. The segment table holds 2956 of them; a text more
        // fragmented than that fails instead of writing past the table.
        QByteArray alternating;
        for (int i = 0; i < 1478; ++i)
            alternating += "1A";
        QVERIFY(encoder->encode(0, 0, 1, 0, alternating.constData(), int(alternating.size())));
        QCOMPARE(readStream(*encoder).layout(), QString("A2956"));
        alternating += "1";
        QVERIFY(!encoder->encode(0, 0, 1, 0, alternating.constData(), int(alternating.size())));
    }

    void textLength()
    {
        const auto encoder = std::make_unique<CQrCodeEncoder>();
        QVERIFY(!encoder->encode(0, 0, 1, 0, "", 0));
        QVERIFY(!encoder->encode(0, 0, 1, 0, "", -1));
        QVERIFY(!encoder->encode(0, 0, 1, 0, nullptr, 5));
        // A positive length counts bytes, zero bytes included; otherwise the text ends at zero.
        QVERIFY(encoder->encode(0, 0, 1, 0, "ab\0cd", 5));
        QCOMPARE(readStream(*encoder).text(), QByteArray("ab\0cd", 5));
        QVERIFY(encoder->encode(0, 0, 1, 0, "ab\0cd", 0));
        QCOMPARE(readStream(*encoder).text(), QByteArray("ab"));
    }

    void requestedVersion_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("allowGrowth");
        QTest::addColumn<int>("textLength");
        QTest::addColumn<int>("expected");   // 0: fails

        // 17 bytes fill 1-L; 18 bytes need version 2.
        QTest::newRow("smallest that fits") << 0 << 0 << 0 << 17 << 1;
        QTest::newRow("one byte more grows") << 0 << 0 << 0 << 18 << 2;
        QTest::newRow("larger request is kept") << 0 << 5 << 0 << 17 << 5;
        QTest::newRow("exact request is kept") << 0 << 1 << 0 << 17 << 1;
        QTest::newRow("exact request in the second group") << 0 << 10 << 0 << 271 << 10;
        QTest::newRow("request in the second group") << 0 << 15 << 0 << 17 << 15;
        QTest::newRow("request in the last group") << 0 << 33 << 0 << 17 << 33;
        QTest::newRow("too small without growth fails") << 0 << 1 << 0 << 18 << 0;
        QTest::newRow("too small with growth grows") << 0 << 1 << 1 << 18 << 2;
        QTest::newRow("growth across groups") << 0 << 9 << 1 << 300 << 11;
        QTest::newRow("level H holds less") << 3 << 0 << 0 << 17 << 3;
        QTest::newRow("version above 40 fails") << 0 << 41 << 1 << 5 << 0;
        QTest::newRow("negative version fails") << 0 << -1 << 1 << 5 << 0;
        QTest::newRow("unknown level fails") << 4 << 0 << 1 << 5 << 0;
        QTest::newRow("negative level fails") << -1 << 0 << 1 << 5 << 0;
    }

    void requestedVersion()
    {
        QFETCH(int, level);
        QFETCH(int, requested);
        QFETCH(int, allowGrowth);
        QFETCH(int, textLength);
        QFETCH(int, expected);

        const QByteArray text(textLength, 'x');
        const auto encoder = std::make_unique<CQrCodeEncoder>();
        const bool ok = encoder->encode(level, requested, allowGrowth, 0, text.constData(), textLength);
        QCOMPARE(ok, expected != 0);
        QCOMPARE(encoder->version, expected);
        QCOMPARE(ok ? readStream(*encoder).text() : QByteArray(), ok ? text : QByteArray());
    }

    void maskOutOfRangeFails()
    {
        const auto encoder = std::make_unique<CQrCodeEncoder>();
        QVERIFY(!encoder->encode(0, 0, 1, 8, "abc", 0));
        QVERIFY(!encoder->encode(0, 0, 1, -1, "abc", 0));
        QVERIFY(encoder->encode(0, 0, 1, 7, "abc", 0));
    }

    void everyModuleIsDarkOrLight()
    {
        const auto encoder = std::make_unique<CQrCodeEncoder>();
        QVERIFY(encoder->encode(2, 7, 0, 3, "7b6ecbf6732ba646", 0));
        QCOMPARE(encoder->symbolSize, 45);
        for (int x = 0; x < 45; ++x)
            for (int y = 0; y < 45; ++y)
                QVERIFY(encoder->modules[x][y] <= 1);
        // The finder's corner and the module that is always dark.
        QVERIFY(encoder->isDark(0, 0));
        QVERIFY(encoder->isDark(8, 45 - 8));
        QVERIFY(!encoder->isDark(7, 7));
    }
};

QTEST_GUILESS_MAIN(TestQrCodeEncoder)
#include "tst_qrcodeencoder.moc"
