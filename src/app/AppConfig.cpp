#include "app/AppConfig.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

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
    return applicationDir() + QStringLiteral("/Config.ini");
}

QVariant configValue(const QString &key, const QVariant &defaultValue)
{
    QSettings settings(configFilePath(), QSettings::IniFormat);
    return settings.value(key, defaultValue);
}
