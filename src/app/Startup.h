#pragma once
// The start-up steps of the program that need no widgets: language, style sheet, font, paths.
//
// Files that are missing, unreadable or malformed never stop the start: the program runs with
// its defaults (English, the platform look, no icon). Each step says what went wrong as one
// line "FILE: problem", and the entry points write those lines to standard error.
#include <QString>
#include <QStringList>

class QTranslator;

// A style sheet or translation file is at most this large; anything above is not one.
constexpr qint64 kMaxStyleSheetBytes = 4 * 1024 * 1024;
constexpr qint64 kMaxTranslationBytes = 64 * 1024 * 1024;

// The translation file for a themes/Solution value ("SimpChinese", "Russian", "TradChinese",
// compared case-sensitively), as a path under appDir; empty for any other value (English).
QString translationFileFor(const QString &appDir, const QString &solution);

// Qt's own translation (file dialogs, standard buttons) for a themes/Solution value, as a path under
// appDir ("/language/qtbase_ru.qm", ...); empty for English.
QString qtTranslationFileFor(const QString &appDir, const QString &solution);

// Loads the translation chosen by solution into translator. False when the value is empty (English),
// names no language or the file cannot be loaded (then *problem says why, naming the
// configuration file for an unknown value); the caller installs the translator either way.
bool loadTranslation(QTranslator &translator, const QString &appDir, const QString &solution,
                     QString *problem = nullptr);

// The application style sheet: appDir/skin/default/style.ss read as local 8-bit text, every
// "@skinpath" (case-sensitive) replaced with appDir. Empty when the file cannot be read (then
// *problem says why).
QString loadStyleSheet(const QString &appDir, QString *problem = nullptr);
QString replaceSkinPath(QString styleSheet, const QString &appDir);

QString windowIconPath(const QString &appDir);
QString titleBarPagePath(const QString &appDir);

// The skin under appDir/skin/default: the style sheet, and one line for each of its files that
// cannot be used (style sheet, icon, title-bar page); a missing skin folder is one line alone.
struct Skin {
    QString styleSheet;
    QStringList problems;
};
Skin loadSkin(const QString &appDir);

// Adds appDir/plugins to the plug-in search path and sets the program's font family.
void prepareApplication(const QString &appDir);

// Writes each non-empty line to standard error as "PROGRAM: line".
void printStartupProblems(const QStringList &problems);
