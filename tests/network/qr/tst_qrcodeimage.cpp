// The cloud ID's picture as the network panel shows it, and quillmark-cli qr.
#include "QrTestSupport.h"
#include "network/qr/QrCodeImage.h"
#include "support/ProcessRun.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

const QRgb kGrey = qRgb(220, 220, 220);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QByteArray kCloudId = "7b6ecbf6732ba646";

// True when every pixel is panel grey, black or white; the first other colour, such as a blend
// from smooth scaling, returns false.
bool onlyPanelColours(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y) | 0xFF000000;
            if (c != kGrey && c != kBlack && c != kWhite)
                return false;
        }
    }
    return true;
}

// Each CLI test runs the tool through this helper and reads its exit code and error output.
ProcessRun runCli(const QStringList &args)
{
    return runProcess(quillmarkCli(), args);
}

}   // namespace

class TestQrCodeImage : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void symbolImageHasGreyMarginAndModules()
    {
        const auto encoder = std::make_unique<CQrCodeEncoder>();
        // Length 0 means the text ends at its terminating zero, which QByteArray's data always
        // has; these 16 characters fit version 1, so the symbol is 21 modules wide.
        QVERIFY(encoder->encode(0, 0, 1, 0, kCloudId.constData(), 0));
        QCOMPARE(encoder->symbolSize, 21);

        const QImage image = qrSymbolImage(*encoder);
        // The 21 modules plus a 4-module margin on each side give 21 + 2 * 4 = 29 pixels at the
        // default scale.
        QCOMPARE(image.size(), QSize(29, 29));
        for (int y = 0; y < 29; ++y) {
            for (int x = 0; x < 29; ++x) {
                // The margin is the first 4 and last 4 rows and columns: 25 is 4 + 21.
                const bool margin = x < 4 || y < 4 || x >= 25 || y >= 25;
                // Inside the margin, pixel (x, y) shows module (x - 4, y - 4), so pixel (4, 4) is
                // module (0, 0).
                const QRgb expected = margin                        ? kGrey
                                    : encoder->isDark(x - 4, y - 4) ? kBlack
                                                                    : kWhite;
                // Setting the alpha byte to 0xFF compares only the colour, whatever alpha the
                // image format reports.
                QCOMPARE(image.pixel(x, y) | 0xFF000000, expected);
            }
        }

        const QImage scaled = qrSymbolImage(*encoder, 3);
        // At scale 3 the margin covers pixels 0 to 11, so pixel 12 is the first one of module (0,
        // 0) and pixel 11 is still grey.
        QCOMPARE(scaled.size(), QSize(87, 87));
        QCOMPARE(scaled.pixel(12, 12) | 0xFF000000, kBlack);   // the finder's corner module
        QCOMPARE(scaled.pixel(11, 11) | 0xFF000000, kGrey);
    }

    void panelImageIsReadable()
    {
        const QImage image = cloudIdQrImage(kCloudId);
        QCOMPARE(image.size(), QSize(kQrPanelImageSize, kQrPanelImageSize));
        // Nearest-neighbour scaling: no blended colours.
        QVERIFY(onlyPanelColours(image));
        QCOMPARE(image.pixel(0, 0) | 0xFF000000, kGrey);
        // Pixel 98 is the last row and column of the 99-pixel panel picture, so both corners lie
        // in the grey margin.
        QCOMPARE(image.pixel(98, 98) | 0xFF000000, kGrey);
        // A phone's view of the panel: the 99 x 99 picture itself decodes.
        const QString path = dir.filePath("panel.png");
        QVERIFY(image.save(path));
        // zbar reads the saved file and must return the exact ID that was encoded.
        QCOMPARE(qrtest::zbarDecode(path), kCloudId);
    }

    void panelImageOfUnencodableTextIsNull()
    {
        QVERIFY(cloudIdQrImage(QByteArray()).isNull());
        QVERIFY(cloudIdQrImage(QByteArray(2954, 'a')).isNull());
        // The limit falls between 2953 and 2954 bytes, the same as in the encoder test; text that
        // does not encode gives a null image.
        QVERIFY(!cloudIdQrImage(QByteArray(2953, 'a')).isNull());
    }

    void cliWritesPanelAndFullSizeImages()
    {
        const QString panel = dir.filePath("cli-panel.png");
        QCOMPARE(runCli({"qr", QString::fromLatin1(kCloudId), "--png", panel}).exitCode, 0);
        QCOMPARE(QImage(panel).size(), QSize(99, 99));
        QCOMPARE(qrtest::zbarDecode(panel), kCloudId);

        const QString full = dir.filePath("cli-full.png");
        QCOMPARE(runCli({"qr", "HELLO 123", "--png", full, "--scale", "5"}).exitCode, 0);
        // "HELLO 123" also fits a 21-module symbol, so the picture is 29 pixels wide times scale
        // 5, which is 145.
        QCOMPARE(QImage(full).size(), QSize(29 * 5, 29 * 5));
        QCOMPARE(qrtest::zbarDecode(full), QByteArray("HELLO 123"));
    }

    void cliRejectsBadUse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");

        // Wrong use of the command exits with 2, while text that cannot be encoded exits with 1.
        QTest::newRow("no file") << QStringList{"qr", "abc"} << 2;
        QTest::newRow("no text") << QStringList{"qr", "--png", "@"} << 2;
        QTest::newRow("--png without value") << QStringList{"qr", "abc", "--png"} << 2;
        QTest::newRow("scale zero") << QStringList{"qr", "abc", "--png", "@", "--scale", "0"} << 2;
        QTest::newRow("scale not a number") << QStringList{"qr", "abc", "--png", "@", "--scale", "x"} << 2;
        QTest::newRow("two texts") << QStringList{"qr", "abc", "def", "--png", "@"} << 2;
        QTest::newRow("empty text") << QStringList{"qr", "", "--png", "@"} << 1;
        QTest::newRow("text too long") << QStringList{"qr", QString(2954, 'a'), "--png", "@"} << 1;
    }

    void cliRejectsBadUse()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        const QString path = dir.filePath("rejected.png");
        // Each "@" in a row becomes the temporary path, so the test can check that a rejected call
        // created no file there.
        args.replaceInStrings("@", path);
        const ProcessRun result = runCli(args);
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY(!result.err.isEmpty());
        QVERIFY(!QFile::exists(path));
    }

    void cliReportsUnwritableFile()
    {
        // The folder is never created inside the temporary directory, so the write fails and the
        // message names the path.
        const QString path = dir.filePath("missing-folder/qr.png");
        const ProcessRun result = runCli({"qr", "abc", "--png", path});
        QCOMPARE(result.exitCode, 1);
        QVERIFY(result.err.contains(("cannot write " + path + ": ").toUtf8()));
    }
};

QTEST_GUILESS_MAIN(TestQrCodeImage)
#include "tst_qrcodeimage.moc"
