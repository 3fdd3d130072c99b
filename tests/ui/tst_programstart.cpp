// The desktop program started as a whole (offscreen): it opens with its window, then settles its
// title bar: the web one with the lean engine settings, the plain one, with the reason on
// standard error, when the web engine cannot start (run as root with the engine's sandbox on,
// the engine's helper program missing, the web title bar's library missing). Either way it ends
// cleanly: the engine never takes the program down.
#include "support/ProcessRun.h"

#include <QFile>
#include <QtTest>

#include <unistd.h>

class TestProgramStart : public QObject {
    Q_OBJECT
private slots:
    void settlesItsTitleBar_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<bool>("needsRoot");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("withoutLibrary");   // the program alone in a folder with its skin
        const QStringList engineDefaults{"QTWEBENGINE_CHROMIUM_FLAGS", "QTWEBENGINE_DISABLE_SANDBOX",
                                         "QT_QUICK_BACKEND", "QT_XCB_GL_INTEGRATION"};
        QTest::newRow("lean engine") << engineDefaults << false
                                     << "started with the web title bar" << QString() << false;
        QTest::newRow("root, sandbox on")
            << QStringList{"QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu", "QTWEBENGINE_DISABLE_SANDBOX"}
            << true << "started with the plain title bar"
            << "the web engine does not run as root with its sandbox on" << false;
        QTest::newRow("no helper program")
            << QStringList{"QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --disable-gpu",
                           "QTWEBENGINE_PROCESS_PATH=/nonexistent/QtWebEngineProcess"}
            << false << "started with the plain title bar"
            << "QtWebEngineProcess was not found" << false;
        QTest::newRow("no title bar library")
            << engineDefaults << false << "started with the plain title bar"
            << "its library quillmark_webtitlebar could not be loaded" << true;
    }
    void settlesItsTitleBar()
    {
        QFETCH(QStringList, environment);
        QFETCH(bool, needsRoot);
        QFETCH(QString, expected);
        QFETCH(QString, reason);
        QFETCH(bool, withoutLibrary);
        if (needsRoot && geteuid() != 0)
            QSKIP("the engine refuses only root");
        const QString bin = qEnvironmentVariable("QUILLMARK_BIN");
        QString program = bin + "/quillmark";
        QTemporaryDir folder;
        if (withoutLibrary) {
            program = folder.filePath("quillmark");
            QVERIFY(QFile::copy(bin + "/quillmark", program));
            QVERIFY(QFile::setPermissions(program, QFile::permissions(bin + "/quillmark")));
            for (const char *runtime : {"skin", "Config.ini"})
                QVERIFY(QFile::link(bin + "/" + runtime, folder.filePath(runtime)));
        }
        QTemporaryDir home;
        ProcessOptions options;
        options.environment = environment
                           << "QUILLMARK_EXIT_AFTER_START=1"
                           << "QT_QPA_PLATFORM=offscreen"
                           << "QUILLMARK_SEARCHDESTINATIONS=127.0.0.1:9"
                           << "HOME=" + home.path()
                           << "XDG_CONFIG_HOME=" + home.path() + "/config"
                           << "XDG_CACHE_HOME=" + home.path() + "/cache"
                           << "XDG_DATA_HOME=" + home.path() + "/data";
        // The engine's own allocations are recognised (and suppressed) by its library in the
        // stack, which the fast unwinder cannot see through the engine's frames.
        options.environment << "LSAN_OPTIONS=" + qEnvironmentVariable("LSAN_OPTIONS") + ":fast_unwind_on_malloc=0";
        options.timeoutMs = 120000;
        const ProcessRun run = runProcess(program, {}, options);
        const QString err = QString::fromLocal8Bit(run.err);
        QVERIFY2(run.succeeded(), qPrintable(err));
        QVERIFY2(err.contains("quillmark: " + expected), qPrintable(err));
        if (reason.isEmpty())
            QVERIFY2(!err.contains("title bar is off"), qPrintable(err));
        else
            QVERIFY2(err.contains("quillmark: the web title bar is off: ") && err.contains(reason),
                     qPrintable(err));
        QVERIFY2(!err.contains("skin") && !err.contains("Config.ini"), qPrintable(err));
    }

    // The program starts without the web engine's libraries: only the web title bar's library,
    // loaded after the first window, brings them in.
    void programDoesNotLinkTheWebEngine()
    {
        const QString bin = qEnvironmentVariable("QUILLMARK_BIN");
        const ProcessRun program = runProcess("ldd", {bin + "/quillmark"});
        QVERIFY2(program.succeeded(), program.err.constData());
        QVERIFY(program.out.contains("libQt6Widgets"));
        QVERIFY2(!program.out.contains("WebEngine"), program.out.constData());
        const ProcessRun library = runProcess("ldd", {bin + "/libquillmark_webtitlebar.so"});
        QVERIFY2(library.succeeded(), library.err.constData());
        QVERIFY(library.out.contains("libQt6WebEngineWidgets"));
    }
};

QTEST_GUILESS_MAIN(TestProgramStart)
#include "tst_programstart.moc"
