/*
 * Tests the configuration reader, installationRoot and copyConfigOnce. Each configuration test
 * writes a file into a temporary folder and points QUILLMARK_CONFIG at it, then checks what
 * configValue returns and what configFileProblem reports. The variable stays set after a test
 * ends, so every test that reads the configuration sets it first, and readers must not depend on a
 * path left by an earlier test whose folder is already gone.
 */
#include "app/AppConfig.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TestAppConfig : public QObject {
    Q_OBJECT
private slots:
    void readsKeysAndDefaults()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Config.ini");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Keys are read as section/key, so Date under [Patch] is asked for as "Patch/Date".
        file.write("[themes]\nSolution=Russian\n[Patch]\nDate=20150307\n");
        file.close();
        qputenv("QUILLMARK_CONFIG", path.toUtf8());

        QCOMPARE(configFilePath(), path);
        QCOMPARE(configValue("themes/Solution", "").toString(), QString("Russian"));
        QCOMPARE(configValue("Patch/Date", 0).toInt(), 20150307);
        // A key absent from the file gives the default passed in.
        QCOMPARE(configValue("Patch/Model", "none").toString(), QString("none"));

        // Opened anew on every read: an edit is seen at once.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The rewritten file no longer has [themes], so the old Solution must be gone on the next
        // read rather than kept from before.
        file.write("[Patch]\nModel=NVR\n");
        file.close();
        QCOMPARE(configValue("Patch/Model", "").toString(), QString("NVR"));
        QCOMPARE(configValue("themes/Solution", "").toString(), QString());
    }

    void missingFileGivesDefaults()
    {
        // No file at that path: every read falls back to its default, and the problem names the
        // path as given.
        qputenv("QUILLMARK_CONFIG", "/nonexistent/Config.ini");
        QCOMPARE(configValue("themes/Solution", "").toString(), QString());
        QCOMPARE(configValue("Patch/Date", 0).toInt(), 0);
        QCOMPARE(configFileProblem(), QString("/nonexistent/Config.ini: does not exist; every setting takes its default"));
    }

    // A malformed line is reported with its number; the settings around it are still read.
    void malformedFileKeepsWhatCanBeRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Config.ini");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("; settings\n[themes]\nSolution=Russian\n# not a comment here\n[Patch]\nDate=20150307\n");
        file.close();
        qputenv("QUILLMARK_CONFIG", path.toUtf8());
        QCOMPARE(configFileProblem(), path + ": line 4 is not a [section], key=value or ; comment; the settings that "
                                             "can be read are used, the others take their defaults");
        QCOMPARE(configValue("themes/Solution", "").toString(), QString("Russian"));
        QCOMPARE(configValue("Patch/Date", 0).toInt(), 20150307);
    }

    // Every malformed line is named, up to five, and how many more there are.
    void malformedLinesAreNamed_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("lines");
        QTest::newRow("two") << QByteArray("[a]\nx\nk=v\n[b\n") << "lines 2 and 4 are";
        QTest::newRow("five") << QByteArray("1\n2\n3\n[a]\n5\n6\n") << "lines 1, 2, 3, 5 and 6 are";
        // Seven bad lines, 1 to 7, before a good one: the first five are named and the other two
        // are counted.
        QTest::newRow("seven") << QByteArray("1\n2\n3\n4\n5\n6\n7\nk=v\n") << "lines 1, 2, 3, 4, 5 and 2 more are";
    }

    void malformedLinesAreNamed()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, lines);
        QTemporaryDir dir;
        const QString path = dir.filePath("Config.ini");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        qputenv("QUILLMARK_CONFIG", path.toUtf8());
        QCOMPARE(configFileProblem(), path + ": " + lines + " not a [section], key=value or ; comment; the "
                                                            "settings that can be read are used, the others take their defaults");
    }

    // The installed layout is told by the program's folder, also in a tree unpacked anywhere.
    void installationRootOfTheProgramsFolder_data()
    {
        QTest::addColumn<QString>("programDir");
        QTest::addColumn<QString>("root");
        // Only a program folder that ends exactly in the installed path gives a root, which is
        // whatever comes before that path. Every other folder, including one whose last name
        // merely starts the same, gives an empty root.
        QTest::newRow("installed") << "/usr/lib/quillmark"
                                   << "/";
        QTest::newRow("unpacked") << "/tmp/x/usr/lib/quillmark"
                                  << "/tmp/x";
        QTest::newRow("build tree") << "/work/build/bin"
                                    << "";
        QTest::newRow("a copy in /opt") << "/opt/quillmark"
                                        << "";
        QTest::newRow("a look-alike") << "/usr/lib/quillmark-old"
                                      << "";
    }

    void installationRootOfTheProgramsFolder()
    {
        QFETCH(QString, programDir);
        QFETCH(QString, root);
        QCOMPARE(installationRoot(programDir), root);
    }

    // Not a regular file of a sensible size: never opened for reading, so a FIFO cannot block.
    void unusableFileIsNotRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        QTest::newRow("fifo") << "fifo"
                              << "is not a regular file";
        QTest::newRow("folder") << "folder"
                                << "is not a regular file";
        // The file is the 26-byte valid start plus kMaxConfigBytes more bytes, so it is over the
        // limit even though it begins with a readable setting.
        QTest::newRow("too large") << "large"
                                   << "is larger than 1048576 bytes";
    }

    void unusableFileIsNotRead()
    {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString path = dir.filePath("Config.ini");
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "folder") {
            QVERIFY(QDir().mkdir(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[themes]\nSolution=Russian\n");
            // The QFile closes, and so flushes, at the end of this block, before the configuration
            // is read below.
            file.write(QByteArray(kMaxConfigBytes, ';'));
        }
        qputenv("QUILLMARK_CONFIG", path.toUtf8());
        // Even the valid first line of the too-large file is not used: an unusable file gives
        // defaults for everything.
        QCOMPARE(configValue("themes/Solution", "none").toString(), QString("none"));
        QCOMPARE(configFileProblem(), path + ": " + problem + "; every setting takes its default");
    }

    void cleanFileHasNoProblem()
    {
        // The configuration shipped in the build's output folder must parse with no problem at
        // all.
        qputenv("QUILLMARK_CONFIG", QFile::encodeName(qEnvironmentVariable("QUILLMARK_BIN") + "/Config.ini"));
        QCOMPARE(configFileProblem(), QString());
    }

    // The user's copy of the installed file: made once, byte for byte, and never overwritten;
    // an installed file that cannot be read makes none.
    void userCopyIsMadeOnce()
    {
        QTemporaryDir dir;
        const QString installed = dir.filePath("opt/Config.ini");
        const QString user = dir.filePath("home/.config/quillmark/Config.ini");
        QVERIFY(QDir().mkpath(dir.filePath("opt")));
        // The mixed line ends check that the copy is made byte for byte, with no line-end
        // conversion.
        const QByteArray content = "; installed\r\n[themes]\nSolution=Russian\n";
        QFile file(installed);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        // An empty problem means success. The user's folders did not exist before this call.
        QCOMPARE(copyConfigOnce(installed, user), QString());
        QFile copy(user);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), content);
        copy.close();

        QVERIFY(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
        copy.write("[themes]\nSolution=TradChinese\n");   // the user's edit
        copy.close();
        // The copy already exists, so this call succeeds and leaves the user's edit as it is.
        QCOMPARE(copyConfigOnce(installed, user), QString());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("[themes]\nSolution=TradChinese\n"));

        const QString otherUser = dir.filePath("other/quillmark/Config.ini");
        // A missing source gives a problem that starts with the source's path, and no copy is
        // made.
        const QString problem = copyConfigOnce(dir.filePath("opt/missing.ini"), otherUser);
        QVERIFY2(problem.startsWith(dir.filePath("opt/missing.ini") + ": "), qPrintable(problem));
        QVERIFY(!QFileInfo::exists(otherUser));
    }
};

// Runs the tests with a core application only, without a graphical one.
QTEST_GUILESS_MAIN(TestAppConfig)
#include "tst_appconfig.moc"
