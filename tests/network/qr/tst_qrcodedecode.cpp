// Symbols we make, read back by an independent decoder (zbarimg).
#include "QrTestSupport.h"
#include "network/qr/QrCodeImage.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

constexpr int kScale = 3;   // pixels per module

// Bits a run of n characters of one mode takes after its header.
int dataBits(char mode, int n)
{
    switch (mode) {
    case 'N': return n / 3 * 10 + (n % 3 == 1 ? 4 : n % 3 == 2 ? 7
                                                               : 0);
    case 'A': return n / 2 * 11 + n % 2 * 6;
    default: return n * 8;
    }
}

// The longest text of one mode that fits the version at the level.
QByteArray fullText(char mode, int version, int level)
{
    const int available = qrtables::dataCodewords(level, version) * 8 - 4 - qrtest::countWidth(mode, version);
    int n = 0;
    while (dataBits(mode, n + 1) <= available)
        ++n;
    static const char digits[] = "3141592653589793";
    static const char upper[] = "THE QUICK BROWN FOX ";
    static const char lower[] = "jumps over the lazy dog ";
    QByteArray text;
    for (int i = 0; i < n; ++i)
        text += mode == 'N' ? digits[i % 16] : mode == 'A' ? upper[i % 20]
                                                           : lower[i % 24];
    return text;
}

}   // namespace

class TestQrCodeDecode : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Encodes, renders at kScale pixels per module and returns what zbarimg reads.
    QByteArray roundTrip(const QByteArray &text, int level, int version, int mask,
                         int *chosenVersion = nullptr)
    {
        const auto encoder = std::make_unique<CQrCodeEncoder>();
        if (!encoder->encode(level, version, 1, mask, text.constData(), int(text.size())))
            return QByteArray("(encode failed)");
        if (chosenVersion)
            *chosenVersion = encoder->version;
        const QString path = dir.filePath(QStringLiteral("v%1-l%2-m%3.png")
                                              .arg(encoder->version)
                                              .arg(level)
                                              .arg(mask));
        if (!qrSymbolImage(*encoder, kScale).save(path))
            return QByteArray("(save failed)");
        return qrtest::zbarDecode(path);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY2(runProcess("zbarimg", {"--version"}).succeeded(), "zbarimg (zbar-tools) is needed");
    }

    void texts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("mask");

        QByteArray allBytes;
        for (int i = 0; i < 256; ++i)
            allBytes += char(i);

        QTest::newRow("cloud ID, as the panel encodes it") << QByteArray("7b6ecbf6732ba646") << 0 << 0;
        QTest::newRow("numeric") << QByteArray("012345678901234567890") << 1 << 1;
        QTest::newRow("alphanumeric set") << QByteArray("HELLO WORLD $%*+-./:0123") << 2 << 2;
        QTest::newRow("8-bit UTF-8") << QByteArray("Gr\xC3\xBC\xC3\x9F"
                                                   "e aus K\xC3\xB6ln")
                                     << 3 << 3;
        QTest::newRow("mixed segments")
            << QByteArray("abc123456789012345DEF GHI$%*+-./:xyz9876543210") << 0 << 4;
        // Shift JIS: the two kanji of a well-known test text, then a mix with other modes.
        QTest::newRow("kanji") << QByteArray("\x93\x5F\xE4\xAA") << 1 << 5;
        QTest::newRow("kanji among other modes")
            << QByteArray("ABC\x8A\xBF\x8E\x9A"
                          "1234567890\x93\xFA\x96\x7B"
                          "abc")
            << 2 << 6;
        QTest::newRow("every byte value") << allBytes << 0 << 7;
        QTest::newRow("single character") << QByteArray("Z") << 3 << 0;
    }

    void texts()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, level);
        QFETCH(int, mask);
        QCOMPARE(roundTrip(text, level, 0, mask), text);
    }

    void everyMaskOnAVersionWithVersionInformation()
    {
        for (int mask = 0; mask < 8; ++mask) {
            const QByteArray text = "MASK " + QByteArray::number(mask) + " 7b6ecbf6732ba646";
            QCOMPARE(roundTrip(text, 1, 7, mask), text);
        }
    }

    // A short text in exactly the version asked for, on both sides of each edge between the
    // groups of versions whose character counts take more bits (1-9, 10-26, 27-40).
    void requestedVersionAtTheGroupEdges()
    {
        const QByteArray text = "0123456789ABCDEF7b6ecbf6732ba646";
        for (const int version : {9, 10, 26, 27}) {
            int chosen = 0;
            const QByteArray decoded = roundTrip(text, 1, version, version % 8, &chosen);
            QCOMPARE(chosen, version);
            QCOMPARE(decoded, text);
        }
    }

    // Every version at every level, each filled to the last bit its capacity allows, so the
    // codeword counts, blocks, alignment patterns and version information of each are checked.
    void everyVersionAndLevelFull()
    {
        static const char modes[3] = {'N', 'A', 'B'};
        for (int version = 1; version <= 40; ++version) {
            for (int level = 0; level < 4; ++level) {
                const char mode = modes[(version + level) % 3];
                const QByteArray text = fullText(mode, version, level);
                int chosen = 0;
                const QByteArray decoded = roundTrip(text, level, 0, (version + level) % 8, &chosen);
                const QByteArray where = QStringLiteral("version %1 level %2 mode %3")
                                             .arg(version)
                                             .arg(level)
                                             .arg(mode)
                                             .toUtf8();
                QVERIFY2(chosen == version, where.constData());
                QVERIFY2(decoded == text, where.constData());
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestQrCodeDecode)
#include "tst_qrcodedecode.moc"
