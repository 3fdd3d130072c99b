#pragma once
// Config.ini beside the executable: the program's only configuration file, read-only.
//
// QUILLMARK_CONFIG in the environment names another file to read instead (tests and the
// demo use it, so they never touch the installed file). When the program's folder is read-only
// (an installed package) and the user has a file of their own (userConfigFilePath(), made by
// prepareUserConfig()), that file is the one read.
#include <QString>
#include <QVariant>

// A configuration file is a few kilobytes; anything above this is not one.
constexpr qint64 kMaxConfigBytes = 1024 * 1024;

// The folder of the running executable, without a trailing "/".
QString applicationDir();

// The configuration file in use.
QString configFilePath();

// The user's own configuration file: $XDG_CONFIG_HOME/quillmark/Config.ini
// (~/.config/quillmark/Config.ini).
QString userConfigFilePath();

// Whether the program's folder takes files (a copy unpacked anywhere); an installed package's
// folder does not.
bool applicationDirWritable();

// When the program's folder is read-only and the user has no file of their own yet, copies the
// installed Config.ini to userConfigFilePath() (written atomically), so the settings the user
// changes are kept there. An empty text, or one line "FILE: problem" when the copy failed (the
// installed file is read then).
QString prepareUserConfig();
// The same from and to the given files (for tests).
QString copyConfigOnce(const QString &installedFile, const QString &userFile);

// Where the program keeps the files it makes (downloads and the like): the program's folder when
// it takes files, else the user's data folder ($XDG_DATA_HOME/quillmark).
QString writableDataDir();

// Reads "section/key" from the configuration file, opened anew on every call so edits take
// effect without a restart; defaultValue when the file, section or key is absent. A file that
// is not a regular file of at most kMaxConfigBytes (a FIFO, a folder, a huge file) is not
// opened: every key takes its default. Reading is silent; configFileProblem() says what is wrong.
QVariant configValue(const QString &key, const QVariant &defaultValue = QVariant());

// What is wrong with the configuration file in use, as one line naming the file and the
// problem ("/opt/q/Config.ini: line 4 is not a [section], key=value or ; comment; ..."), or an
// empty text when it reads cleanly. The program and quillmark-cli print it once at start.
QString configFileProblem();
