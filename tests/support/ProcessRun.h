#pragma once
// The one way tests run a program to its end: quillmark-cli, the reference tools (fsck.cramfs,
// mkimage, unzip, zbarimg, LibreOffice, xlrd through python3, lupdate) and the like. Standard
// input, outputs and time-out included. posix_spawn rather than QProcess: ThreadSanitizer
// refuses a child that starts threads after a fork. For the simulator, which runs alongside a
// test, see DeviceSimProcess.
#include <QByteArray>
#include <QString>
#include <QStringList>

struct ProcessRun {
    bool finished = false;   // started, and ended by itself within the time-out
    int exitCode = -1;       // its exit status; -1 when it did not finish or a signal ended it
    QByteArray out;
    QByteArray err;   // its standard error, or why it could not be run

    bool succeeded() const { return finished && exitCode == 0; }
};

struct ProcessOptions {
    QByteArray input;           // standard input (empty: an empty one)
    QString workingDirectory;   // empty: the test's own
    bool inheritEnvironment = true;
    QStringList environment;   // "NAME=value" sets NAME; "NAME" alone removes it
    int timeoutMs = 60000;     // then the process is killed
};

// program: a path, or a name looked up by findProgram.
ProcessRun runProcess(const QString &program, const QStringList &arguments,
                      const ProcessOptions &options = ProcessOptions());
// The same with each argument given as its bytes (for bytes that are not UTF-8).
ProcessRun runProcessBytes(const QString &program, const QList<QByteArray> &arguments,
                           const ProcessOptions &options = ProcessOptions());

// The path of a program: PATH, then /usr/sbin and /sbin; empty when not found.
QString findProgram(const QString &name);

// The quillmark-cli of this build.
QString quillmarkCli();
