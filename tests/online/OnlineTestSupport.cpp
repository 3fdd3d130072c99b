/*
 * Holds the helpers the online tests share: a one-entry catalogue, repeatable test bytes, captures
 * of Qt messages and of descriptor 1, a thread-safe progress recorder, a filled device record,
 * short limits and a runner for the command-line tool. Each capture class swaps a process-wide
 * sink on construction and puts it back on destruction, or on finish for standard output.
 * DebugCapture keeps its lines and the replaced handler in file-level statics, so only one should
 * exist at a time.
 */
#include "OnlineTestSupport.h"

#include "support/ProcessRun.h"

#include <QDir>
#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

QByteArray testCatalogue(const QString &fileName, const QString &changeLog)
{
    return QStringLiteral(R"({"%1": {"FileName": "%2", "Date": "%3", "FileLevel": "Latest", "ChangeLog": "%4"}})")
        .arg(QLatin1String(kTestDevId), fileName, QLatin1String(kTestDate), changeLog)
        .toUtf8();
}

QByteArray patternBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    uint32_t state = 12345;
    for (int i = 0; i < size; ++i) {
        // A linear congruential step from a fixed seed, so every run yields the same bytes. The
        // top byte is kept because the low bits of such a generator repeat quickly.
        state = state * 1103515245u + 12345u;
        bytes[i] = char(state >> 24);
    }
    return bytes;
}

namespace {
std::mutex debugMutex;
QStringList debugLines;
QtMessageHandler previousHandler = nullptr;

// Type and context are ignored, so messages of every level are collected, not only debug ones.
void collectDebug(QtMsgType, const QMessageLogContext &, const QString &text)
{
    std::lock_guard<std::mutex> lock(debugMutex);
    debugLines.append(text);
}
}   // namespace

DebugCapture::DebugCapture()
{
    {
        std::lock_guard<std::mutex> lock(debugMutex);
        debugLines.clear();
    }
    previousHandler = qInstallMessageHandler(collectDebug);
    // Turns on the debug level of the quillmark categories so their messages reach collectDebug.
    QLoggingCategory::setFilterRules(QStringLiteral("quillmark.*.debug=true"));
}

DebugCapture::~DebugCapture()
{
    // Empty rules return category filtering to its default.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previousHandler);
}

QStringList DebugCapture::lines() const
{
    std::lock_guard<std::mutex> lock(debugMutex);
    return debugLines;
}

StdoutCapture::StdoutCapture()
{
    // Flushes stdio first so text printed before the capture does not end up in the file.
    std::fflush(stdout);
    char name[] = "/tmp/quillmark-stdout-XXXXXX";
    file = ::mkstemp(name);
    if (file >= 0) {
        ::unlink(name);
        saved = ::dup(1);
        ::dup2(file, 1);
    }
}

StdoutCapture::~StdoutCapture()
{
    finish();
}

QByteArray StdoutCapture::finish()
{
    // A negative value means mkstemp failed or finish already ran, so the destructor's call after
    // an explicit finish does nothing.
    if (file < 0)
        return QByteArray();
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    QByteArray out;
    char buffer[4096];
    ::lseek(file, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(file, buffer, sizeof buffer)) > 0;)
        out.append(buffer, n);
    ::close(file);
    file = -1;
    return out;
}

DownloadProgress ProgressLog::callback()
{
    // The lambda captures this, so the log must outlive every holder of the callback.
    return [this](int row, int percent) {
        std::lock_guard<std::mutex> lock(mutex);
        rowList.append(row);
        reported.append(percent);
    };
}

QList<int> ProgressLog::percents() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return reported;
}

QList<int> ProgressLog::rows() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return rowList;
}

DEV_INFO testRecord(const char *address, const char *serial, const char *version, int deviceType)
{
    DEV_INFO record{};
    record.nIndex = 7;
    record.lLoginID = 1;
    copyField(record.szIP, address);
    copyField(record.DeviceInfo.SerialNo, serial);
    copyField(record.DeviceInfo.SoftwareVersion, version);
    record.DeviceInfo.DeviceType = deviceType;
    record.DeviceInfo.BuildTime[0] = 2012;
    record.DeviceInfo.BuildTime[1] = 6;
    record.DeviceInfo.BuildTime[2] = 21;
    return record;
}

ExchangeLimits shortLimits()
{
    ExchangeLimits limits;
    limits.connect = std::chrono::milliseconds(2000);
    limits.answerHead = std::chrono::milliseconds(1000);
    limits.versionSilence = std::chrono::milliseconds(1000);
    limits.downloadSilence = std::chrono::milliseconds(1000);
    return limits;
}

QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

CliRun runCliCommand(const QString &command, const QStringList &args, const QString &server,
                     const QStringList &environment, int waitMs)
{
    ProcessOptions options;
    options.timeoutMs = waitMs;
    // A name without "=" is what the header describes as unsetting the variable.
    options.environment << (server.isNull() ? QStringLiteral("QUILLMARK_UPDATESERVER")
                                            : QStringLiteral("QUILLMARK_UPDATESERVER=") + server)
                        << environment;
    const ProcessRun cli = runProcess(quillmarkCli(), QStringList{command} + args, options);
    CliRun run;
    // A run that did not finish keeps the default status of -1.
    if (!cli.finished)
        return run;
    // A negative exit code is reported as -2, which the header calls a crash.
    run.status = cli.exitCode >= 0 ? cli.exitCode : -2;
    run.out = QString::fromUtf8(cli.out);
    run.err = QString::fromUtf8(cli.err);
    return run;
}
