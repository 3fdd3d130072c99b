/*
 * Works out where runtime files, the installed and per-user configuration, and writable data live,
 * and reads and checks the INI configuration. A program folder ending in the fixed lib path marks
 * an installed tree, and the root before that path prefixes the other paths; any other folder
 * holds its own Config.ini. An installed or unwritable program folder switches to the user's
 * config and data folders, into which prepareUserConfig copies the installed file once.
 * configValue and configFileProblem each read whatever configFilePath picks at the moment of the
 * call.
 */
#include "app/AppConfig.h"

#include "base/AtomicFile.h"
#include "base/PosixFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace {

constexpr int kMalformedLinesNamed = 5;

// The lines QSettings' INI reader refuses, in order: a section header without "]", or a line
// that is neither empty, a ";" comment, a section header nor key=value. Numbered from 1.
QList<int> malformedLines(const QByteArray &content)
{
    QList<int> numbers;
    const QList<QByteArray> lines = content.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Each line is trimmed first, so indentation and a trailing carriage return do not count
        // against it.
        const QByteArray line = lines[i].trimmed();
        const bool fine = line.isEmpty() || line.startsWith(';')
                       || (line.startsWith('[') ? line.contains(']') : line.contains('='));
        if (!fine)
            numbers << int(i + 1);
    }
    return numbers;
}

// "line 4 is", "lines 4 and 7 are", "lines 1, 2, 3, 4, 5 and 2 more are".
QString malformedLinesText(const QList<int> &numbers)
{
    // This still yields a sentence when QSettings refused the file but this check found no line to
    // name.
    if (numbers.isEmpty())
        return QStringLiteral("some lines are");
    if (numbers.size() == 1)
        return QStringLiteral("line %1 is").arg(numbers.first());
    QStringList named;
    for (const int number : numbers.mid(0, kMalformedLinesNamed))
        named << QString::number(number);
    const qsizetype more = numbers.size() - named.size();
    const QString last = more > 0 ? QStringLiteral("%1 more").arg(more) : named.takeLast();
    return QStringLiteral("lines %1 and %2 are").arg(named.join(QStringLiteral(", ")), last);
}

// root + "/" + path, without a doubled "/" for the root folder itself.
QString underRoot(const QString &root, const QString &path)
{
    // For root "/" the path is used as it is, giving "/usr/share/…" rather than "//usr/share/…".
    return (root == QLatin1String("/") ? QString() : root) + path;
}

}   // namespace

QString applicationDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without a QCoreApplication, the running executable's link is resolved instead.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString installationRoot(const QString &programDir)
{
    // For "/opt/x" followed by this folder, the root is "/opt/x". For the folder itself, the
    // chopped root is empty and becomes "/". Any other folder gives an empty string, meaning not
    // installed.
    static const QLatin1String programFolder("/usr/lib/quillmark");
    if (!programDir.endsWith(programFolder))
        return QString();
    const QString root = programDir.chopped(programFolder.size());
    return root.isEmpty() ? QStringLiteral("/") : root;
}

QString runtimeFilesDir()
{
    const QString root = installationRoot(applicationDir());
    return root.isEmpty() ? applicationDir() : underRoot(root, QStringLiteral("/usr/share/quillmark"));
}

QString installedConfigFilePath()
{
    const QString root = installationRoot(applicationDir());
    return root.isEmpty() ? applicationDir() + QStringLiteral("/Config.ini")
                          : underRoot(root, QStringLiteral("/etc/quillmark/Config.ini"));
}

bool usesUserFolders()
{
    return !installationRoot(applicationDir()).isEmpty() || !applicationDirWritable();
}

QString configFilePath()
{
    // A non-empty QUILLMARK_CONFIG wins outright, even if that file is missing. Next comes the
    // user file, when user folders are in use and it exists; otherwise the installed file is used.
    const QString overridePath = qEnvironmentVariable("QUILLMARK_CONFIG");
    if (!overridePath.isEmpty())
        return overridePath;
    if (usesUserFolders()) {
        const QString user = userConfigFilePath();
        if (QFileInfo::exists(user))
            return user;
    }
    return installedConfigFilePath();
}

QString userConfigFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
         + QStringLiteral("/quillmark/Config.ini");
}

bool applicationDirWritable()
{
    return QFileInfo(applicationDir()).isWritable();
}

QString prepareUserConfig()
{
    if (!qEnvironmentVariableIsEmpty("QUILLMARK_CONFIG") || !usesUserFolders())
        return QString();
    return copyConfigOnce(installedConfigFilePath(), userConfigFilePath());
}

QString copyConfigOnce(const QString &installedFile, const QString &userFile)
{
    // An existing user file is left alone, and so is a symlink there even if it is dangling. An
    // empty return means nothing to report: the file was either copied or skipped.
    if (QFileInfo::exists(userFile) || QFileInfo(userFile).isSymLink())
        return QString();
    QByteArray content;
    QString problem;
    // The installed file must be readable and no larger than kMaxConfigBytes.
    if (!readSmallFile(installedFile, kMaxConfigBytes, &content, &problem))
        return QStringLiteral("%1: %2; it was not copied to %3").arg(installedFile, problem, userFile);
    if (!QDir().mkpath(QFileInfo(userFile).path()))
        return QStringLiteral("%1: the folder cannot be made; the installed settings are used").arg(userFile);
    if (!writeFileAtomically(userFile, content, &problem))
        return QStringLiteral("%1: %2; the installed settings are used").arg(userFile, problem);
    return QString();
}

QString writableDataDir()
{
    if (!usesUserFolders())
        return applicationDir();
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/quillmark");
}

QVariant configValue(const QString &key, const QVariant &defaultValue)
{
    const QString path = configFilePath();
    // An unreadable or oversized file yields the default without QSettings ever opening it.
    if (!readSmallFile(path, kMaxConfigBytes, nullptr, nullptr))
        return defaultValue;
    QSettings settings(path, QSettings::IniFormat);
    return settings.value(key, defaultValue);
}

QString configFileProblem()
{
    const QString path = configFilePath();
    QByteArray content;
    QString problem;
    if (!readSmallFile(path, kMaxConfigBytes, &content, &problem))
        return QStringLiteral("%1: %2; every setting takes its default").arg(path, problem);
    QSettings settings(path, QSettings::IniFormat);
    settings.allKeys();   // sections are parsed when first read: read them all
    switch (settings.status()) {
    case QSettings::NoError:
        return QString();
    case QSettings::AccessError:
        return QStringLiteral("%1: cannot be read; every setting takes its default").arg(path);
    // Only a format error falls through to naming lines. The numbers come from this file's own
    // check of the content read above.
    case QSettings::FormatError:
        break;
    }
    return QStringLiteral("%1: %2 not a [section], key=value or ; comment; the settings that can be read "
                          "are used, the others take their defaults")
        .arg(path, malformedLinesText(malformedLines(content)));
}
