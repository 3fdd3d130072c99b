// Quillmark's entry point: prepares the application, shows the main window, runs the loop.
#include "app/AppConfig.h"
#include "app/Startup.h"
#include "ui/CMyMainTop.h"
#include "ui/Tolvane.h"
#include "ui/WebEngineSetup.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char *argv[])
{
    prepareWebEngine();
    QApplication app(argc, argv);
    // The skin and the translations: beside the executable, or in the installation's share folder.
    const QString filesDir = runtimeFilesDir();

    // 8-bit text is read in the local code page through base/LocalText.h; Qt 6 needs no codec set.
    prepareApplication(applicationDir());

    // Problems with the program's own files go to standard error; it starts with its defaults.
    // An installed (read-only) program keeps the user's settings in the user's own folder.
    QStringList problems{prepareUserConfig()};
    problems << configFileProblem();
    const QString solution = configValue(QStringLiteral("themes/Solution"), QString()).toString();
    QTranslator translator;
    QString translationProblem;
    loadTranslation(translator, filesDir, solution, &translationProblem);
    problems << translationProblem;
    QApplication::installTranslator(&translator);
    // Qt's own dialogs (the file dialog of Browse and Export) in the same language: Qt's
    // translation beside ours, else the one in Qt's folder; English when neither is there.
    QTranslator qtTranslator;
    const QString qtFile = qtTranslationFileFor(filesDir, solution);
    if (!qtFile.isEmpty()
        && (qtTranslator.load(qtFile)
            || qtTranslator.load(QFileInfo(qtFile).fileName(), QLibraryInfo::path(QLibraryInfo::TranslationsPath))))
        QApplication::installTranslator(&qtTranslator);

    const Skin skin = loadSkin(filesDir);
    printStartupProblems(problems + skin.problems);

    auto *window = new Tolvane;
    app.setStyleSheet(skin.styleSheet);
    QApplication::setWindowIcon(QIcon(windowIconPath(filesDir)));

    window->setWindowTitle(QObject::tr("Quillmark"));
    window->show();
    // The window first; the web title bar loads behind the plain one once it has been drawn.
    window->mainTop()->loadPageWhenShown();
    // For checks of an installation and of start-up: end once the title bar has settled,
    // saying which one it is and which translation the texts come from.
    if (qEnvironmentVariable("QUILLMARK_EXIT_AFTER_START") == QLatin1String("1")) {
        const QString texts = translator.isEmpty() ? QStringLiteral("English") : translator.language();
        QObject::connect(window->mainTop(), &CMyMainTop::webTitleBarSettled, &app, [texts](bool web) {
            printStartupProblems({QStringLiteral("started with the %1 title bar, texts: %2")
                                      .arg(web ? QStringLiteral("web") : QStringLiteral("plain"), texts)});
            QCoreApplication::exit(0);
        });
    }
    const int result = app.exec();
    delete window;
    return result;
}
