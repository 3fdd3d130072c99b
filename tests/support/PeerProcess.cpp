/*
 * Starts a helper program as a child process for a test and keeps track of it. The constructor
 * resolves the program path. start() adds --log to a private file unless one is given, applies
 * environment changes, ties the child's life to the starting thread, and waits for a ready line on
 * standard output. stop() terminates the child and kills it if it hangs. log() and waitForLog()
 * read the log file from disk, so they work both while the process runs and after it ends.
 */
#include "support/PeerProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

// A name containing '/' is used as given; otherwise programPath looks it up.
PeerProcess::PeerProcess(QString program)
    : m_program(program.contains(QLatin1Char('/')) ? program : programPath(program)),
      m_name(QFileInfo(m_program).fileName())
{
}

PeerProcess::~PeerProcess()
{
    stop();
}

// QUILLMARK_BIN, when set, wins over the build-tree layout.
QString PeerProcess::programPath(const QString &name)
{
    const QByteArray bin = qgetenv("QUILLMARK_BIN");
    if (!bin.isEmpty())
        return QString::fromLocal8Bit(bin) + QLatin1Char('/') + name;
    // Run by hand from the build tree: tests live in build/tests/bin, programs in build/bin.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../../bin/") + name;
}

QString PeerProcess::logPath() const
{
    return m_logPath.isEmpty() ? m_dir.filePath(m_name + QStringLiteral(".log")) : m_logPath;
}

bool PeerProcess::start(const QStringList &arguments, const QRegularExpression &ready, int timeoutMs)
{
    stop();
    m_error.clear();
    m_stderr.clear();
    m_ready = QRegularExpressionMatch();
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    QStringList args = arguments;
    const qsizetype logOption = args.indexOf(QStringLiteral("--log"));
    // A --log path given by the caller is kept so that log() reads it. Otherwise the old default
    // log is removed, so waitForLog cannot match text left by an earlier run.
    m_logPath = logOption >= 0 ? args.value(logOption + 1) : QString();
    if (logOption < 0) {
        QFile::remove(logPath());
        args << QStringLiteral("--log") << logPath();
    }

    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Applied to a copy of the test's environment: "NAME=value" sets the variable, and a bare
    // "NAME" removes it.
    for (const QString &change : m_environment) {
        const qsizetype equals = change.indexOf(QLatin1Char('='));
        if (equals < 0)
            environment.remove(change);
        else
            environment.insert(change.left(equals), change.mid(equals + 1));
    }
    m_process->setProcessEnvironment(environment);
    // A test that dies (a crash, a time-out kill) must not leave its peer holding addresses and
    // ports: the peer ends with the thread that started it.
    const pid_t parent = ::getpid();
    const rlim_t descriptors = rlim_t(m_descriptorLimit);
    // Runs in the child between fork and exec. The getppid check catches a parent that died before
    // prctl took effect. A failing setrlimit exits with 1 rather than running with the test's own
    // limits.
    m_process->setChildProcessModifier([parent, descriptors] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(1);
        if (descriptors > 0) {
            const rlimit limit{descriptors, descriptors};
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
                ::_exit(1);
        }
    });
    m_process->start(m_program, args);
    if (!m_process->waitForStarted(timeoutMs)) {
        m_error = m_name + QStringLiteral(" did not start: ") + m_process->errorString();
        m_process.reset();
        return false;
    }
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    // Standard output builds up across reads and the pattern is matched against all of it, so a
    // ready line split over two reads still matches. The loop checks every 100 ms and reports
    // standard error if the child exits first.
    while (timer.elapsed() < timeoutMs) {
        if (m_process->state() != QProcess::Running) {
            m_stderr += m_process->readAllStandardError();
            m_error = m_name + QStringLiteral(" ended before it was ready: ")
                    + QString::fromLocal8Bit(m_stderr).trimmed();
            m_process.reset();
            return false;
        }
        m_process->waitForReadyRead(100);
        out += m_process->readAllStandardOutput();
        const QRegularExpressionMatch match = ready.match(QString::fromLocal8Bit(out));
        if (match.hasMatch()) {
            m_ready = match;
            return true;
        }
    }
    // On timeout the child is stopped so it does not outlive the failed start.
    stop();
    m_error = m_name + QStringLiteral(" was not ready within %1 ms").arg(timeoutMs);
    return false;
}

bool PeerProcess::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

qint64 PeerProcess::processId() const
{
    return isRunning() ? m_process->processId() : 0;
}

// Without a process this returns false. The result is clean only if the child was running,
// finished within 5 s and exited normally with code 0. A child that had already ended, or that had
// to be killed, counts as unclean and leaves its standard error in m_error.
bool PeerProcess::stop()
{
    if (!m_process)
        return false;
    bool clean = false;
    if (m_process->state() == QProcess::Running) {
        m_process->terminate();
        if (m_process->waitForFinished(5000)) {
            clean = m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
        } else {
            m_process->kill();
            m_process->waitForFinished(2000);
        }
    }
    m_stderr += m_process->readAllStandardError();
    if (!clean)
        m_error = m_name + QStringLiteral(" did not end cleanly: ")
                + QString::fromLocal8Bit(m_stderr).trimmed();
    m_process.reset();
    return clean;
}

// Reading drains the channel, so the text is kept across calls.
QString PeerProcess::standardError()
{
    if (m_process)
        m_stderr += m_process->readAllStandardError();
    return QString::fromLocal8Bit(m_stderr);
}

// Reads the whole file each time; a missing file gives an empty string.
QString PeerProcess::log() const
{
    QFile file(logPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

bool PeerProcess::waitForLog(const QString &text, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (log().contains(text))
            return true;
        if (timer.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(20);
    }
}
