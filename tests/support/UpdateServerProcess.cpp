/*
 * Prepares a served folder, starts updateserver as a PeerProcess with defaulted options, and reads
 * back what it captured. Files and the catalogue are written into m_dir before start(). The
 * capture goes to capture.jsonl in m_work, which requests() parses line by line.
 */
#include "support/UpdateServerProcess.h"

#include "support/ProcessRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}   // namespace

// Returns the value of the first header whose name matches without regard to case; hasHeader
// answers presence even when the value is empty.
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

bool UpdateServerProcess::setCatalogue(const QByteArray &json)
{
    return writeFile(m_dir.filePath(QStringLiteral("catalogue.json")), json);
}

bool UpdateServerProcess::addFile(const QString &name, const QByteArray &bytes)
{
    return writeFile(m_dir.filePath(name), bytes);
}

// resize extends the new file to size without writing its bytes, so they read as zeros.
bool UpdateServerProcess::addSparseFile(const QString &name, qint64 size)
{
    QFile file(m_dir.filePath(name));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(size);
}

bool UpdateServerProcess::start(const QStringList &arguments, int timeoutMs)
{
    // Stopping first lets a test call start() again on the same object.
    stop();
    m_error.clear();
    if (!m_dir.isValid() || !m_work.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    QStringList args = arguments;
    // An option is added only when the arguments do not already hold that exact word, so a test
    // can override the folder, address or capture path.
    const auto addDefault = [&args](const QString &option, const QString &value) {
        if (!args.contains(option))
            args << option << value;
    };
    addDefault(QStringLiteral("--folder"), m_dir.path());
    addDefault(QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"));
    addDefault(QStringLiteral("--capture"), m_work.filePath(QStringLiteral("capture.jsonl")));
    static const QRegularExpression ready(QStringLiteral("updateserver ready: 127\\.0\\.0\\.1:([0-9]+)"));
    if (!m_peer.start(args, ready, timeoutMs))
        return false;
    m_port = quint16(m_peer.readyMatch().captured(1).toUInt());
    return true;
}

int UpdateServerProcess::runToEnd(const QStringList &arguments, QString *err, int timeoutMs)
{
    ProcessOptions options;
    options.timeoutMs = timeoutMs;
    // Runs through ProcessRun rather than the PeerProcess, so it needs no start() and gets no
    // defaulted options.
    const ProcessRun run = runProcess(programPath(), arguments, options);
    if (err)
        *err = QString::fromLocal8Bit(run.err);
    return run.finished ? run.exitCode : -1;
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
    // A missing capture file gives an empty list. Each line becomes one request, and a line that
    // does not parse as a JSON object still adds one with empty fields. Headers come as [name,
    // value] arrays.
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
