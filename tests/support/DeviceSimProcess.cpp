/*
 * Runs the devicesim program for one test inside a loopback range 127.X of its own. The
 * constructor claims the range by holding an exclusive flock on that range's lock file until
 * destruction, so test processes running at the same time end up with different ranges. start()
 * moves --set values into files, adds --base and --search inside the range, sets the environment,
 * and hands the rest to a PeerProcess that waits for the ready line. The search address and port
 * are taken from that line. The log helpers read the file the peer writes.
 */
#include "support/DeviceSimProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

quint32 addressValue(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    quint32 v = 0;
    for (const QString &p : parts)
        v = v << 8 | (p.toUInt() & 255);
    return v;
}

// Turns a value from addressValue back into dotted text.
QString addressText(quint32 v)
{
    return QStringLiteral("%1.%2.%3.%4").arg(v >> 24).arg((v >> 16) & 255).arg((v >> 8) & 255).arg(v & 255);
}

}   // namespace

DeviceSimProcess::DeviceSimProcess()
{
    claimRange();   // now, so a test can put the range's addresses into a fleet file
}

DeviceSimProcess::~DeviceSimProcess()
{
    stop();
    // Closing the descriptor releases the flock, which frees the range for other processes.
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

// Tries each range from 2 to 254 once, starting at pid % 253. For pid 1000, first is 241, so the
// order is 243, 244, …, 254, 2, 3, …. LOCK_NB makes a range held elsewhere fail at once instead of
// blocking.
bool DeviceSimProcess::claimRange()
{
    // Calling this again keeps the range already held.
    if (m_range >= 0)
        return true;
    const QString folder = QDir::tempPath() + QStringLiteral("/quillmark-devicesim-ranges");
    QDir().mkpath(folder);
    // 127.2 to 127.254, starting at a place that differs between processes.
    const int first = int(::getpid() % 253);
    for (int i = 0; i < 253; ++i) {
        const int range = 2 + (first + i) % 253;
        const QByteArray path = (folder + QStringLiteral("/127.%1.lock").arg(range)).toLocal8Bit();
        // O_CLOEXEC keeps the started simulator from inheriting the descriptor, and with it the
        // lock.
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
    // The index is added to the whole 32-bit value, so it carries into the next octet. With range
    // 5, .1.10 is 266 in the low 16 bits, and index 250 gives 516, which is 127.5.2.4.
    return addressText(addressValue(rangePrefix() + QStringLiteral(".1.10")) + quint32(index));
}

// Each call overwrites fleet.json in the private folder. A short write counts as failure, and
// --fleet goes in front of the caller's arguments.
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
    // Stopping first means a new simulator never starts while an old one still holds the range's
    // addresses.
    stop();
    m_error.clear();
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
    // --base is added only together with --count, at 127.X.1.10, the same base that deviceAddress
    // counts from.
    const bool counted = args.contains(QStringLiteral("--count"));
    if (counted && !args.contains(QStringLiteral("--base")))
        args << QStringLiteral("--base") << rangePrefix() + QStringLiteral(".1.10");
    // The search socket gets port 0, and the port it really uses is read from the ready line
    // below.
    if (!args.contains(QStringLiteral("--search")))
        args << QStringLiteral("--search") << rangePrefix() + QStringLiteral(".0.1:0");
    if (m_sharedSalts && !args.contains(QStringLiteral("--shared-salts")))
        args << QStringLiteral("--shared-salts");
    // Without a file given, the default file is removed on each start, so pins from an earlier
    // simulator with other keys are gone.
    if (m_knownDevicesFile.isEmpty())
        QFile::remove(knownDevicesFile());
    // The variable is set in the test process itself; PeerProcess builds the child's environment
    // from the system environment, which includes it.
    qputenv("QUILLMARK_KNOWNDEVICESFILE", QFile::encodeName(knownDevicesFile()));

    const QString password = QStringLiteral("QUILLMARK_SIM_PASSWORD");
    // With no admin password, the bare name without '=' makes PeerProcess remove the variable from
    // the child's environment; otherwise it is set to NAME=password.
    m_peer.setEnvironment({m_adminPassword.isEmpty() ? password : password + QLatin1Char('=') + m_adminPassword});
    static const QRegularExpression ready(QStringLiteral("devicesim ready: search ([0-9.]+):([0-9]+)"));
    if (!m_peer.start(args, ready, timeoutMs))
        return false;
    m_searchAddress = m_peer.readyMatch().captured(1);
    m_searchPort = quint16(m_peer.readyMatch().captured(2).toUInt());
    return true;
}

bool DeviceSimProcess::stop()
{
    return m_peer.stop();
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
