#pragma once
// Helpers for the upgrade tests: run the independent tools that read our files, and describe
// folder trees so they can be compared.
#include "support/ProcessRun.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

using ToolRun = ProcessRun;

inline QString findTool(const QString &name)
{
    return findProgram(name);
}

// Runs a reference tool to its end in the C locale and the given time zone. The tool sees TZ,
// LC_ALL=C and PATH, after any "NAME=value" entries of environment (which take precedence).
inline ToolRun runTool(const QString &name, const QStringList &arguments, const QByteArray &timeZone = "UTC",
                       const QStringList &environment = {})
{
    ProcessOptions options;
    options.inheritEnvironment = false;
    options.environment = QStringList{"TZ=" + QString::fromLatin1(timeZone), "LC_ALL=C",
                                      "PATH=/usr/sbin:/usr/bin:/sbin:/bin"}
                        + environment;
    return runProcess(name, arguments, options);
}

inline QString cliPath()
{
    return quillmarkCli();
}

// A folder tree as relative path -> contents; folders map to "<dir>".
using TreeSnapshot = QMap<QString, QByteArray>;

inline TreeSnapshot snapshotTree(const QString &root)
{
    TreeSnapshot tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = base.relativeFilePath(path);
        if (info.isSymLink())
            tree[relative] = "<link>";
        else if (info.isDir())
            tree[relative] = "<dir>";
        else {
            QFile file(path);
            tree[relative] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
        }
    }
    return tree;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Deterministic bytes: compressible text-like (repeating words) or noise.
inline QByteArray patternBytes(int length, quint32 seed, bool noise)
{
    QByteArray bytes(length, Qt::Uninitialized);
    quint32 x = seed * 2654435761u + 1;
    for (int i = 0; i < length; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = noise ? char(x) : "quillmark logo \n"[(x >> 8) % 16];
    }
    return bytes;
}
