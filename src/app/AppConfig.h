#pragma once
// Config.ini: the program's only configuration file, read-only, and where the program's files are.
//
// Two layouts. Run from anywhere (a build tree, a copy), everything is beside the executable:
// Config.ini, skin/, language/. Installed by the Debian package, the programs live in
// ROOT/usr/lib/quillmark, their read-only files in ROOT/usr/share/quillmark and the site-wide
// Config.ini in ROOT/etc/quillmark (ROOT is "/", or the folder a package was unpacked into).
//
// QUILLMARK_CONFIG in the environment names another file to read instead (tests and the
// demo use it, so they never touch the installed file). When the program is installed, or its
// folder is read-only, and the user has a file of their own (userConfigFilePath(), made by
// prepareUserConfig()), that file is the one read.
#include <QString>
#include <QVariant>

// A configuration file is a few kilobytes; anything above this is not one.
constexpr qint64 kMaxConfigBytes = 1024 * 1024;

// The folder of the running executable, without a trailing "/".
QString applicationDir();

// ROOT when programDir is ROOT/usr/lib/quillmark (the installed layout; "/" once installed),
// else an empty text.
QString installationRoot(const QString &programDir);

// The folder of the program's read-only files (skin/, language/): ROOT/usr/share/quillmark when
// installed, else applicationDir().
QString runtimeFilesDir();

// The installation's Config.ini: ROOT/etc/quillmark/Config.ini when installed, else the one
// beside the executable.
QString installedConfigFilePath();

// Whether the user's own folders hold the settings and the files the program makes: always when
// installed (also for root, who must not write into /usr), else when the program's folder is
// read-only.
bool usesUserFolders();

// The configuration file in use.
QString configFilePath();

// The user's own configuration file: $XDG_CONFIG_HOME/quillmark/Config.ini
// (~/.config/quillmark/Config.ini).
QString userConfigFilePath();

// Whether the program's folder takes files (a copy unpacked anywhere); an installed package's
// folder does not.
bool applicationDirWritable();

// When usesUserFolders() and the user has no file of their own yet, copies the installed
// Config.ini to userConfigFilePath() (written atomically), so the settings the user changes are
// kept there. An empty text, or one line "FILE: problem" when the copy failed (the
// installed file is read then).
QString prepareUserConfig();
// The same from and to the given files (for tests).
QString copyConfigOnce(const QString &installedFile, const QString &userFile);

// Where the program keeps the files it makes (downloads and the like): the user's data folder
// ($XDG_DATA_HOME/quillmark, ~/.local/share/quillmark) when usesUserFolders(), else the
// program's folder.
QString writableDataDir();

// Reads "section/key" from the configuration file, opened anew on every call so edits take
// effect without a restart; defaultValue when the file, section or key is absent. A file that
// is not a regular file of at most kMaxConfigBytes (a FIFO, a folder, a huge file) is not
// opened: every key takes its default. Reading is silent; configFileProblem() says what is wrong.
QVariant configValue(const QString &key, const QVariant &defaultValue = QVariant());

// What is wrong with the configuration file in use, as one line naming the file and the
// problem ("/etc/quillmark/Config.ini: lines 4 and 9 are not a [section], key=value or ;
// comment; ...", the first five malformed lines and how many more), or an empty text when it
// reads cleanly. The program and quillmark-cli print it once at start.
QString configFileProblem();
