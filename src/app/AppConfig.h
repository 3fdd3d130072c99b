#pragma once
// Config.ini beside the executable: the program's only configuration file, read-only.
//
// QUILLMARK_CONFIG in the environment names another file to read instead (tests and the
// demo use it, so they never touch the installed file).
#include <QString>
#include <QVariant>

// A configuration file is a few kilobytes; anything above this is not one.
constexpr qint64 kMaxConfigBytes = 1024 * 1024;

// The folder of the running executable, without a trailing "/".
QString applicationDir();

// The configuration file in use.
QString configFilePath();

// Reads "section/key" from the configuration file, opened anew on every call so edits take
// effect without a restart; defaultValue when the file, section or key is absent. A file that
// is not a regular file of at most kMaxConfigBytes (a FIFO, a folder, a huge file) is not
// opened: every key takes its default. Reading is silent; configFileProblem() says what is wrong.
QVariant configValue(const QString &key, const QVariant &defaultValue = QVariant());

// What is wrong with the configuration file in use, as one line naming the file and the
// problem ("/opt/q/Config.ini: line 4 is not a [section], key=value or ; comment; ..."), or an
// empty text when it reads cleanly. The program and quillmark-cli print it once at start.
QString configFileProblem();
