/*
 * Maps the themes/Solution value to translation files through one table, loads a translation only
 * after a size-and-type check, reads the skin's style sheet and checks its icon and title-bar
 * page, and sets the font and plug-in path. Each step returns or collects "FILE: problem" lines
 * instead of failing. printStartupProblems writes the non-empty ones to standard error, so callers
 * can gather every step's result before printing.
 */
#include "app/Startup.h"

#include "app/AppConfig.h"
#include "base/LocalText.h"
#include "base/PosixFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QStringList>
#include <QTranslator>

#include <cstdio>

namespace {
const char kFontFamily[] = "Microsoft Yahei";

struct Language {
    const char *solution;
    const char *file;
    const char *qtFile;   // Qt's own texts
};
// One row per supported Solution value; translationFileFor and qtTranslationFileFor read the same
// row, so a new language needs both of its file names here.
const Language kLanguages[] = {
    {"SimpChinese", "/language/tolvane_zh.qm", "/language/qtbase_zh_CN.qm"},
    {"Russian", "/language/Russian.qm", "/language/qtbase_ru.qm"},
    {"TradChinese", "/language/TradChinese.qm", "/language/qtbase_zh_TW.qm"},
};
}   // namespace

QString translationFileFor(const QString &appDir, const QString &solution)
{
    for (const Language &language : kLanguages) {
        // Exact, case-sensitive match: "russian" finds no row and yields an empty path, which
        // callers treat as English.
        if (solution == QLatin1String(language.solution))
            return appDir + QLatin1String(language.file);
    }
    return QString();
}

QString qtTranslationFileFor(const QString &appDir, const QString &solution)
{
    for (const Language &language : kLanguages) {
        if (solution == QLatin1String(language.solution))
            return appDir + QLatin1String(language.qtFile);
    }
    return QString();
}

bool loadTranslation(QTranslator &translator, const QString &appDir, const QString &solution,
                     QString *problem)
{
    const QString file = translationFileFor(appDir, solution);
    if (file.isEmpty()) {
        // An empty Solution is the plain English choice and is not reported; only a value that
        // names no row gets a message listing the known ones.
        if (problem && !solution.isEmpty()) {
            QStringList known;
            for (const Language &language : kLanguages)
                known << QLatin1String(language.solution);
            *problem = QStringLiteral("%1: Solution=%2 of [themes] names no language (%3); the texts stay in English")
                           .arg(configFilePath(), solution, known.join(QStringLiteral(", ")));
        }
        return false;
    }
    // Checked first: the translator would block on a FIFO and map a file of any size.
    QString why;
    if (!readSmallFile(file, kMaxTranslationBytes, nullptr, &why)) {
        if (problem)
            *problem = QStringLiteral("%1: %2; the texts stay in English").arg(file, why);
        return false;
    }
    // Reached only for a file that passed the size check; a file of an acceptable size that the
    // translator cannot parse still fails here.
    if (!translator.load(file)) {
        if (problem)
            *problem = QStringLiteral("%1: is not a translation file; the texts stay in English").arg(file);
        return false;
    }
    return true;
}

QString replaceSkinPath(QString styleSheet, const QString &appDir)
{
    // Example: "url(@skinpath/skin/default/a.png)" with appDir "/opt/q" becomes
    // "url(/opt/q/skin/default/a.png)".
    return styleSheet.replace(QStringLiteral("@skinpath"), appDir, Qt::CaseSensitive);
}

QString loadStyleSheet(const QString &appDir, QString *problem)
{
    const QString path = QStringLiteral("%1/skin/default/style.ss").arg(appDir);
    QByteArray bytes;
    QString why;
    if (!readSmallFile(path, kMaxStyleSheetBytes, &bytes, &why)) {
        if (problem)
            *problem = QStringLiteral("%1: %2; the program runs with the platform look").arg(path, why);
        return QString();
    }
    // The style sheet's bytes are decoded in the local code page, not as UTF-8.
    return replaceSkinPath(fromLocalText(bytes), appDir);
}

QString windowIconPath(const QString &appDir)
{
    return appDir + QStringLiteral("/skin/default/icon/icon.ico");
}

QString titleBarPagePath(const QString &appDir)
{
    return appDir + QStringLiteral("/skin/default/logo.html");
}

Skin loadSkin(const QString &appDir)
{
    Skin skin;
    const QString folder = appDir + QStringLiteral("/skin/default");
    // Without the folder every later check would fail too, so one line stands for all of them and
    // the style sheet stays empty.
    if (!QFileInfo(folder).isDir()) {
        skin.problems << QStringLiteral("%1: the skin folder does not exist; the program runs with the platform "
                                        "look, no icon and an empty title bar")
                             .arg(folder);
        return skin;
    }
    QString problem;
    skin.styleSheet = loadStyleSheet(appDir, &problem);
    if (!problem.isEmpty())
        skin.problems << problem;
    // The icon and the title-bar page are only checked for readability here; no bytes are kept.
    if (!readSmallFile(windowIconPath(appDir), kMaxStyleSheetBytes, nullptr, &problem))
        skin.problems << QStringLiteral("%1: %2; the windows have no icon").arg(windowIconPath(appDir), problem);
    if (!readSmallFile(titleBarPagePath(appDir), kMaxStyleSheetBytes, nullptr, &problem))
        skin.problems << QStringLiteral("%1: %2; the title bar stays empty").arg(titleBarPagePath(appDir), problem);
    return skin;
}

void printStartupProblems(const QStringList &problems)
{
    // Works before a QCoreApplication exists, using a fixed name then.
    const QString program = QCoreApplication::instance() ? QCoreApplication::applicationName()
                                                         : QStringLiteral("quillmark");
    for (const QString &problem : problems) {
        // Callers pass results that are empty when a step succeeded, so those are skipped rather
        // than printed as bare "PROGRAM: " lines.
        if (problem.isEmpty())
            continue;
        // Written as UTF-8 through fwrite, whatever the local code page is.
        const QByteArray line = (program + QStringLiteral(": ") + problem + QLatin1Char('\n')).toUtf8();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    }
    std::fflush(stderr);
}

void prepareApplication(const QString &appDir)
{
    QCoreApplication::addLibraryPath(appDir + QStringLiteral("/plugins"));

    // The family may not exist on this system; then the nearest installed family
    // (for Chinese texts, the CJK fonts) stands in for it.
    QFont font = QGuiApplication::font();
    font.setFamily(QString::fromLatin1(kFontFamily));
    QFont::insertSubstitutions(font.family(),
                               {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans")});
    QGuiApplication::setFont(font);
}
