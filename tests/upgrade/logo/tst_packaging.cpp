// The boot image header (read by mkimage -l), the zip archive (read by unzip and zipinfo) and
// the folder clearing used by the logo program builder.
#include "base/ClearDirectory.h"
#include "upgrade/OracleTools.h"
#include "upgrade/cramfs/Cramfs.h"
#include "upgrade/logo/BootImage.h"
#include "upgrade/logo/ZipDirectory.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

namespace {

// resize fills with zeros without writing them, so inputs near 32 MiB stay cheap. Truncate resets
// any earlier content.
bool sparseFile(const QString &path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(size);
}

// ReadWrite opens without truncating, so only the single byte at the offset changes.
bool overwriteByte(const QString &path, qint64 at, char value)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.seek(at) && file.write(&value, 1) == 1;
}

}   // namespace

class TestPackaging : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        for (const char *tool : {"mkimage", "unzip", "zipinfo"})
            QVERIFY2(!findTool(tool).isEmpty(), tool);
    }

    void bootImageHeaderReadByMkimage()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath("empty")));
        const QString fs = dir.filePath("logo-x.cramfs");
        QCOMPARE(makeCramfs(dir.filePath("empty"), fs), 0);
        QCOMPARE(runTool("fsck.cramfs", {fs}).exitCode, 0);
        QFile input(fs);
        QVERIFY(input.open(QIODevice::ReadWrite));
        QVERIFY(input.setFileTime(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC),
                                  QFileDevice::FileModificationTime));
        input.close();

        const QString image = dir.filePath("logo-x.cramfs.img");
        QCOMPARE(wrapBootImage(fs, image, 0x34770000, 0x34780000), 0);
        const ToolRun run = runTool("mkimage", {"-l", image});
        QCOMPARE(run.exitCode, 0);
        for (const char *line : {"Image Name:   Linux\n", "Created:      Thu Jan  2 03:04:05 2020\n",
                                 "Image Type:   ARM Linux Kernel Image (gzip compressed)\n",
                                 "Data Size:    4096 Bytes", "Load Address: 34770000\n", "Entry Point:  34780000\n"})
            QVERIFY2(run.out.contains(line), run.out.constData());

        const QByteArray bytes = fileBytes(image);
        QCOMPARE(bytes.size(), 64 + 4096);
        // The 32-byte name field starts at header offset 32: "Linux" followed by 27 NUL bytes.
        QCOMPARE(bytes.mid(32, 32), QByteArray("Linux") + QByteArray(27, '\0'));
        // After the 64-byte header the data is the file system, byte for byte.
        QCOMPARE(bytes.mid(64), fileBytes(fs));

        // The reader checks both CRCs: spoil the data, then the header, and it no longer knows the image.
        for (qint64 at : {qint64(64 + 100), qint64(8)}) {
            const QString spoilt = dir.filePath(QStringLiteral("spoilt%1").arg(at));
            QVERIFY(QFile::copy(image, spoilt));
            QVERIFY(overwriteByte(spoilt, at, 'X'));
            QVERIFY(!runTool("mkimage", {"-l", spoilt}).out.contains("Image Name:   Linux"));
        }
    }

    // Failures name their cause and leave an earlier output as it was.
    void bootImageLimits_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<qint64>("inputSize");
        QTest::addColumn<bool>("outputFolderExists");
        QTest::addColumn<QString>("mentions");   // empty: succeeds
        // 33554368 is 33554432 - 64, so the image with its header is exactly 32 MiB. One byte more
        // is refused.
        QTest::newRow("largest input") << "in" << qint64(33554368) << true << "";
        QTest::newRow("one byte too many") << "in" << qint64(33554369) << true << "longer than the 33554368 bytes";
        QTest::newRow("missing input") << "missing" << qint64(0) << true << "missing: No such file";
        // "." names the temporary folder itself.
        QTest::newRow("input is a folder") << "." << qint64(0) << true << "not a regular file";
        QTest::newRow("input is the output") << "out.img" << qint64(0) << true << "the output is the input";
        // The link resolves to out.img, so the input and output are refused as one file.
        QTest::newRow("input is the output by a link") << "link" << qint64(0) << true << "the output is the input";
        QTest::newRow("missing output folder") << "in" << qint64(10) << false << "none/out.img: No such file";
    }

    void bootImageLimits()
    {
        QFETCH(QString, input);
        QFETCH(qint64, inputSize);
        QFETCH(bool, outputFolderExists);
        QFETCH(QString, mentions);
        const bool ok = mentions.isEmpty();
        QTemporaryDir dir;
        // Only the "in" rows create an input. The others name something missing, a folder, the
        // output or the link.
        if (input == "in")
            QVERIFY(sparseFile(dir.filePath("in"), inputSize));
        const QString output = outputFolderExists ? dir.filePath("out.img") : dir.filePath("none/out.img");
        // The older content lets a failing call prove that it leaves the output untouched.
        if (outputFolderExists)
            QVERIFY(writeFile(output, "an older image"));
        if (input == "link")
            QVERIFY(QFile::link(output, dir.filePath("link")));
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QString error;
        QCOMPARE(wrapBootImage(dir.filePath(input), output, 1, 2, &error), ok ? 0 : -1);
        QVERIFY2(ok ? error.isEmpty() : error.contains(mentions), qPrintable(error));
        if (ok) {
            const ToolRun run = runTool("mkimage", {"-l", output});
            // Data Size must equal the input's size, so even the 33554368-byte input is stored
            // whole.
            QVERIFY2(run.out.contains(QStringLiteral("Data Size:    %1 Bytes").arg(inputSize).toUtf8()), run.out.constData());
        } else {
            if (outputFolderExists)
                QCOMPARE(fileBytes(output), QByteArray("an older image"));
            QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        }
    }

    void zipArchiveReadByUnzip()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("Image");
        const QByteArray desc = "{ \"a\" : 1 }\n";
        const QByteArray image = patternBytes(70000, 5, false);
        QVERIFY(writeFile(folder + "/logo-x.cramfs.img", image));
        QVERIFY(writeFile(folder + "/InstallDesc", desc));
        QVERIFY(writeFile(folder + "/sub/deep", "from a subfolder"));
        const QString archive = dir.filePath("Logo.bin");
        // The existing archive is replaced, not appended to.
        QVERIFY(writeFile(archive, "an older archive, to be replaced"));

        QCOMPARE(zipDirectory(folder, archive), 0);
        const ToolRun test = runTool("unzip", {"-t", archive});
        QCOMPARE(test.exitCode, 0);
        QVERIFY(test.out.contains("No errors detected"));

        // Bare names, in name order, deflated, dated DOS time 0 and date 0x0020 (1980, January, day 0).
        const ToolRun list = runTool("zipinfo", {archive});
        QCOMPARE(list.exitCode, 0);
        QStringList entries;
        for (const QByteArray &line : list.out.split('\n')) {
            if (line.startsWith("-")) {
                QVERIFY2(line.contains(" defN 80-Jan-00 00:00 "), line.constData());
                // The stored name is the text after the last space; sub/deep shows up as the bare
                // "deep".
                entries << QString::fromUtf8(line.mid(line.lastIndexOf(' ') + 1));
            }
        }
        // The order follows the relative path in byte order: "InstallDesc" < "logo-x.cramfs.img" <
        // "sub/deep", since I < l < s. Each name is then stored without its folder.
        QCOMPARE(entries, QStringList({"InstallDesc", "logo-x.cramfs.img", "deep"}));
        const ToolRun verbose = runTool("zipinfo", {"-v", archive});
        // Each of the three entries has no extra field, no comment and the zero DOS timestamp.
        QCOMPARE(verbose.out.count("length of extra field:                          0 bytes"), 3);
        QCOMPARE(verbose.out.count("file last modified on (DOS date/time):          1980 Jan 0 00:00:00"), 3);
        QVERIFY(verbose.out.contains("There is no zipfile comment."));
        QCOMPARE(verbose.out.count("There is no file comment."), 3);

        QCOMPARE(runTool("unzip", {"-p", archive, "InstallDesc"}).out, desc);
        QCOMPARE(runTool("unzip", {"-p", archive, "logo-x.cramfs.img"}).out, image);
    }

    // Names are stored as UTF-8; those that are not plain ASCII carry the UTF-8 flag (bit 11),
    // so unzip gives them back as they were.
    void zipUtf8NamesAreFlagged()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("Image");
        const QString cyrillic = QString::fromUtf8("\xD0\xBB\xD0\xBE\xD0\xB3\xD0\xBE.bmp");   // "логотип" in short
        const QString accented = QString::fromUtf8("caf\xC3\xA9.txt");
        QVERIFY(writeFile(folder + "/" + cyrillic, "picture"));
        QVERIFY(writeFile(folder + "/plain.txt", "ascii"));
        QVERIFY(writeFile(folder + "/sub/" + accented, "accented"));
        const QString archive = dir.filePath("names.zip");
        QCOMPARE(zipDirectory(folder, archive), 0);
        QCOMPARE(runTool("unzip", {"-t", archive}).exitCode, 0);

        // flag_bits & 0x800 is bit 11, the UTF-8 name flag.
        const ToolRun flags = runTool("/usr/bin/python3", {"-c", "import sys, zipfile\n"
                                                                 "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                                                                 "    print(i.filename, 'utf8' if i.flag_bits & 0x800 else 'plain')",
                                                           archive},
                                      "UTC", {"PYTHONIOENCODING=utf-8"});
        QCOMPARE(flags.exitCode, 0);
        // The order is by relative path bytes. "plain.txt" < "sub/…" < the Cyrillic name, whose
        // UTF-8 lead byte 0xD0 sorts after ASCII. Only the two non-ASCII names carry the flag.
        QCOMPARE(QString::fromUtf8(flags.out),
                 QStringLiteral("plain.txt plain\n%1 utf8\n%2 utf8\n").arg(accented, cyrillic));
        QCOMPARE(QString::fromUtf8(runTool("zipinfo", {"-1", archive}, "UTC", {"LC_ALL=C.UTF-8"}).out),
                 QStringLiteral("plain.txt\n%1\n%2\n").arg(accented, cyrillic));

        const QString out = dir.filePath("out");
        QCOMPARE(runTool("unzip", {"-q", archive, "-d", out}, "UTC", {"LC_ALL=C.UTF-8"}).exitCode, 0);
        const TreeSnapshot expected = {{cyrillic, "picture"}, {"plain.txt", "ascii"}, {accented, "accented"}};
        // Extraction flattens the subfolder, so the accented file lands at the top level.
        QCOMPARE(snapshotTree(out), expected);
    }

    // Refused before anything is written: the earlier archive stays byte for byte, the packed
    // folder is untouched, and no temporary file is left.
    void zipFailuresKeepTheOldArchive_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("mentions");   // parts of the reason, split at |
        QTest::newRow("missing folder") << "missing"
                                        << "old.zip"
                                        << "missing: no such folder";
        QTest::newRow("archive inside the folder") << "src"
                                                   << "src/self.zip"
                                                   << "inside the folder it packs";
        // The archive path is an existing file of the folder; it is refused as being inside, not
        // overwritten.
        QTest::newRow("archive is a file of the folder") << "src"
                                                         << "src/a/one.txt"
                                                         << "inside the folder it packs";
        // alias is a link to src, so its path resolves inside the packed folder.
        QTest::newRow("archive inside by a link") << "src"
                                                  << "alias/self.zip"
                                                  << "inside the folder it packs";
        // Both files would be stored as the bare name dup.txt. The error names both paths, the
        // deeper one first. The | splits the expected reason so each part is checked on its own.
        QTest::newRow("two files of one name") << "dups"
                                               << "old.zip"
                                               << "/dups/a/b/dup.txt and |/dups/a/dup.txt: two files of one name";
        QTest::newRow("missing archive folder") << "src"
                                                << "none/old.zip"
                                                << "none/old.zip: No such file";
    }

    void zipFailuresKeepTheOldArchive()
    {
        QFETCH(QString, folder);
        QFETCH(QString, archive);
        QFETCH(QString, mentions);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("src/a/one.txt"), "one"));
        QVERIFY(writeFile(dir.filePath("dups/a/dup.txt"), "first"));
        QVERIFY(writeFile(dir.filePath("dups/a/b/dup.txt"), "second"));
        QVERIFY(QFile::link(dir.filePath("src"), dir.filePath("alias")));
        QVERIFY(writeFile(dir.filePath("old.zip"), "an older archive"));
        // A snapshot of the whole temporary folder covers the old archive, the packed folders and
        // any stray temporary file at once.
        const TreeSnapshot before = snapshotTree(dir.path());

        QString error;
        QCOMPARE(zipDirectory(dir.filePath(folder), dir.filePath(archive), &error), -1);
        for (const QString &part : mentions.split('|'))
            QVERIFY2(error.contains(part), qPrintable(error));
        QCOMPARE(snapshotTree(dir.path()), before);
    }

    void clearDirectoryEmptiesButKeepsTheFolder()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("Logo");
        // A missing folder gives false, and it is not created.
        QVERIFY(!clearDirectory(folder));
        QVERIFY(!QFileInfo::exists(folder));

        QVERIFY(writeFile(folder + "/a.bmp", "a"));
        QVERIFY(writeFile(folder + "/sub/deeper/b", "b"));
        QVERIFY(QDir().mkpath(folder + "/emptysub"));
        QVERIFY(writeFile(folder + "/.hidden", "hidden entries stay"));
        QVERIFY(writeFile(dir.filePath("outside/keep"), "never touched"));
        QVERIFY(QFile::link(dir.filePath("outside"), folder + "/link"));

        QVERIFY(clearDirectory(folder));
        TreeSnapshot expected;
        expected[".hidden"] = "hidden entries stay";
        // Only the dot-named entry remains; files, subfolders and the link are all gone.
        QCOMPARE(snapshotTree(folder), expected);
        QCOMPARE(fileBytes(dir.filePath("outside/keep")), QByteArray("never touched"));
    }
};

QTEST_GUILESS_MAIN(TestPackaging)
#include "tst_packaging.moc"
