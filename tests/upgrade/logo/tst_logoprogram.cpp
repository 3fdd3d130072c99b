// The logo program builder end to end, read back with unzip, mkimage -l, fsck.cramfs and
// Python's JSON reader; and the quillmark-cli commands of the upgrade tools.
#include "upgrade/OracleTools.h"
#include "upgrade/logo/LogoProgram.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

namespace {

// Builds the device record the builder reads. Names longer than 64 bytes are cut to 64, and every
// byte the copies do not reach stays zero from the value-initialisation, so a shorter name is
// followed by NUL bytes.
UPGRADE_INFO upgradeInfo(const QByteArray &hardware, const QByteArray &vendor, uint32_t start = 0, uint32_t end = 0)
{
    UPGRADE_INFO info{};
    std::memcpy(info.szHardware, hardware.constData(), size_t(std::min<int>(hardware.size(), 64)));
    std::memcpy(info.szVendor, vendor.constData(), size_t(std::min<int>(vendor.size(), 64)));
    info.dwLogoStart = start;
    info.dwLogoEnd = end;
    return info;
}

// Draws a gradient so the picture is not one flat colour. For example, at x = 20 of width 40 the
// red channel is 20 * 255 / 40 = 127 after integer division.
QString makePicture(const QString &path, int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x ^ y) & 0xFF));
    // QImage::save picks the format from the file suffix. An empty return marks a failed save,
    // which callers test with isEmpty.
    return picture.save(path) ? path : QString();
}

struct ProgramContents {
    QStringList entries;   // as zipinfo lists them
    // The raw text of the InstallDesc entry, compared with the JSON the builder is expected to
    // write.
    QByteArray installDesc;
    QByteArray imageListing;   // mkimage -l of logo-x.cramfs.img
    TreeSnapshot logoTree;     // what fsck.cramfs extracts from the image
};

// Reads a built Logo.bin only with the independent tools.
bool readProgram(const QString &program, const QString &scratch, ProgramContents &contents)
{
    // unzip -t checks every entry's CRC. A broken archive stops the read before any content is
    // trusted.
    if (runTool("unzip", {"-t", program}).exitCode != 0)
        return false;
    for (const QByteArray &line : runTool("zipinfo", {"-1", program}).out.split('\n')) {
        if (!line.isEmpty())
            contents.entries << QString::fromUtf8(line);
    }
    contents.installDesc = runTool("unzip", {"-p", program, "InstallDesc"}).out;
    // unzip -p writes the entry to stdout, so the image bytes arrive without being extracted to
    // disk.
    const QByteArray image = runTool("unzip", {"-p", program, "logo-x.cramfs.img"}).out;
    const QString imagePath = scratch + "/flash.img", fsPath = scratch + "/fs.img", tree = scratch + "/tree";
    // flash.img keeps the 64-byte boot header for mkimage -l. fs.img drops it with mid(64), so
    // fsck.cramfs sees a bare file system.
    if (!writeFile(imagePath, image) || !writeFile(fsPath, image.mid(64)))
        return false;
    contents.imageListing = runTool("mkimage", {"-l", imagePath}).out;
    // Callers reuse one scratch folder across builds. Emptying the tree first keeps files from an
    // earlier extraction out of this snapshot.
    QDir(tree).removeRecursively();
    if (runTool("fsck.cramfs", {"--extract=" + tree, fsPath}).exitCode != 0)
        return false;
    contents.logoTree = snapshotTree(tree);
    return true;
}

}   // namespace

class TestLogoProgram : public QObject {
    Q_OBJECT
private slots:
    // Test mode points QStandardPaths at test locations, so the fallback work folder is created
    // there and not in the user's real application data. Each external reader must be found up
    // front; otherwise the later failures would not name their cause.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        for (const char *tool : {"mkimage", "unzip", "zipinfo", "fsck.cramfs", "/usr/bin/python3"})
            QVERIFY2(!findTool(tool).isEmpty(), tool);
    }

    void installDescriptionIsTheDevicesJson()
    {
        // The exact text: tab indentation, " : " separators, a single Burn command for
        // logo-x.cramfs.img, and CompatibleVersion -1.
        QCOMPARE(installDescText(upgradeInfo("HI3511-IPC", "SkipCheck")),
                 QByteArray("{\n\t\"UpgradeCommand\" : [\n\t{\n\t\t\"Command\" : \"Burn\",\n\t\t\"FileName\" : "
                            "\"logo-x.cramfs.img\"\n\t}\n\t],\n\t\"Hardware\" : \"HI3511-IPC\",\n\t\"Vendor\" : "
                            "\"SkipCheck\",\n\t\"CompatibleVersion\" : -1\n}\n"));
        // Empty names still give empty JSON strings rather than dropping the keys.
        QVERIFY(installDescText(upgradeInfo("", "")).contains("\"Hardware\" : \"\",\n\t\"Vendor\" : \"\",\n"));

        // Whatever the device calls itself, the text stays JSON and gives the names back.
        const QByteArray odd = "A\"B\\C\tD\x01"
                               "E";
        QTemporaryDir dir;
        const QString path = dir.filePath("InstallDesc");
        // The vendor fills all 64 bytes, so the writer has to stop at the field's end without
        // finding a NUL.
        QVERIFY(writeInstallDesc(path, upgradeInfo(odd, QByteArray(64, 'v'))));   // no terminator
        // Python prints the hardware name as hex of its UTF-8 encoding, so control bytes compare
        // exactly. The vendor's length shows all 64 bytes came back.
        const ToolRun run = runTool("/usr/bin/python3", {"-c",
                                                         "import json,sys; d=json.load(open(sys.argv[1],'rb')); "
                                                         "print(d['Hardware'].encode().hex(), len(d['Vendor']), d['CompatibleVersion'], "
                                                         "d['UpgradeCommand'][0]['FileName'])",
                                                         path});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, odd.toHex() + " 64 -1 logo-x.cramfs.img\n");
    }

    void choosesTheLogoPartition_data()
    {
        QTest::addColumn<QByteArray>("hardware");
        QTest::addColumn<uint>("start");
        QTest::addColumn<uint>("end");
        QTest::addColumn<uint>("expectedStart");
        QTest::addColumn<uint>("expectedEnd");
        // A nonzero start from the device is used as given, together with its end.
        QTest::newRow("device's own") << QByteArray("HI3511-IPC") << 0x30000000u << 0x30100000u << 0x30000000u << 0x30100000u;
        // With start 0 the device's own end is ignored, and the board name picks the range. Here
        // that is 0x34770000 to 0x34780000, which is 65536 bytes.
        QTest::newRow("start 0: board") << QByteArray("HI3511-AB1.0") << 0u << 0x30100000u << 0x34770000u << 0x34780000u;
        QTest::newRow("BB1.0") << QByteArray("HI3511-BB1.0") << 0u << 0u << 0x34770000u << 0x34780000u;
        QTest::newRow("IPC") << QByteArray("HI3511-IPC") << 0u << 0u << 0x34770000u << 0x34780000u;
        // Any other name gets 0x349E0000 to 0x34A00000, which is 0x20000 or 131072 bytes.
        QTest::newRow("other board") << QByteArray("HI3511-EB2.0") << 0u << 0u << 0x349E0000u << 0x34A00000u;
        QTest::newRow("unread") << QByteArray() << 0u << 0u << 0x349E0000u << 0x34A00000u;
        // Matching is on the whole name. HI3511-IPC2 does not take the HI3511-IPC range.
        QTest::newRow("name is a prefix") << QByteArray("HI3511-IPC2") << 0u << 0u << 0x349E0000u << 0x34A00000u;
    }

    void choosesTheLogoPartition()
    {
        QFETCH(QByteArray, hardware);
        QFETCH(uint, start);
        QFETCH(uint, end);
        QFETCH(uint, expectedStart);
        QFETCH(uint, expectedEnd);
        const LogoPartition partition = logoPartition(upgradeInfo(hardware, "SkipCheck", start, end));
        QCOMPARE(partition.start, expectedStart);
        QCOMPARE(partition.end, expectedEnd);
    }

    void namesLogoPictures()
    {
        // The suffix test ignores case, accepting JPG, jpg, Bmp and gif.
        QVERIFY(namesLogoPicture("C:/fw/LOGO.JPG"));
        QVERIFY(namesLogoPicture("/home/me/boot.Bmp"));
        QVERIFY(namesLogoPicture("/pictures.gif/x"));
        QVERIFY(!namesLogoPicture("C:/fw/main.bin"));
        QVERIFY(!namesLogoPicture("/fw/logo.png"));
    }

    // Two devices in a row: each program holds only its own picture and names.
    void buildsTheProgramForEachDevice()
    {
        QTemporaryDir dir;
        const QString work = dir.filePath("app");
        // A name starting with a dot still has to be stored in, and later cleared from, the
        // picture folder.
        const QString first = makePicture(dir.filePath(".first.bmp"), 40, 30);   // hidden, still replaced
        const QString second = makePicture(dir.filePath("Boot Logo.jpg"), 64, 48);
        QVERIFY(!first.isEmpty() && !second.isEmpty());

        QString program, error;
        QCOMPARE(buildLogoProgram(first, upgradeInfo("", ""), program, work, &error), 0);
        // The program is always written as Logo.bin directly in the work folder.
        QCOMPARE(program, work + "/Logo.bin");
        ProgramContents contents;
        QVERIFY(readProgram(program, dir.path(), contents));
        // zipinfo -1 lists exactly two entries, in this order, with nothing else added.
        QCOMPARE(contents.entries, QStringList({"InstallDesc", "logo-x.cramfs.img"}));
        QVERIFY(contents.installDesc.contains("\"Hardware\" : \"\",\n\t\"Vendor\" : \"\","));
        QVERIFY2(contents.imageListing.contains("Load Address: 349e0000\n"), contents.imageListing.constData());
        QVERIFY(contents.imageListing.contains("Entry Point:  34a00000\n"));
        QVERIFY(contents.imageListing.contains("Image Name:   Linux\n"));
        // The file system holds only the picture, under its own name and with its bytes unchanged.
        QCOMPARE(contents.logoTree, TreeSnapshot({{".first.bmp", fileBytes(first)}}));

        QCOMPARE(buildLogoProgram(second, upgradeInfo("HI3511-IPC", "SkipCheck"), program, work, &error), 0);
        ProgramContents again;
        QVERIFY(readProgram(program, dir.path(), again));
        QCOMPARE(again.entries, QStringList({"InstallDesc", "logo-x.cramfs.img"}));
        QVERIFY(again.installDesc.contains("\"Hardware\" : \"HI3511-IPC\",\n\t\"Vendor\" : \"SkipCheck\","));
        QVERIFY(again.imageListing.contains("Load Address: 34770000\n"));
        QVERIFY(again.imageListing.contains("Entry Point:  34780000\n"));
        QCOMPARE(again.logoTree, TreeSnapshot({{"Boot Logo.jpg", fileBytes(second)}}));

        // The same picture again, picked from the working folder that the build empties first.
        QCOMPARE(buildLogoProgram(work + "/Logo/Boot Logo.jpg", upgradeInfo("", ""), program, work, &error), 0);
        // The build empties the Logo folder while the chosen picture lives inside it. The bytes
        // must still come through intact.
        QVERIFY(readProgram(program, dir.path(), again));
        QCOMPARE(again.logoTree, TreeSnapshot({{"Boot Logo.jpg", fileBytes(second)}}));
    }

    // The 65536-byte partition: a 61440-byte file system fits (with its 64-byte header), a
    // 65536-byte one does not. Noise does not compress, so the picture's size sets the image's.
    void refusesImagesThatDoNotFit_data()
    {
        QTest::addColumn<int>("pictureBytes");
        QTest::addColumn<QByteArray>("hardware");
        QTest::addColumn<uint>("start");
        QTest::addColumn<uint>("end");
        QTest::addColumn<int>("fsBytes");
        QTest::addColumn<int>("result");
        // 14 * 4096 = 57344 bytes of noise give a 61440-byte file system. With the 64-byte header
        // that is 61504 bytes, within 65536.
        QTest::newRow("61440 fits") << 14 * 4096 << QByteArray("HI3511-IPC") << 0u << 0u << 61440 << 0;
        // 15 * 4096 = 61440 bytes give a 65536-byte file system. Adding 64 makes 65600 bytes,
        // which is over the 65536-byte range of HI3511-IPC.
        QTest::newRow("65536 does not") << 15 * 4096 << QByteArray("HI3511-IPC") << 0u << 0u << 65536 << kLogoTooBig;
        // The same 65600 bytes fit the 131072-byte range that other boards get.
        QTest::newRow("65536 fits the larger default") << 15 * 4096 << QByteArray("HI3511-EB2.0") << 0u << 0u << 65536 << 0;
        // A device range whose end comes before its start is refused, even for a 4096-byte file
        // system.
        QTest::newRow("end before start") << 100 << QByteArray() << 0x34A00000u << 0x349E0000u << 4096 << kLogoTooBig;
    }

    void refusesImagesThatDoNotFit()
    {
        QFETCH(int, pictureBytes);
        QFETCH(QByteArray, hardware);
        QFETCH(uint, start);
        QFETCH(uint, end);
        QFETCH(int, fsBytes);
        QFETCH(int, result);
        QTemporaryDir dir;
        const QString work = dir.filePath("app");
        QVERIFY(writeFile(dir.filePath("logo.bmp"), patternBytes(pictureBytes, 11, true)));
        QString program, error;
        QCOMPARE(buildLogoProgram(dir.filePath("logo.bmp"), upgradeInfo(hardware, "SkipCheck", start, end), program,
                                  work, &error),
                 result);
        // Even a refused build leaves its intermediate files. The file system passes fsck, and the
        // image is fsBytes + 64 bytes. Only Logo.bin depends on the result.
        QCOMPARE(QFileInfo(work + "/LogoTmp/logo-x.cramfs").size(), qint64(fsBytes));
        QCOMPARE(runTool("fsck.cramfs", {work + "/LogoTmp/logo-x.cramfs"}).exitCode, 0);
        QCOMPARE(QFileInfo(work + "/Image/logo-x.cramfs.img").size(), qint64(fsBytes + 64));
        QCOMPARE(QFile::exists(work + "/Logo.bin"), result == 0);
        // An error text is set exactly when the build fails.
        QCOMPARE(error.isEmpty(), result == 0);
    }

    // A failed build never leaves a program behind, not even the previous device's.
    void failuresLeaveNoProgram_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("work");
        QTest::newRow("missing picture") << "missing.bmp"
                                         << "app";
        QTest::newRow("not a picture") << "main.bin"
                                       << "app";
        // 16777216 bytes, or 16 MiB.
        QTest::newRow("picture of 16 MiB") << "huge.bmp"
                                           << "app";
        // /dev/null is not a folder, so nothing can be made under it.
        QTest::newRow("work folder cannot be made") << "logo.bmp"
                                                    << "/dev/null/app";
    }

    void failuresLeaveNoProgram()
    {
        QFETCH(QString, picture);
        QFETCH(QString, work);
        QTemporaryDir dir;
        // Absolute work paths are used as given; other paths are placed inside the temporary
        // folder.
        const QString workFolder = work.startsWith('/') ? work : dir.filePath(work);
        QVERIFY(writeFile(dir.filePath("logo.bmp"), "picture"));
        QVERIFY(writeFile(dir.filePath("main.bin"), "firmware"));
        QFile huge(dir.filePath("huge.bmp"));
        // resize extends the file without writing data, so the 16 MiB costs little.
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(16777216));
        huge.close();
        QString program, error;
        if (!work.startsWith('/'))
            QCOMPARE(buildLogoProgram(dir.filePath("logo.bmp"), upgradeInfo("", ""), program, workFolder), 0);
        program.clear();
        QCOMPARE(buildLogoProgram(dir.filePath(picture), upgradeInfo("", ""), program, workFolder, &error),
                 kLogoBuildFailed);
        QVERIFY(!error.isEmpty());
        QVERIFY(program.isEmpty());
        QVERIFY(!QFile::exists(workFolder + "/Logo.bin"));
    }

    void workFolderFallsBackToApplicationData()
    {
        QTemporaryDir dir;
        // A folder that exists comes back unchanged.
        QCOMPARE(logoWorkFolder(dir.path()), dir.path());
        const QString fallback = logoWorkFolder("/dev/null/app");
        QCOMPARE(fallback, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        QVERIFY(QFileInfo(fallback).isDir());
    }

    void commandLine()
    {
        QTemporaryDir dir;
        const QString cli = cliPath();
        const QString picture = dir.filePath("pic.gif");
        QVERIFY(writeFile(picture, patternBytes(3000, 9, true)));
        const QString work = dir.filePath("work");

        ToolRun run = runTool(cli, {"logo", picture, "--hardware", "HI3511-EB2.0", "--vendor", "SkipCheck",
                                    "--logo-start", "0x34000000", "--logo-end", "873594880", "--work-dir", work});
        QCOMPARE(run.exitCode, 0);
        // On success stdout holds only the program path and a newline.
        QCOMPARE(run.out, (work + "/Logo.bin\n").toUtf8());
        ProgramContents contents;
        QVERIFY(readProgram(work + "/Logo.bin", dir.path(), contents));
        QVERIFY(contents.imageListing.contains("Load Address: 34000000\n"));
        QVERIFY(contents.imageListing.contains("Entry Point:  34120000\n"));
        QVERIFY(contents.installDesc.contains("\"Hardware\" : \"HI3511-EB2.0\""));

        // work/Logo is the picture folder the logo build just filled.
        QCOMPARE(runTool(cli, {"cramfs", dir.filePath("work/Logo"), dir.filePath("fs.img")}).exitCode, 0);
        QCOMPARE(runTool("fsck.cramfs", {dir.filePath("fs.img")}).exitCode, 0);
        QCOMPARE(runTool(cli, {"bootimage", dir.filePath("fs.img"), dir.filePath("b.img"), "0x10", "32"}).exitCode, 0);
        run = runTool("mkimage", {"-l", dir.filePath("b.img")});
        QVERIFY(run.out.contains("Load Address: 00000010\n") && run.out.contains("Entry Point:  00000020\n"));
        QCOMPARE(runTool(cli, {"zipdir", dir.filePath("work/Image"), dir.filePath("p.zip")}).exitCode, 0);
        QCOMPARE(runTool("unzip", {"-t", dir.filePath("p.zip")}).exitCode, 0);
        run = runTool(cli, {"cramfs", "--list", dir.filePath("work/Logo"), dir.filePath("fs.img")});
        // The --list listing starts with the root entry, then a file line with mode 0777.
        QVERIFY(run.out.startsWith("root:\nf 0777 "));

        // Malformed arguments give exit code 2. These are a non-hex number, 0x100000000 (past 32
        // bits), a negative end, a 64-character hardware name, and cramfs with one path.
        for (const QStringList &bad : {QStringList{"bootimage", "a", "b", "0xZZ", "1"},
                                       QStringList{"bootimage", "a", "b", "0x100000000", "1"},
                                       QStringList{"logo", picture, "--logo-end", "-1"},
                                       QStringList{"logo", picture, "--hardware", QString(64, 'h')},
                                       QStringList{"cramfs", "onlyone"}})
            QVERIFY2(runTool(cli, bad).exitCode == 2, qPrintable(bad.join(' ')));
        // Each failure names the file and what is wrong with it.
        const QString notAFolder = dir.filePath("file.txt");
        QVERIFY(writeFile(notAFolder, "text"));
        const QString folderPicture = dir.filePath("folder.jpg");
        QVERIFY(QDir().mkpath(folderPicture));
        // File problems give exit code 1. The stderr text starts "logo: ", then the path, then the
        // reason.
        const QList<QPair<QStringList, QString>> failures{
            {{"logo", dir.filePath("missing.jpg"), "--work-dir", work}, dir.filePath("missing.jpg") + ": does not exist"},
            {{"logo", notAFolder, "--work-dir", work}, notAFolder + ": not a logo picture"},
            {{"logo", folderPicture, "--work-dir", work}, folderPicture + ": is not a file"},
            {{"logo", picture, "--work-dir", notAFolder}, notAFolder + ": is not a folder"},
        };
        // Each case reuses the same work folder; a failing case must not depend on the one before.
        for (const auto &[args, message] : failures) {
            run = runTool(cli, args);
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.err.startsWith(("logo: " + message).toUtf8()), run.err.constData());
        }
    }
};

QTEST_GUILESS_MAIN(TestLogoProgram)
#include "tst_logoprogram.moc"
