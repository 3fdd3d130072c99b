/*
 * Tests what the program does at startup: which language file a Solution value chooses, and
 * loading it with the reason given when that fails. It also tests reading the skin folder,
 * replacing @skinpath in the style sheet, and the completeness of the shipped skin. Tests that use
 * binDir read the build's output folder from QUILLMARK_BIN. Those that need the compiled
 * translations are skipped when that folder has no language directory. QUILLMARK_CONFIG is set
 * only where a message names the configuration file, and unset again afterwards.
 */
#include "app/AppConfig.h"
#include "app/Startup.h"

#include <QDir>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <sys/stat.h>

namespace {
QString binDir()
{
    // Empty when QUILLMARK_BIN is not set.
    return qEnvironmentVariable("QUILLMARK_BIN");
}

// Creates the parent folders first. A failed QVERIFY returns from this helper only, but the
// failure is still recorded for the test.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}
}   // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void languageFileBySolution_data()
    {
        QTest::addColumn<QString>("solution");
        QTest::addColumn<QString>("file");
        // Only these three exact spellings choose a file; case and spaces are not normalised.
        // SimpChinese maps to a file of a different name. Any other value, empty included, gives
        // an empty path, meaning English.
        QTest::newRow("simplified") << "SimpChinese"
                                    << "/language/tolvane_zh.qm";
        QTest::newRow("russian") << "Russian"
                                 << "/language/Russian.qm";
        QTest::newRow("traditional") << "TradChinese"
                                     << "/language/TradChinese.qm";
        QTest::newRow("lower case") << "russian"
                                    << "";
        QTest::newRow("upper case") << "SIMPCHINESE"
                                    << "";
        QTest::newRow("trailing space") << "Russian "
                                        << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("english") << "English"
                                 << "";
    }

    void languageFileBySolution()
    {
        QFETCH(QString, solution);
        QFETCH(QString, file);
        // The folder need not exist, since only the path is built. Example: "Russian" gives
        // "/opt/q/language/Russian.qm".
        const QString expected = file.isEmpty() ? QString() : "/opt/q" + file;
        QCOMPARE(translationFileFor("/opt/q", solution), expected);
    }

    // The built translations: the chosen language is really loaded, any other value is English.
    void loadsBuiltTranslations_data()
    {
        QTest::addColumn<QString>("solution");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QString>("question");
        QTest::newRow("SimpChinese") << "SimpChinese" << true << QString::fromUtf8("确定要退出吗？");
        QTest::newRow("TradChinese") << "TradChinese" << true << QString::fromUtf8("確定要退出嗎？");
        QTest::newRow("Russian") << "Russian" << true << QString::fromUtf8("Вы уверены, что хотите выйти?");
        // A wrong-case value loads nothing. The translator then has no text for the question and
        // returns an empty string.
        QTest::newRow("russian") << "russian" << false << "";
    }

    void loadsBuiltTranslations()
    {
        QFETCH(QString, solution);
        QFETCH(bool, loads);
        QFETCH(QString, question);
        if (!QFileInfo::exists(binDir() + "/language"))
            QSKIP("translations are built with the desktop program only");
        QTranslator translator;
        QCOMPARE(loadTranslation(translator, binDir(), solution), loads);
        QCOMPARE(translator.translate("CMyMainTop", "Are you sure you want to exit?"), question);
    }

    // Qt's own texts (the file dialog of Browse and Export) come in the same language, from Qt's
    // translation copied beside ours.
    void qtsOwnTextsAreTranslated_data()
    {
        QTest::addColumn<QString>("solution");
        QTest::addColumn<QString>("open");
        QTest::newRow("SimpChinese") << "SimpChinese" << QString::fromUtf8("打开(&O)");
        QTest::newRow("Russian") << "Russian" << QString::fromUtf8("&Открыть");
        QTest::newRow("TradChinese") << "TradChinese" << QString::fromUtf8("開啟(&O)");
        // No Solution gives no file for Qt's own texts either, which the comparison of emptiness
        // below checks.
        QTest::newRow("English") << "" << QString();
    }

    void qtsOwnTextsAreTranslated()
    {
        QFETCH(QString, solution);
        QFETCH(QString, open);
        if (!QFileInfo::exists(binDir() + "/language"))
            QSKIP("translations are built with the desktop program only");
        const QString file = qtTranslationFileFor(binDir(), solution);
        QCOMPARE(file.isEmpty(), solution.isEmpty());
        if (file.isEmpty())
            return;
        QTranslator translator;
        QVERIFY2(translator.load(file), qPrintable(file));
        QCOMPARE(translator.translate("QFileDialog", "&Open"), open);
    }

    // A language file that cannot be loaded leaves the texts in English and says why, naming
    // the file.
    void languageFileProblems_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        QTest::newRow("missing") << "missing"
                                 << "does not exist";
        QTest::newRow("corrupt") << "corrupt"
                                 << "is not a translation file";
        QTest::newRow("empty") << "empty"
                               << "is not a translation file";
        QTest::newRow("fifo") << "fifo"
                              << "is not a regular file";
        QTest::newRow("folder") << "folder"
                                << "is not a regular file";
    }

    void languageFileProblems()
    {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString file = dir.filePath("language/Russian.qm");
        QDir().mkpath(dir.filePath("language"));
        // Each kind leaves something that cannot be loaded at the path: junk bytes, an empty file,
        // a FIFO, a folder, or nothing at all for "missing".
        if (kind == "corrupt")
            writeFile(file, QByteArray("\x3c\xb8\x64\x18 not really a translation").repeated(50));
        else if (kind == "empty")
            writeFile(file, QByteArray());
        else if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        else if (kind == "folder")
            QVERIFY(QDir().mkdir(file));
        QTranslator translator;
        QString reported;
        // The reason comes back through the optional last argument, and the translator is left
        // with nothing loaded.
        QVERIFY(!loadTranslation(translator, dir.path(), "Russian", &reported));
        QVERIFY(translator.isEmpty());
        QCOMPARE(reported, file + ": " + problem + "; the texts stay in English");
    }

    // A Solution that names no language is said, naming the configuration file; none at all
    // is simply English.
    void unknownSolutionIsNamed_data()
    {
        QTest::addColumn<QString>("solution");
        QTest::addColumn<QString>("problem");
        const QString config = "/etc/q/Config.ini";
        // An empty Solution loads nothing and reports nothing, since English is then what was
        // asked for.
        QTest::newRow("not set") << ""
                                 << "";
        QTest::newRow("English") << "English"
                                 << config + ": Solution=English of [themes] names no language (SimpChinese, Russian, "
                                             "TradChinese); the texts stay in English";
        QTest::newRow("wrong case") << "russian"
                                    << config + ": Solution=russian of [themes] names no language (SimpChinese, Russian, "
                                                "TradChinese); the texts stay in English";
    }

    void unknownSolutionIsNamed()
    {
        QFETCH(QString, solution);
        QFETCH(QString, problem);
        // The path does not exist; it is only the name the problem text must quote.
        qputenv("QUILLMARK_CONFIG", "/etc/q/Config.ini");
        QTranslator translator;
        QString reported;
        QVERIFY(!loadTranslation(translator, binDir(), solution, &reported));
        QVERIFY(translator.isEmpty());
        QCOMPARE(reported, problem);
        qunsetenv("QUILLMARK_CONFIG");
    }

    // The skin: a missing folder is one line; otherwise one line per file that cannot be used.
    void skinProblems()
    {
        QTemporaryDir dir;
        const QString skin = dir.filePath("skin/default");
        Skin loaded = loadSkin(dir.path());
        // With no skin folder, the style sheet stays empty and a single problem line covers the
        // whole skin.
        QCOMPARE(loaded.problems, QStringList{skin + ": the skin folder does not exist; the program runs with the "
                                                     "platform look, no icon and an empty title bar"});
        QCOMPARE(loaded.styleSheet, QString());

        // With the style sheet and title page present, the missing icon is the only problem left.
        writeFile(skin + "/style.ss", "QWidget{image:url(@skinpath/a.png)}");
        writeFile(skin + "/logo.html", "<html></html>");
        loaded = loadSkin(dir.path());
        // @skinpath becomes the folder passed to loadSkin, not the skin folder: "@skinpath/a.png"
        // becomes dir/a.png.
        QCOMPARE(loaded.styleSheet, "QWidget{image:url(" + dir.path() + "/a.png)}");
        QCOMPARE(loaded.problems, QStringList{skin + "/icon/icon.ico: does not exist; the windows have no icon"});

        QVERIFY(QFile::remove(skin + "/style.ss"));
        // A FIFO takes the style sheet's place under the same name, and the title page is removed.
        QCOMPARE(::mkfifo(QFile::encodeName(skin + "/style.ss").constData(), 0600), 0);
        QVERIFY(QFile::remove(skin + "/logo.html"));
        loaded = loadSkin(dir.path());   // returns at once: the FIFO is not opened for reading
        QCOMPARE(loaded.styleSheet, QString());
        // Problems come in a fixed order: style sheet, icon, then title page.
        QCOMPARE(loaded.problems,
                 (QStringList{skin + "/style.ss: is not a regular file; the program runs with the platform look",
                              skin + "/icon/icon.ico: does not exist; the windows have no icon",
                              skin + "/logo.html: does not exist; the title bar stays empty"}));
    }

    void shippedSkinHasNoProblems()
    {
        // The shipped skin must load cleanly and give the same style sheet as loadStyleSheet on
        // its own.
        const Skin skin = loadSkin(binDir());
        QCOMPARE(skin.problems, QStringList());
        QCOMPARE(skin.styleSheet, loadStyleSheet(binDir()));
    }

    void configWithoutThemesIsEnglish()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath("Config.ini");
        // A configuration with no [themes] section gives an empty Solution and so no translation
        // file.
        writeFile(ini, "[Patch]\nModel=NVR\nDate=20150307\n");
        qputenv("QUILLMARK_CONFIG", ini.toUtf8());
        const QString solution = configValue("themes/Solution", QString()).toString();
        // Unset at once, so that the following checks and later tests do not read this file.
        qunsetenv("QUILLMARK_CONFIG");
        QCOMPARE(solution, QString());
        QCOMPARE(translationFileFor(binDir(), solution), QString());
    }

    void styleSheetSkinPath()
    {
        QTemporaryDir dir;
        // The first line is UTF-8 bytes that must come out as the same text decoded with fromUtf8.
        // The last line's marker is spelt in a different case and must be left untouched, so
        // replacement is case-sensitive.
        writeFile(dir.filePath("skin/default/style.ss"),
                  "/* \xc3\xa9t\xc3\xa9 */\n"
                  "QComboBox::down-arrow{image:url(@skinpath/skin/default/a.png)}\n"
                  "QCheckBox::indicator{image:url(@skinpath/b.png);border-image:url(@skinpath/c.png)}\n"
                  "QLabel{image:url(@SkinPath/d.png)}\n");
        const QString app = dir.path();
        const QString expected = QString::fromUtf8("/* été */\n")
                               + "QComboBox::down-arrow{image:url(" + app + "/skin/default/a.png)}\n"
                               + "QCheckBox::indicator{image:url(" + app + "/b.png);border-image:url(" + app + "/c.png)}\n"
                               + "QLabel{image:url(@SkinPath/d.png)}\n";
        QCOMPARE(loadStyleSheet(app), expected);
    }

    void missingStyleSheetIsEmpty()
    {
        QTemporaryDir dir;
        // No style sheet file gives an empty string, not an error.
        QCOMPARE(loadStyleSheet(dir.path()), QString());
    }

    // The shipped skin: every picture the style sheet names exists, and the icon is readable.
    void shippedSkinIsComplete()
    {
        const QString styleSheet = loadStyleSheet(binDir());
        QVERIFY(!styleSheet.isEmpty());
        QVERIFY(!styleSheet.contains("@skinpath"));
        // Captures everything inside url( ) up to the first closing bracket; after replacement
        // this is a file path checked as it stands.
        static const QRegularExpression url("url\\(([^)]*)\\)");
        int pictures = 0;
        for (const QRegularExpressionMatch &match : url.globalMatch(styleSheet)) {
            QVERIFY2(QFile::exists(match.captured(1)), qPrintable(match.captured(1)));
            ++pictures;
        }
        // A style sheet with no pictures would pass the loop vacuously, so at least one must have
        // been checked.
        QVERIFY(pictures > 0);

        QImageReader icon(windowIconPath(binDir()));
        QVERIFY2(icon.canRead(), qPrintable(icon.errorString()));
        // The window icon file must hold at least two images.
        QVERIFY(icon.imageCount() >= 2);
        QVERIFY(QFile::exists(titleBarPagePath(binDir())));
    }
};

// Runs without a graphical application; reading the icon with QImageReader still works there.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
