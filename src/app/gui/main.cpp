// Quillmark's entry point: prepares the application, shows the main window, runs the loop.
#include "app/AppConfig.h"
#include "app/Startup.h"
#include "ui/Tolvane.h"

#include <QApplication>
#include <QIcon>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString appDir = applicationDir();

    // 8-bit text is read in the local code page through app/LocalText.h; Qt 6 needs no codec set.
    prepareApplication(appDir);

    // Problems with the program's own files go to standard error; it starts with its defaults.
    QStringList problems{configFileProblem()};
    const QString solution = configValue(QStringLiteral("themes/Solution"), QString()).toString();
    QTranslator translator;
    QString translationProblem;
    loadTranslation(translator, appDir, solution, &translationProblem);
    problems << translationProblem;
    QApplication::installTranslator(&translator);

    const Skin skin = loadSkin(appDir);
    printStartupProblems(problems + skin.problems);

    auto *window = new Tolvane;
    app.setStyleSheet(skin.styleSheet);
    QApplication::setWindowIcon(QIcon(windowIconPath(appDir)));

    window->setWindowTitle(QObject::tr("Quillmark"));
    window->show();
    const int result = app.exec();
    delete window;
    return result;
}
