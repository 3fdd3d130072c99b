#pragma once
// Helpers for the upgrade tests: run the independent tools that read our files, and describe
// folder trees so they can be compared.
#include <QByteArray>
#include <QByteArrayList>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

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

// Runs a tool to its end, its output captured in temporary files. posix_spawn rather than
// QProcess: ThreadSanitizer refuses a child that starts threads after a fork. The tool sees TZ,
// LC_ALL=C and PATH, after any "NAME=value" entries of environment (which take precedence).
inline ToolRun runTool(const QString &name, const QStringList &arguments, const QByteArray &timeZone = "UTC",
                       QByteArrayList environment = {})
{
    ToolRun run;
    const QString program = findTool(name);
    QTemporaryFile out, err;
    if (program.isEmpty() || !out.open() || !err.open()) {
        run.err = "cannot run " + name.toUtf8();
        return run;
    }
    std::vector<QByteArray> argStore{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        argStore.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &argument : argStore)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    environment << "TZ=" + timeZone << "LC_ALL=C" << "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
    std::vector<char *> envp;
    for (QByteArray &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out.handle(), 1);
    posix_spawn_file_actions_adddup2(&actions, err.handle(), 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid) {
        run.err = "cannot run " + name.toUtf8();
        return run;
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    out.seek(0);
    err.seek(0);
    run.out = out.readAll();
    run.err = err.readAll();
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
