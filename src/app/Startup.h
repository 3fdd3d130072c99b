#pragma once
// The start-up steps of the program that need no widgets: language, style sheet, font, paths.
#include <QString>

class QTranslator;

// The translation file for a themes/Solution value ("SimpChinese", "Russian", "TradChinese",
// compared case-sensitively), as a path under appDir; empty for any other value (English).
QString translationFileFor(const QString &appDir, const QString &solution);

// Loads the translation chosen by solution into translator. False when the value names no
// language or the file cannot be loaded; the caller installs the translator either way.
bool loadTranslation(QTranslator &translator, const QString &appDir, const QString &solution);

// The application style sheet: appDir/skin/default/style.ss read as local 8-bit text, every
// "@skinpath" (case-sensitive) replaced with appDir. Empty when the file cannot be read.
QString loadStyleSheet(const QString &appDir);
QString replaceSkinPath(QString styleSheet, const QString &appDir);

QString windowIconPath(const QString &appDir);
QString titleBarPagePath(const QString &appDir);

// Adds appDir/plugins to the plug-in search path and sets the program's font family.
void prepareApplication(const QString &appDir);
