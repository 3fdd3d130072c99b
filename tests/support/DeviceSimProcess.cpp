#include "support/DeviceSimProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QString simulatorPath()
{
    const QByteArray bin = qgetenv("QUILLMARK_BIN");
    if (!bin.isEmpty())
        return QString::fromLocal8Bit(bin) + QStringLiteral("/devicesim");
    // Run by hand from the build tree: tests live in build/tests/bin, programs in build/bin.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../../bin/devicesim");
}

quint32 addressValue(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    quint32 v = 0;
    for (const QString &p : parts)
        v = v << 8 | (p.toUInt() & 255);
    return v;
}

QString addressText(quint32 v)
{
    return QStringLiteral("%1.%2.%3.%4").arg(v >> 24).arg((v >> 16) & 255).arg((v >> 8) & 255).arg(v & 255);
}

} // namespace

DeviceSimProcess::DeviceSimProcess()
{
    claimRange();   // now, so a test can put the range's addresses into a fleet file
}

DeviceSimProcess::~DeviceSimProcess()
{
    stop();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

bool DeviceSimProcess::claimRange()
{
    if (m_range >= 0)
        return true;
    const QString folder = QDir::tempPath() + QStringLiteral("/quillmark-devicesim-ranges");
    QDir().mkpath(folder);
    // 127.2 to 127.254, starting at a place that differs between processes.
    const int first = int(::getpid() % 253);
    for (int i = 0; i < 253; ++i) {
        const int range = 2 + (first + i) % 253;
        const QByteArray path = (folder + QStringLiteral("/127.%1.lock").arg(range)).toLocal8Bit();
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_lockFd = fd;
            m_range = range;
            return true;
        }
        ::close(fd);
    }
    m_error = QStringLiteral("no free loopback range (all 127.X lock files are held)");
    return false;
}

QString DeviceSimProcess::rangePrefix() const
{
    return QStringLiteral("127.%1").arg(m_range);
}

QString DeviceSimProcess::searchDestination() const
{
    return QStringLiteral("%1:%2").arg(m_searchAddress).arg(m_searchPort);
}

QString DeviceSimProcess::deviceAddress(int index) const
{
    return addressText(addressValue(rangePrefix() + QStringLiteral(".1.10")) + quint32(index));
}

bool DeviceSimProcess::startWithFleet(const QByteArray &fleetJson, const QStringList &arguments,
                                      int timeoutMs)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString path = m_dir.filePath(QStringLiteral("fleet.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(fleetJson) != fleetJson.size()) {
        m_error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    file.close();
    return start(QStringList{QStringLiteral("--fleet"), path} + arguments, timeoutMs);
}

QString DeviceSimProcess::knownDevicesFile() const
{
    return m_knownDevicesFile.isEmpty() ? m_dir.filePath(QStringLiteral("known-devices"))
                                        : m_knownDevicesFile;
}

bool DeviceSimProcess::start(const QStringList &arguments, int timeoutMs)
{
    stop();
    if (!claimRange())
        return false;
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    QStringList args = arguments;
    // Device objects go in files: a password among the arguments is visible to every user (ps),
    // and devicesim refuses one.
    for (int i = 0; i + 1 < args.size(); ++i) {
        const qsizetype colon = args[i + 1].indexOf(QLatin1Char(':'));
        if (args[i] != QLatin1String("--set") || colon < 0 || args[i + 1].mid(colon + 1).startsWith(QLatin1Char('@')))
            continue;
        const QString path = m_dir.filePath(QStringLiteral("set-%1.json").arg(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(args[i + 1].mid(colon + 1).toUtf8()) < 0 || !file.flush()) {
            m_error = QStringLiteral("cannot write ") + path;
            return false;
        }
        args[i + 1] = args[i + 1].left(colon + 1) + QLatin1Char('@') + path;
    }
    const bool counted = args.contains(QStringLiteral("--count"));
    if (counted && !args.contains(QStringLiteral("--base")))
        args << QStringLiteral("--base") << rangePrefix() + QStringLiteral(".1.10");
    if (!args.contains(QStringLiteral("--search")))
        args << QStringLiteral("--search") << rangePrefix() + QStringLiteral(".0.1:0");
    if (!args.contains(QStringLiteral("--kdf-ops")))
        args << QStringLiteral("--kdf-ops") << QStringLiteral("1");
    if (!args.contains(QStringLiteral("--kdf-memory-kib")))
        args << QStringLiteral("--kdf-memory-kib") << QStringLiteral("8");
    if (m_knownDevicesFile.isEmpty())
        QFile::remove(knownDevicesFile());
    qputenv("QUILLMARK_KNOWNDEVICESFILE", QFile::encodeName(knownDevicesFile()));
    const QString logPath = m_dir.filePath(QStringLiteral("devicesim.log"));
    QFile::remove(logPath);
    args << QStringLiteral("--log") << logPath;

    m_stderr.clear();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QUILLMARK_SIM_PASSWORD"));
    if (!m_adminPassword.isEmpty())
        environment.insert(QStringLiteral("QUILLMARK_SIM_PASSWORD"), m_adminPassword);
    m_process->setProcessEnvironment(environment);
    // A test that dies (a crash, a time-out kill) must not leave its fleet holding the range's
    // addresses and ports: the simulator ends with the thread that started it.
    const pid_t parent = ::getpid();
    const rlim_t descriptors = rlim_t(m_descriptorLimit);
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
    m_process->start(simulatorPath(), args);
    if (!m_process->waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("devicesim did not start: ") + m_process->errorString();
        m_process.reset();
        return false;
    }
    static const QRegularExpression ready(
        QStringLiteral("devicesim ready: search ([0-9.]+):([0-9]+)"));
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (m_process->state() != QProcess::Running) {
            m_stderr += m_process->readAllStandardError();
            m_error = QStringLiteral("devicesim ended before it was ready: ")
                    + QString::fromLocal8Bit(m_stderr).trimmed();
            m_process.reset();
            return false;
        }
        m_process->waitForReadyRead(100);
        out += m_process->readAllStandardOutput();
        const QRegularExpressionMatch m = ready.match(QString::fromLocal8Bit(out));
        if (m.hasMatch()) {
            m_searchAddress = m.captured(1);
            m_searchPort = quint16(m.captured(2).toUInt());
            return true;
        }
    }
    m_error = QStringLiteral("devicesim was not ready within %1 ms").arg(timeoutMs);
    stop();
    return false;
}

bool DeviceSimProcess::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

qint64 DeviceSimProcess::processId() const
{
    return isRunning() ? m_process->processId() : 0;
}

bool DeviceSimProcess::stop()
{
    if (!m_process)
        return false;
    bool clean = false;
    if (m_process->state() == QProcess::Running) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(2000);
        } else {
            clean = m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
        }
    }
    m_stderr += m_process->readAllStandardError();
    if (!clean)
        m_error = QStringLiteral("devicesim did not end cleanly: ")
                + QString::fromLocal8Bit(m_stderr).trimmed();
    m_process.reset();
    return clean;
}

QString DeviceSimProcess::standardError()
{
    if (m_process)
        m_stderr += m_process->readAllStandardError();
    return QString::fromLocal8Bit(m_stderr);
}

QString DeviceSimProcess::log() const
{
    QFile file(m_dir.filePath(QStringLiteral("devicesim.log")));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(file.readAll());
}

bool DeviceSimProcess::waitForRestart(int index, qsizetype mark, int timeoutMs) const
{
    const QString device = QLatin1Char(' ') + deviceAddress(index) + QLatin1Char(' ');
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const QString since = log().mid(mark);
        const qsizetype restart = since.indexOf(device + QLatin1String("restarting ("));
        if (restart >= 0 && since.indexOf(device + QLatin1String("up at "), restart) > restart)
            return true;
        if (timer.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(20);
    }
}

bool DeviceSimProcess::waitForLog(const QString &text, int timeoutMs) const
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
