#pragma once
// Config.ini beside the executable: the program's only configuration file, read-only.
//
// QUILLMARK_CONFIG in the environment names another file to read instead (tests and the
// demo use it, so they never touch the installed file).
#include <QString>
#include <QVariant>

// The folder of the running executable, without a trailing "/".
QString applicationDir();

// The configuration file in use.
QString configFilePath();

// Reads "section/key" from the configuration file, opened anew on every call so edits take
// effect without a restart; defaultValue when the file, section or key is absent.
QVariant configValue(const QString &key, const QVariant &defaultValue = QVariant());
