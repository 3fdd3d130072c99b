#pragma once
// Helpers for the upgrade tests: run the independent tools that read our files, and describe
// folder trees so they can be compared.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline QString findTool(const QString &name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/bin"});
    return path;
}

inline ToolRun runTool(const QString &name, const QStringList &arguments)
{
    ToolRun run;
    const QString program = findTool(name);
    if (program.isEmpty()) {
        run.err = "tool not found: " + name.toUtf8();
        return run;
    }
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        run.err = "tool did not finish: " + name.toUtf8();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

inline QString cliPath()
{
    return qEnvironmentVariable("QUILLMARK_BIN") + "/quillmark-cli";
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
