#include "app/Startup.h"

#include "app/LocalText.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QTranslator>

namespace {
const char kFontFamily[] = "Microsoft Yahei";

struct Language {
    const char *solution;
    const char *file;
};
const Language kLanguages[] = {
    {"SimpChinese", "/language/tolvane_zh.qm"},
    {"Russian", "/language/Russian.qm"},
    {"TradChinese", "/language/TradChinese.qm"},
};
} // namespace

QString translationFileFor(const QString &appDir, const QString &solution)
{
    for (const Language &language : kLanguages) {
        if (solution == QLatin1String(language.solution))
            return appDir + QLatin1String(language.file);
    }
    return QString();
}

bool loadTranslation(QTranslator &translator, const QString &appDir, const QString &solution)
{
    const QString file = translationFileFor(appDir, solution);
    return !file.isEmpty() && translator.load(file);
}

QString replaceSkinPath(QString styleSheet, const QString &appDir)
{
    return styleSheet.replace(QStringLiteral("@skinpath"), appDir, Qt::CaseSensitive);
}

QString loadStyleSheet(const QString &appDir)
{
    QFile file(QStringLiteral("%1/skin/default/style.ss").arg(appDir));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString text = fromLocalText(file.readAll());
    file.close();
    return replaceSkinPath(text, appDir);
}

QString windowIconPath(const QString &appDir)
{
    return appDir + QStringLiteral("/skin/default/icon/icon.ico");
}

QString titleBarPagePath(const QString &appDir)
{
    return appDir + QStringLiteral("/skin/default/logo.html");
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
