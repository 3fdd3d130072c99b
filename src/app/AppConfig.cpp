#include "app/AppConfig.h"

#include "base/AtomicFile.h"
#include "base/PosixFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

// The first line QSettings' INI reader refuses: a section header without "]", or a line that
// is neither empty, a ";" comment, a section header nor key=value. 0 when none is found.
int firstMalformedLine(const QByteArray &content)
{
    const QList<QByteArray> lines = content.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const bool fine = line.isEmpty() || line.startsWith(';')
            || (line.startsWith('[') ? line.contains(']') : line.contains('='));
        if (!fine)
            return int(i + 1);
    }
    return 0;
}

} // namespace

QString applicationDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString configFilePath()
{
    const QString overridePath = qEnvironmentVariable("QUILLMARK_CONFIG");
    if (!overridePath.isEmpty())
        return overridePath;
    if (!applicationDirWritable()) {
        const QString user = userConfigFilePath();
        if (QFileInfo::exists(user))
            return user;
    }
    return applicationDir() + QStringLiteral("/Config.ini");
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
    if (!qEnvironmentVariableIsEmpty("QUILLMARK_CONFIG") || applicationDirWritable())
        return QString();
    return copyConfigOnce(applicationDir() + QStringLiteral("/Config.ini"), userConfigFilePath());
}

QString copyConfigOnce(const QString &installedFile, const QString &userFile)
{
    if (QFileInfo::exists(userFile) || QFileInfo(userFile).isSymLink())
        return QString();
    QByteArray content;
    QString problem;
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
    if (applicationDirWritable())
        return applicationDir();
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/quillmark");
}

QVariant configValue(const QString &key, const QVariant &defaultValue)
{
    const QString path = configFilePath();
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
    case QSettings::FormatError:
        break;
    }
    const int line = firstMalformedLine(content);
    const QString where = line > 0 ? QStringLiteral("line %1 is").arg(line) : QStringLiteral("some lines are");
    return QStringLiteral("%1: %2 not a [section], key=value or ; comment; the settings that can be read "
                          "are used, the others take their defaults")
        .arg(path, where);
}
