#pragma once
// A sampling profile of running processes for the benchmarks' "biggest cost" line, taken with
// perf (package linux-perf) when it is installed and allowed to watch the machine (root, or
// kernel.perf_event_paranoid at most 0):
//
//     ProcessProfile profile;
//     profile.start({QCoreApplication::applicationPid(), sim.processId()});
//     ... the work ...
//     for (const QString &line : profile.stop(3))
//         std::printf("  %s\n", qPrintable(line));   // "41.2%  devicesim  libc.so.6  __memmove_avx_unaligned"
//
// When perf is missing or refuses, stop() returns one line that says why.
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

class ProcessProfile {
public:
    bool start(const std::vector<qint64> &pids)
    {
        for (qint64 pid : pids)
            ids << QString::number(pid);
        // The whole machine, filtered by process when reported: perf watching processes by id
        // would miss the threads they start afterwards.
        // It starts with its events off (reading every running process's maps takes a while on a
        // busy machine) and turns them on when told through its control pipe, saying so through
        // the other: the work starts only then.
        const QByteArray control = QFile::encodeName(folder.filePath(QStringLiteral("control")));
        const QByteArray ack = QFile::encodeName(folder.filePath(QStringLiteral("ack")));
        if (::mkfifo(control.constData(), 0600) != 0 || ::mkfifo(ack.constData(), 0600) != 0) {
            failure = QStringLiteral("cannot make the pipes perf is controlled through");
            return false;
        }
        recorder.start(QStringLiteral("perf"), {"record", "-q", "-a", "-F", "999", "-D", "-1", "--control",
                                                QStringLiteral("fifo:%1,%2").arg(QFile::decodeName(control), QFile::decodeName(ack)),
                                                "-o", dataPath()});
        if (!recorder.waitForStarted(5000)) {
            failure = QStringLiteral("perf is not installed (package linux-perf)");
            return false;
        }
        // Opened for reading and writing, neither end waits for perf to open the other.
        const int controlFd = ::open(control.constData(), O_RDWR | O_CLOEXEC);
        const int ackFd = ::open(ack.constData(), O_RDWR | O_CLOEXEC);
        bool enabled = controlFd >= 0 && ackFd >= 0 && ::write(controlFd, "enable\n", 7) == 7;
        if (enabled) {
            pollfd answer{ackFd, POLLIN, 0};
            char reply[16] = {};
            enabled = ::poll(&answer, 1, 60000) == 1 && ::read(ackFd, reply, sizeof reply) > 0;
        }
        if (controlFd >= 0)
            ::close(controlFd);
        if (ackFd >= 0)
            ::close(ackFd);
        if (!enabled || recorder.state() != QProcess::Running) {
            failure = QStringLiteral("perf record did not start: ") + QString::fromLocal8Bit(recorder.readAllStandardError()).trimmed();
            return false;
        }
        return true;
    }

    // Stops recording and returns the count costliest symbols over all watched processes, each as
    // "share  command  library  symbol".
    QStringList stop(int count)
    {
        if (!failure.isEmpty())
            return {failure};
        if (recorder.state() != QProcess::Running || recorder.processId() <= 0)
            return {QStringLiteral("no profile was recorded")};
        ::kill(pid_t(recorder.processId()), SIGINT);
        if (!recorder.waitForFinished(30000))
            return {QStringLiteral("perf record did not end")};
        QProcess report;
        report.start(QStringLiteral("perf"), {"report", "-i", dataPath(), "--stdio", "-q", "--no-children",
                                              "--pid", ids.join(','), "--percentage", "relative",
                                              "--sort", "comm,dso,symbol", "--percent-limit", "1"});
        if (!report.waitForFinished(60000) || report.exitCode() != 0)
            return {QStringLiteral("perf report failed: ") + QString::fromLocal8Bit(report.readAllStandardError()).trimmed()};
        QStringList lines;
        for (const QString &line : QString::fromLocal8Bit(report.readAllStandardOutput()).split('\n')) {
            QString simplified = line.simplified();
            if (simplified.isEmpty() || simplified.startsWith('#'))
                continue;
            simplified.remove(QStringLiteral("[.] ")).remove(QStringLiteral("[k] "));
            if (simplified.endsWith(QStringLiteral(" - -")))
                simplified.chop(4);
            lines << simplified;
            if (lines.size() == count)
                break;
        }
        if (lines.isEmpty())
            return {QStringLiteral("perf recorded no samples")};
        return lines;
    }

private:
    QString dataPath() const { return folder.filePath(QStringLiteral("perf.data")); }

    QTemporaryDir folder;
    QStringList ids;
    QProcess recorder;
    QString failure;
};
