// The cramfs writer, checked with fsck.cramfs (which verifies the CRC and every block while it
// extracts) and file(1) (which reads the superblock counts).
#include "upgrade/OracleTools.h"
#include "upgrade/cramfs/Cramfs.h"
#include "upgrade/cramfs/CramfsTree.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Each field starts at -1, so when file(1) prints anything the pattern in describe() does not
// match, the checks against real counts fail instead of matching a zero.
struct ImageSummary {
    qint64 size = -1;
    int blocks = -1;
    int files = -1;
};

// Reads the superblock through file(1): "... size 4096 ... 0 blocks, 1 files".
ImageSummary describe(const QString &image)
{
    ImageSummary summary;
    const ToolRun run = runTool("file", {"-b", image});
    // Only the little-endian form is matched, and all three numbers must be present. For example,
    // "... little endian size 4096 ..., 0 blocks, 1 files" gives size 4096, blocks 0 and files 1.
    // Any other output leaves the summary at its -1 values.
    const QRegularExpressionMatch m =
        QRegularExpression("Compressed ROM File System data, little endian size (\\d+) .*, (\\d+) blocks, (\\d+) files")
            .match(QString::fromUtf8(run.out));
    if (m.hasMatch()) {
        summary.size = m.captured(1).toLongLong();
        summary.blocks = m.captured(2).toInt();
        summary.files = m.captured(3).toInt();
    }
    return summary;
}

// fsck.cramfs checks the image and extracts it into a fresh folder.
bool checkAndExtract(const QString &image, const QString &target, QByteArray *verboseListing = nullptr)
{
    // The target is cleared first because tests reuse the same "out" folder for one image after
    // another. Files from an earlier extraction would otherwise survive and spoil the snapshotTree
    // comparisons.
    QDir(target).removeRecursively();
    // "-v" makes fsck.cramfs print every path it walks, which is the listing topLevelOrder()
    // reads. runTool runs it with LC_ALL=C and TZ=UTC.
    const ToolRun run = runTool("fsck.cramfs", {"-v", "--extract=" + target, image});
    if (verboseListing)
        *verboseListing = run.out;
    // On failure both streams are logged, so the test output shows the reason fsck.cramfs gave.
    if (run.exitCode != 0)
        qWarning("fsck.cramfs: %s %s", run.out.constData(), run.err.constData());
    return run.exitCode == 0;
}

// The top-level names in the order fsck.cramfs walks the image (its verbose listing).
QStringList topLevelOrder(const QByteArray &listing)
{
    QStringList names;
    for (const QByteArray &line : listing.split('\n')) {
        // "[^/]+$" keeps only names directly under "/out/": "…/out/C" yields "C", while
        // "…/out/C/one.bin" is skipped. This depends on every caller extracting into a folder
        // named "out".
        const QRegularExpressionMatch m = QRegularExpression("/out/([^/]+)$").match(QString::fromUtf8(line));
        if (m.hasMatch())
            names << m.captured(1);
    }
    return names;
}

// Hidden and system names are listed too, so a leftover temporary file beside the image cannot
// escape the check in refusesTreesItCannotStore.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

}   // namespace

class TestCramfs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Every test needs both tools, so a missing one fails here, with its name, before any test
        // runs.
        for (const char *tool : {"fsck.cramfs", "file"})
            QVERIFY2(!findTool(tool).isEmpty(), tool);
    }

    // One tree with the cases that matter; fsck.cramfs must give back exactly the stored part.
    void storesTreeExactly()
    {
        QTemporaryDir dir;
        const QString src = dir.filePath("src");
        // 10000 bytes of noise fill three 4096-byte blocks (4096 + 4096 + 1808), which the block
        // count below relies on.
        const QByteArray shared = patternBytes(10000, 7, true);
        const QString longAscii = QString(253, 'n');
        // 251 + 2 = 253 bytes. The 252-byte cut falls inside "ж", so the whole character is
        // dropped and 251 bytes remain.
        const QString cutInsideChar = QString(251, 'u') + QString::fromUtf8("ж");   // 253 bytes
        // 250 + 4 = 254 bytes. The cut falls exactly after the first "ж", so it is kept and the
        // name ends with 252 bytes.
        const QString cutAfterChar = QString(250, 'v') + QString::fromUtf8("жж");   // 254 bytes
        // Every entry here must come back from extraction with the same name and bytes.
        const QMap<QString, QByteArray> kept = {
            {"B", "upper"},
            {"a", "lower"},
            {"C/one.bin", shared},
            {"dup/deeper/two.bin", shared},   // same bytes: shares one.bin's data
            {"block4096", patternBytes(4096, 1, true)},
            {"block4097", patternBytes(4097, 2, true)},
            {"text", patternBytes(20000, 3, false)},
            {"empty", ""},
            {"thumbs.db", "letter case counts"},
            {".hidden", "hidden files are stored"},
            {QString::fromUtf8("логотип.bmp"), "utf-8 name"},
            {"sub/inner/leaf", "leaf"},
        };
        // writeFile creates any missing parent folders, so "dup/deeper/two.bin" also makes "dup"
        // and "dup/deeper".
        for (auto it = kept.begin(); it != kept.end(); ++it)
            QVERIFY(writeFile(src + "/" + it.key(), it.value()));
        // A folder with nothing in it must still be stored.
        QVERIFY(QDir().mkpath(src + "/emptydir"));
        QVERIFY(writeFile(src + "/" + longAscii, "cut to 252"));
        QVERIFY(writeFile(src + "/" + cutInsideChar, "cut before the character"));
        QVERIFY(writeFile(src + "/" + cutAfterChar, "cut after the first character"));
        // Left out: the skipped names anywhere, and what is neither a file nor a folder.
        QVERIFY(writeFile(src + "/Thumbs.db", "skipped"));
        QVERIFY(writeFile(src + "/.svn/entries", "skipped"));
        QVERIFY(writeFile(src + "/sub/.svn", "skipped"));
        QVERIFY(writeFile(src + "/sub/Thumbs.db/x", "skipped"));
        // The symbolic link must be absent from the extraction, since the expected snapshot has no
        // "link" entry.
        QVERIFY(QFile::link("B", src + "/link"));

        const QString image = dir.filePath("image");
        QString error;
        QCOMPARE(makeCramfs(src, image, {}, &error), 0);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        QByteArray order;
        QVERIFY(checkAndExtract(image, dir.filePath("out"), &order));
        TreeSnapshot expected;
        for (auto it = kept.begin(); it != kept.end(); ++it)
            expected[it.key()] = it.value();
        // The folders implied by the kept paths, plus "emptydir", carry snapshotTree's "<dir>"
        // marker.
        for (const char *folder : {"C", "dup", "dup/deeper", "sub", "sub/inner", "emptydir"})
            expected[folder] = "<dir>";
        // The three long names appear only in their cut forms, as traced at their declarations.
        expected[QString(252, 'n')] = "cut to 252";
        expected[QString(251, 'u')] = "cut before the character";
        expected[QString(250, 'v') + QString::fromUtf8("ж")] = "cut after the first character";
        // An exact comparison, so any skipped name or the link reappearing fails the test.
        QCOMPARE(snapshotTree(dir.filePath("out")), expected);

        // Names in byte order: ".hidden", "B", "C", "a", ... as fsck.cramfs walks the image.
        QCOMPARE(topLevelOrder(order).mid(0, 5), QStringList({".hidden", "B", "C", "a", "block4096"}));

        // 21 entries plus the root; blocks: 3 for the shared file once, 1 + 2 for the
        // 4096/4097-byte files, 5 for "text", 1 for each of the other 9 files with data.
        const ImageSummary summary = describe(image);
        QCOMPARE(summary.files, 22);
        // "empty" contributes no block. The 9 small files are B, a, thumbs.db, .hidden, the UTF-8
        // name, leaf and the three cut names.
        QCOMPARE(summary.blocks, 3 + 1 + 2 + 5 + 9);
        // The size in the superblock must equal the real file length, and the image is padded to
        // whole 4096-byte units.
        QCOMPARE(summary.size, QFileInfo(image).size());
        QCOMPARE(summary.size % 4096, 0);
    }

    // Where one name starts another, the shorter comes first; bytes compare unsigned, and a
    // folder sorts by its own name, not by the paths inside it.
    void namesInByteOrderWhenOneStartsAnother()
    {
        QTemporaryDir dir;
        const QString src = dir.filePath("src");
        // Byte values give the order. The folder "a" sorts by its own name, a prefix of every
        // other name, so it comes first. '-' (0x2D) < '.' (0x2E) < 'b' (0x62) < 0xC3, the first
        // byte of "é" read unsigned. Sorted as "a/x", it would land after "a.b.c", because '/' is
        // 0x2F.
        const QStringList expected = {"a", "a-b", "a.b", "a.b.c", "ab", QString::fromUtf8("a\xC3\xA9")};
        // The folder "a" is created through a file inside it, so expected.mid(1) writes only the
        // plain files.
        QVERIFY(writeFile(src + "/a/x", "in the folder"));
        for (const QString &name : expected.mid(1))
            QVERIFY(writeFile(src + "/" + name, name.toUtf8()));
        const QString image = dir.filePath("image");
        QCOMPARE(makeCramfs(src, image), 0);
        QByteArray listing;
        QVERIFY(checkAndExtract(image, dir.filePath("out"), &listing));
        QCOMPARE(topLevelOrder(listing), expected);
        // The whole tree, contents included, must round-trip.
        QCOMPARE(snapshotTree(dir.filePath("out")), snapshotTree(src));
    }

    void emptyTreeAndOneImageAfterAnother()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath("empty")));
        // The image of "three" holds a, b, b/c and the root: 4 entries.
        QVERIFY(writeFile(dir.filePath("three/a"), "1"));
        QVERIFY(writeFile(dir.filePath("three/b/c"), "2"));

        const QString image = dir.filePath("image");
        QCOMPARE(makeCramfs(dir.filePath("three"), image), 0);
        QCOMPARE(describe(image).files, 4);
        QVERIFY(checkAndExtract(image, dir.filePath("out")));

        // The same image path is written again, so the second image must replace the first.
        QCOMPARE(makeCramfs(dir.filePath("empty"), image), 0);
        const ImageSummary summary = describe(image);
        // An empty tree gives only the 4096-byte leading area: no data blocks, and the root as the
        // only entry.
        QCOMPARE(summary.size, 4096);
        QCOMPARE(summary.blocks, 0);
        QCOMPARE(summary.files, 1);
        QCOMPARE(QFileInfo(image).size(), 4096);
        QVERIFY(checkAndExtract(image, dir.filePath("out")));
        // checkAndExtract cleared "out", so nothing of the first image may remain.
        QVERIFY(snapshotTree(dir.filePath("out")).isEmpty());
    }

    void cutsNamesAtCharacterBoundaries_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("stored");
        const QByteArray zhe = "\xD0\xB6";        // a two-byte character
        const QByteArray euro = "\xE2\x82\xAC";   // a three-byte character
        // 252 bytes is the longest stored name. 253 to 255 bytes are cut to 252, and 256 or more
        // are refused.
        QTest::newRow("252 ascii kept") << QByteArray(252, 'a') << true << QByteArray(252, 'a');
        QTest::newRow("253 ascii cut") << QByteArray(253, 'a') << true << QByteArray(252, 'a');
        QTest::newRow("255 ascii cut") << QByteArray(255, 'a') << true << QByteArray(252, 'a');
        QTest::newRow("256 refused") << QByteArray(256, 'a') << false << QByteArray();
        QTest::newRow("300 refused") << QByteArray(300, 'a') << false << QByteArray();
        QTest::newRow("character across the cut")
            << QByteArray(251, 'a') + zhe << true << QByteArray(251, 'a');
        // 250 + 3 = 253 bytes. The euro sign straddles the cut, so all three of its bytes go.
        QTest::newRow("three-byte character across the cut")
            << QByteArray(250, 'a') + euro << true << QByteArray(250, 'a');
        QTest::newRow("character ends at the cut")
            << QByteArray(250, 'a') + zhe + zhe << true << QByteArray(250, 'a') + zhe;
        // The byte at the cut is a continuation byte with only ASCII behind it, so there is no
        // character start to cut back to.
        QTest::newRow("stray continuation after ascii")
            << QByteArray(252, 'a') + "\x80" << false << QByteArray();
        // Backing up from the cut never meets a character start, so the name is refused.
        QTest::newRow("continuations to the start") << QByteArray(253, '\x80') << false << QByteArray();
    }

    void cutsNamesAtCharacterBoundaries()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, ok);
        QFETCH(QByteArray, stored);
        // cutCramfsName rewrites name in place and returns whether a cut was possible. The
        // shortened name is compared only when it succeeds.
        QCOMPARE(cutCramfsName(name), ok);
        if (ok)
            QCOMPARE(name, stored);
    }

    // Every refusal names its cause and leaves the earlier image as it was.
    void refusesTreesItCannotStore_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("mentions");   // in the reason
        // "setup" picks the branch in refusesTreesItCannotStore that builds the faulty case.
        // "mentions" must appear in the reason returned.
        QTest::newRow("missing source") << "missing"
                                        << "nothing";
        QTest::newRow("source is a file") << "file"
                                          << "not a folder";
        QTest::newRow("name with no boundary to cut at") << "badname"
                                                         << "cannot be stored";
        QTest::newRow("names equal once cut") << "twins"
                                              << "same once cut";
        QTest::newRow("names equal once cut, not neighbours") << "twins apart"
                                                              << "same once cut";
        // 16777216 bytes is one past 16777215, the size storesLargestFileAndIncompressibleData
        // stores. The reason must give the file's path and exact size.
        QTest::newRow("file of 16 MiB") << "16mib"
                                        << "src/sub/big.bin: 16777216 bytes";
        QTest::newRow("tree beyond the image bound") << "huge"
                                                     << "too much data";
        QTest::newRow("image inside the source") << "inside"
                                                 << "inside the folder";
        QTest::newRow("image is a file of the source") << "source file"
                                                       << "inside the folder";
        QTest::newRow("image folder missing") << "noimagedir"
                                              << "No such file or directory";
    }

    void refusesTreesItCannotStore()
    {
        QFETCH(QString, setup);
        QFETCH(QString, mentions);
        QTemporaryDir dir;
        QString src = dir.filePath("src");
        QString image = dir.filePath("image");
        QVERIFY(QDir().mkpath(src));
        QVERIFY(writeFile(src + "/keep.txt", "a file of the source"));
        const QString cut251 = QString(251, 'a');
        if (setup == "missing") {
            // The source points at a path that does not exist.
            src = dir.filePath("nothing");
        } else if (setup == "file") {
            // The source is the image path, which the older image written below turns into a plain
            // file.
            src = dir.filePath("image");
        } else if (setup == "badname") {
            // The name is built as raw bytes and created with ::open, because it is not valid
            // UTF-8. It is the same name as the "stray continuation after ascii" row.
            const QByteArray raw = QFile::encodeName(src) + "/" + QByteArray(252, 'a') + "\x80";
            const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        } else if (setup == "twins") {
            // Both names are 253 bytes, and both cut to the same 252 'a's.
            QVERIFY(writeFile(src + "/" + QString(252, 'a') + "1", "x"));
            QVERIFY(writeFile(src + "/" + QString(252, 'a') + "2", "y"));
        } else if (setup == "twins apart") {
            // Cut back to 251 bytes before its last character: "a...a" sorts first, "a...ab" between.
            QVERIFY(writeFile(src + "/" + cut251, "x"));
            // The 252-byte name with "b" is stored uncut and sorts between the other two, so the
            // clashing names are not adjacent once sorted.
            QVERIFY(writeFile(src + "/" + cut251 + "b", "between"));
            QVERIFY(writeFile(src + "/" + cut251 + QString::fromUtf8("\xD0\xB6"), "y"));
        } else if (setup == "16mib") {
            QFile file(src + "/sub/big.bin");
            QVERIFY(QDir().mkpath(src + "/sub"));
            // resize() sets the length without writing data.
            QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(16777216));
        } else if (setup == "huge") {
            // Sparse files: 18 of the largest size are past the largest image buffer; refused, never read.
            for (int i = 0; i < 18; ++i) {
                QFile file(src + QStringLiteral("/f%1").arg(i));
                QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(16777215));
            }
        } else if (setup == "inside") {
            image = src + "/sub/image";
            QVERIFY(QDir().mkpath(src + "/sub"));
        } else if (setup == "source file") {
            // Here the image would overwrite a file of the source. No older image is written, so
            // "before" holds that file's contents.
            image = src + "/keep.txt";
        } else if (setup == "noimagedir") {
            // The image's folder is missing, so the reason carries the system's "No such file or
            // directory".
            image = dir.filePath("no/such/folder/image");
        }
        // An older image is written so the check below can prove a refusal leaves it untouched.
        if (setup != "noimagedir" && setup != "source file")
            QVERIFY(writeFile(image, "an older image"));
        // For a missing image folder this is empty, since fileBytes returns an empty array when
        // the open fails.
        const QByteArray before = fileBytes(image);
        const TreeSnapshot sourceBefore = snapshotTree(src);

        QString error;
        const int result = makeCramfs(src, image, {}, &error);
        if (setup == "badname")
            ::unlink((QFile::encodeName(src) + "/" + QByteArray(252, 'a') + "\x80").constData());
        QCOMPARE(result, -1);
        QVERIFY2(error.contains(mentions), qPrintable(error));
        QCOMPARE(fileBytes(image), before);   // an earlier image stays as it was
        // The source is not compared after "badname", because the file just removed changes its
        // snapshot.
        if (setup != "badname")
            QCOMPARE(snapshotTree(src), sourceBefore);
        const QString imageFolder = QFileInfo(image).absolutePath();
        // Only checked where the image's folder exists. A name containing ".image." would be a
        // temporary file left after the refusal.
        if (QFileInfo(imageFolder).isDir())   // no temporary file left beside it
            QVERIFY2(!entries(imageFolder).join(' ').contains(".image."), qPrintable(entries(imageFolder).join(' ')));
    }

    // The largest file the format holds; and data that does not compress, where every block
    // takes a little more than 4096 bytes, which the image buffer must allow for. Each in an
    // image of its own: the zeros of the large file would leave room to spare.
    void storesLargestFileAndIncompressibleData()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath("large/big"));
        QVERIFY(QDir().mkpath(dir.filePath("large")));
        // 16777215 = 4095 × 4096 + 4095, giving 4095 full blocks and a final block of 4095 bytes.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(16777215));
        // "KD" fills the last two bytes, so the final partial block holds data, not just zeros.
        QVERIFY(file.seek(16777213) && file.write("KD") == 2);
        file.close();
        // 3 MiB of noise is 768 blocks, and none of them shrinks when compressed.
        QVERIFY(writeFile(dir.filePath("noise/noise"), patternBytes(3 * 1024 * 1024, 4, true)));

        for (const char *source : {"large", "noise"}) {
            // Both sources write the same image path, one after the other.
            const QString image = dir.filePath("image");
            QString error;
            QCOMPARE(makeCramfs(dir.filePath(source), image, {}, &error), 0);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QVERIFY(checkAndExtract(image, dir.filePath("out")));
            QCOMPARE(snapshotTree(dir.filePath("out")), snapshotTree(dir.filePath(source)));
        }
    }

    void listsEntriesWhenAsked()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("src/B"), "bb"));
        QVERIFY(writeFile(dir.filePath("src/a/x"), ""));
        // "B" is readable and writable by its owner only, yet the listing below shows "0777" for
        // it.
        QVERIFY(QFile::setPermissions(dir.filePath("src/B"), QFile::ReadOwner | QFile::WriteOwner));
        // The listing goes to an anonymous temporary stream, which is rewound and read back after
        // makeCramfs.
        FILE *listing = std::tmpfile();
        QVERIFY(listing);
        CramfsOptions options;
        options.listing = listing;
        QCOMPARE(makeCramfs(dir.filePath("src"), dir.filePath("image"), options), 0);
        std::rewind(listing);
        // Zeroed, and read one byte short, so the text stays terminated.
        char buffer[1024] = {};
        const size_t n = std::fread(buffer, 1, sizeof buffer - 1, listing);
        std::fclose(listing);
        // The owner and group are formatted like the listing: the user id right-aligned in 5
        // columns, then the group id left-aligned in 3.
        const QString ids = QString::asprintf("%5u:%-3u", unsigned(getuid()), unsigned(getgid()));
        // "B" (0x42) is listed before "a" (0x61), and the contents of the folder "a" follow under
        // their own heading.
        const QString expected = QStringLiteral("root:\n"
                                                "f 0777         2 %1 B\n"
                                                "f 0777        16 %1 a\n"
                                                "a:\n"
                                                "f 0777         0 %1 x\n")
                                     .arg(ids);
        QCOMPARE(QString::fromUtf8(buffer, int(n)), expected);
        QVERIFY(checkAndExtract(dir.filePath("image"), dir.filePath("out")));
    }

    // Blocks are compressed on several threads; the image must not depend on how many.
    void sameImageWithAnyThreadCount()
    {
        QTemporaryDir dir;
        const QString src = dir.filePath("src");
        // 40 files in four folders, sized from 9000 to 126039 bytes, with every third one noise.
        for (int i = 0; i < 40; ++i)
            QVERIFY(writeFile(src + QStringLiteral("/d%1/f%2").arg(i % 4).arg(i),
                              patternBytes(9000 + 3001 * i, quint32(i), i % 3 == 0)));
        QByteArray first;
        // The one-thread image is extracted and checked once. The 2- and 3-thread images must then
        // equal it byte for byte.
        for (int threads : {1, 2, 3}) {
            CramfsOptions options;
            options.threads = threads;
            const QString image = dir.filePath(QStringLiteral("image%1").arg(threads));
            QCOMPARE(makeCramfs(src, image, options), 0);
            if (first.isEmpty()) {
                first = fileBytes(image);
                QVERIFY(checkAndExtract(image, dir.filePath("out")));
                QCOMPARE(snapshotTree(dir.filePath("out")), snapshotTree(src));
            } else {
                QVERIFY2(fileBytes(image) == first, qPrintable(QStringLiteral("%1 threads").arg(threads)));
            }
        }
    }

    // quillmark-cli bounds --threads; when the system refuses threads (here: user nobody may
    // run 4 tasks) the image is made with those it got, the same image as with one thread.
    void threadsTheSystemRefuses()
    {
        for (const char *tool : {"setpriv", "prlimit"})
            QVERIFY2(!findTool(tool).isEmpty(), tool);
        // setpriv can change to another user only when run as root.
        QVERIFY2(::geteuid() == 0, "setpriv needs root to run quillmark-cli as user nobody");
        QTemporaryDir dir;
        // Everything nobody needs, in one folder it may read and write.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));
        const QString cli = dir.filePath("quillmark-cli");
        QVERIFY(QFile::copy(cliPath(), cli));
        const QString src = dir.filePath("src");
        for (int i = 0; i < 6; ++i)
            QVERIFY(writeFile(src + QStringLiteral("/f%1").arg(i), patternBytes(200000, quint32(i), i % 2 == 0)));
        const QString one = dir.filePath("one.img");
        // This one-thread image is the reference for the limited run.
        QCOMPARE(runTool(cli, {"cramfs", "--threads", "1", src, one}).exitCode, 0);

        const ToolRun refused = runTool(cli, {"cramfs", "--threads", "65", src, dir.filePath("x.img")});
        // 65 is one past the allowed maximum. The CLI exits with 2, names the range, and writes no
        // image.
        QCOMPARE(refused.exitCode, 2);
        QVERIFY2(refused.err.contains("from 0 (one per core) to 64"), refused.err.constData());
        QVERIFY(!QFile::exists(dir.filePath("x.img")));

        const QString limited = dir.filePath("limited.img");
        // Leak checking at exit needs a thread of its own, which the limit would refuse.
        const ToolRun run = runTool("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", findTool("prlimit"), "--nproc=4", cli, "cramfs", "--threads", "64", src, limited},
                                    "UTC", {"ASAN_OPTIONS=detect_leaks=0"});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        // The image made with the threads it got must equal the one-thread image.
        QCOMPARE(fileBytes(limited), fileBytes(one));
        QVERIFY(checkAndExtract(limited, dir.filePath("out")));
    }
};

QTEST_GUILESS_MAIN(TestCramfs)
#include "tst_cramfs.moc"
