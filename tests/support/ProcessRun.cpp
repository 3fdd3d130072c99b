/*
 * Runs a program to its end through posix_spawn, with standard input, output and error routed
 * through three temporary files, so nothing needs reading while the child runs. runProcess turns
 * its arguments into file-name bytes and hands over to runProcessBytes. That resolves the program,
 * builds argv and the environment as null-terminated pointer arrays, spawns, polls for the end
 * until the time-out and then reads both outputs back from the files.
 */
#include "support/ProcessRun.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// Starts from a copy of this process's environment (or from nothing), then applies the changes in
// order: each drops every NAME= entry and, when it holds '=', appends itself. So "LANG=C" replaces
// LANG, "LANG" removes it, and of "A=1" then "A=2" only A=2 remains.
std::vector<QByteArray> environmentFor(const ProcessOptions &options)
{
    std::vector<QByteArray> entries;
    if (options.inheritEnvironment) {
        for (char **entry = environ; *entry; ++entry)
            entries.emplace_back(*entry);
    }
    for (const QString &change : options.environment) {
        const QByteArray text = change.toLocal8Bit();
        const int equals = text.indexOf('=');
        const QByteArray name = equals < 0 ? text : text.left(equals);
        std::vector<QByteArray> kept;
        for (const QByteArray &entry : entries) {
            if (!entry.startsWith(name + '='))
                kept.push_back(entry);
        }
        entries.swap(kept);
        if (equals >= 0)
            entries.push_back(text);
    }
    return entries;
}

// The pointers point into the buffers of texts, so texts must stay alive and unchanged until the
// spawn; the trailing null ends the array as argv and envp require.
std::vector<char *> pointersTo(std::vector<QByteArray> &texts)
{
    std::vector<char *> pointers;
    for (QByteArray &text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}   // namespace

QString findProgram(const QString &name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin"});
    return path;
}

QString quillmarkCli()
{
    return qEnvironmentVariable("QUILLMARK_BIN") + QStringLiteral("/quillmark-cli");
}

ProcessRun runProcess(const QString &program, const QStringList &arguments,
                      const ProcessOptions &options)
{
    QList<QByteArray> bytes;
    for (const QString &argument : arguments)
        bytes.append(QFile::encodeName(argument));
    return runProcessBytes(program, bytes, options);
}

ProcessRun runProcessBytes(const QString &program, const QList<QByteArray> &arguments,
                           const ProcessOptions &options)
{
    ProcessRun run;
    // A name with a slash is used as given; a bare name goes through findProgram, and an empty
    // result fails below with the same message as a failed spawn.
    const QString path = program.contains(QLatin1Char('/')) ? program : findProgram(program);
    QTemporaryFile in, out, err;
    // The input is written and rewound before the spawn: the child's descriptor 0 shares this
    // file's offset, so without seek(0) it would read from the end.
    if (path.isEmpty() || !in.open() || !out.open() || !err.open()
        || in.write(options.input) != options.input.size() || !in.flush() || !in.seek(0)) {
        run.err = "cannot run " + program.toUtf8();
        return run;
    }

    std::vector<QByteArray> argumentTexts{QFile::encodeName(path)};
    for (const QByteArray &argument : arguments)
        argumentTexts.push_back(argument);
    std::vector<QByteArray> environmentTexts = environmentFor(options);
    std::vector<char *> argv = pointersTo(argumentTexts);
    std::vector<char *> envp = pointersTo(environmentTexts);
    const QByteArray folder = QFile::encodeName(options.workingDirectory);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.handle(), 0);
    posix_spawn_file_actions_adddup2(&actions, out.handle(), 1);
    posix_spawn_file_actions_adddup2(&actions, err.handle(), 2);
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.err = "cannot run " + program.toUtf8();
        return run;
    }

    // Waits for the end, bounded by the time-out.
    QElapsedTimer timer;
    timer.start();
    int status = 0;
    pid_t ended = 0;
    // Polls every 2 ms without blocking; on the time-out the child is killed and reaped with a
    // blocking wait, and finished stays false because ended is still 0.
    while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 && timer.elapsed() < options.timeoutMs)
        ::usleep(2000);
    if (ended == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    run.finished = ended == pid;
    run.exitCode = run.finished && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The child's writes moved the shared offsets to the ends of the files, so both are rewound
    // before reading; standard error replaces any earlier message in err.
    out.seek(0);
    err.seek(0);
    run.out = out.readAll();
    run.err = err.readAll();
    if (!run.finished)
        run.err += "\n" + program.toUtf8() + " did not end within its time-out";
    return run;
}
