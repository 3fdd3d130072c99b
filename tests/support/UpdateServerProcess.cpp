#include "support/UpdateServerProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

void endWithParent(QProcess &process)
{
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(1);
    });
}

} // namespace

QString CapturedRequest::header(const QString &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QString();
}

bool CapturedRequest::hasHeader(const QString &name) const
{
    for (const auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

UpdateServerProcess::UpdateServerProcess() = default;

UpdateServerProcess::~UpdateServerProcess()
{
    stop();
}

QString UpdateServerProcess::programPath()
{
    const QByteArray bin = qgetenv("QUILLMARK_BIN");
    if (!bin.isEmpty())
        return QString::fromLocal8Bit(bin) + QStringLiteral("/updateserver");
    // Run by hand from the build tree: tests live in build/tests/bin, programs in build/bin.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../../bin/updateserver");
}

bool UpdateServerProcess::setCatalogue(const QByteArray &json)
{
    return writeFile(m_dir.filePath(QStringLiteral("catalogue.json")), json);
}

bool UpdateServerProcess::addFile(const QString &name, const QByteArray &bytes)
{
    return writeFile(m_dir.filePath(name), bytes);
}

bool UpdateServerProcess::addSparseFile(const QString &name, qint64 size)
{
    QFile file(m_dir.filePath(name));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(size);
}

bool UpdateServerProcess::start(const QStringList &arguments, int timeoutMs)
{
    stop();
    if (!m_dir.isValid() || !m_work.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    QStringList args = arguments;
    const auto addDefault = [&args](const QString &option, const QString &value) {
        if (!args.contains(option))
            args << option << value;
    };
    addDefault(QStringLiteral("--folder"), m_dir.path());
    addDefault(QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"));
    addDefault(QStringLiteral("--capture"), m_work.filePath(QStringLiteral("capture.jsonl")));
    addDefault(QStringLiteral("--log"), m_work.filePath(QStringLiteral("updateserver.log")));

    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    endWithParent(*m_process);
    m_process->start(programPath(), args);
    if (!m_process->waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("updateserver did not start: ") + m_process->errorString();
        m_process.reset();
        return false;
    }
    static const QRegularExpression ready(QStringLiteral("updateserver ready: 127\\.0\\.0\\.1:([0-9]+)"));
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (m_process->state() != QProcess::Running) {
            m_error = QStringLiteral("updateserver ended before it was ready: ")
                    + QString::fromLocal8Bit(m_process->readAllStandardError()).trimmed();
            m_process.reset();
            return false;
        }
        m_process->waitForReadyRead(100);
        out += m_process->readAllStandardOutput();
        const QRegularExpressionMatch m = ready.match(QString::fromLocal8Bit(out));
        if (m.hasMatch()) {
            m_port = quint16(m.captured(1).toUInt());
            return true;
        }
    }
    m_error = QStringLiteral("updateserver was not ready within %1 ms").arg(timeoutMs);
    stop();
    return false;
}

bool UpdateServerProcess::stop()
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
    if (!clean)
        m_error = QStringLiteral("updateserver did not end cleanly: ")
                + QString::fromLocal8Bit(m_process->readAllStandardError()).trimmed();
    m_process.reset();
    return clean;
}

int UpdateServerProcess::runToEnd(const QStringList &arguments, QString *err, int timeoutMs)
{
    QProcess process;
    endWithParent(process);
    process.start(programPath(), arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(2000);
        return -1;
    }
    if (err)
        *err = QString::fromLocal8Bit(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

UpdateServerAddress UpdateServerProcess::address() const
{
    UpdateServerAddress a;
    a.host = "127.0.0.1";
    a.port = m_port;
    return a;
}

QList<CapturedRequest> UpdateServerProcess::requests() const
{
    QList<CapturedRequest> out;
    QFile file(m_work.filePath(QStringLiteral("capture.jsonl")));
    if (!file.open(QIODevice::ReadOnly))
        return out;
    while (!file.atEnd()) {
        const QJsonObject line = QJsonDocument::fromJson(file.readLine()).object();
        CapturedRequest r;
        r.method = line.value(QStringLiteral("method")).toString();
        r.path = line.value(QStringLiteral("path")).toString();
        r.body = line.value(QStringLiteral("body")).toString().toUtf8();
        for (const QJsonValue &pair : line.value(QStringLiteral("headers")).toArray())
            r.headers.append({pair.toArray().at(0).toString(), pair.toArray().at(1).toString()});
        out.append(r);
    }
    return out;
}

QString UpdateServerProcess::log() const
{
    QFile file(m_work.filePath(QStringLiteral("updateserver.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}
