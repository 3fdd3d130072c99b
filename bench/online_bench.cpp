// Times 64 devices' 8 MiB firmware downloads side by side: 64 threads calling StartDownload
// against the same 64 files fetched by 64 parallel curl processes from the same updateserver on
// loopback, in the same run. Prints both times, their ratio and the peak memory of our side.
#include "ProcessMemory.h"
#include "online/UpdateServerClient.h"
#include "support/UpdateServerProcess.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kDevices = 64;
constexpr qint64 kFileSize = 8LL * 1024 * 1024;
constexpr int kRounds = 3;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

QString devId(int i)
{
    return QStringLiteral("BENCH%1").arg(i, 2, 10, QLatin1Char('0'));
}

QString fileName(int i)
{
    return QStringLiteral("fw%1.bin").arg(i, 2, 10, QLatin1Char('0'));
}

QByteArray downloadBody(int i)
{
    return QStringLiteral(R"({"UUID":"bench","DevID":"%1","FileName":"%2","Date":"2024-05-01","Manual":"False"})")
        .arg(devId(i), fileName(i))
        .toUtf8();
}

QByteArray fileContent(int i)
{
    QByteArray bytes(int(kFileSize), Qt::Uninitialized);
    uint32_t state = 2166136261u ^ uint32_t(i);
    for (qsizetype k = 0; k < bytes.size(); ++k) {
        state = state * 1664525u + 1013904223u;
        bytes[k] = char(state >> 24);
    }
    return bytes;
}

bool emptyFolder(const QString &path)
{
    QDir dir(path);
    return dir.removeRecursively() && QDir().mkpath(path);
}

// Every downloaded file is the server's.
bool allMatch(const QString &folder, const std::vector<QByteArray> &hashes)
{
    for (int i = 0; i < kDevices; ++i) {
        QFile f(folder + QLatin1Char('/') + fileName(i));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!hash.addData(&f) || hash.result() != hashes[size_t(i)])
            return false;
    }
    return true;
}

double runOurs(const UpdateServerClient &client, const QString &folder, int *failures)
{
    std::atomic<int> failed{0};
    std::vector<DEV_INFO> records(kDevices);
    for (int i = 0; i < kDevices; ++i) {
        records[size_t(i)] = DEV_INFO{};
        records[size_t(i)].nIndex = i;
        copyField(records[size_t(i)].szProgramPath, (folder + QLatin1Char('/') + fileName(i)).toLocal8Bit());
    }
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> threads;
    for (int i = 0; i < kDevices; ++i) {
        threads.emplace_back([&, i] {
            const int code = client.StartDownload("bench", devId(i).toStdString(), fileName(i).toStdString(),
                                                  "2024-05-01", 0, records[size_t(i)], {});
            if (code != 0)
                ++failed;
        });
    }
    for (std::thread &t : threads)
        t.join();
    const double seconds = secondsSince(start);
    *failures = failed;
    return seconds;
}

double runCurl(quint16 port, const QString &folder, int *failures)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    const QString url = QStringLiteral("http://127.0.0.1:%1/download").arg(port);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kDevices; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral("curl"),
                 {"-s", "-f", "--noproxy", "*", "-H", "Connection: Keep-Alive", "--data-binary",
                  QString::fromUtf8(downloadBody(i)), "-o", folder + QLatin1Char('/') + fileName(i), url});
        processes.push_back(std::move(p));
    }
    int failed = 0;
    for (auto &p : processes) {
        if (!p->waitForFinished(120000) || p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0)
            ++failed;
    }
    const double seconds = secondsSince(start);
    *failures = failed;
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("QUILLMARK_BIN"))
        qputenv("QUILLMARK_BIN", QCoreApplication::applicationDirPath().toLocal8Bit());

    UpdateServerProcess server;
    QByteArray catalogue = "{";
    std::vector<QByteArray> hashes;
    for (int i = 0; i < kDevices; ++i) {
        const QByteArray content = fileContent(i);
        hashes.push_back(QCryptographicHash::hash(content, QCryptographicHash::Sha256));
        if (!server.addFile(fileName(i), content)) {
            std::fprintf(stderr, "bench_online: cannot write the served files\n");
            return 1;
        }
        catalogue += QStringLiteral(R"(%1"%2": {"FileName": "%3", "Date": "2024-05-01"})")
                         .arg(i ? "," : "", devId(i), fileName(i)).toUtf8();
    }
    catalogue += "}";
    if (!server.setCatalogue(catalogue) || !server.start({"--threads", "160", "--capture", "/dev/null", "--log", "/dev/null"})) {
        std::fprintf(stderr, "bench_online: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    QTemporaryDir out;
    const QString oursFolder = out.filePath(QStringLiteral("ours"));
    const QString curlFolder = out.filePath(QStringLiteral("curl"));
    const UpdateServerClient client(server.address());

    double bestOurs = 1e9, bestCurl = 1e9;
    qint64 peakKiB = 0, baseKiB = 0;
    for (int round = 0; round < kRounds; ++round) {
        int oursFailed = 0, curlFailed = 0;
        emptyFolder(oursFolder);
        emptyFolder(curlFolder);
        clearPeak();
        baseKiB = std::max(baseKiB, memoryKiB("VmRSS:"));
        const double ours = runOurs(client, oursFolder, &oursFailed);
        peakKiB = std::max(peakKiB, memoryKiB("VmHWM:"));
        const double curl = runCurl(server.port(), curlFolder, &curlFailed);
        if (oursFailed || curlFailed || !allMatch(oursFolder, hashes) || !allMatch(curlFolder, hashes)) {
            std::fprintf(stderr, "bench_online: round %d: %d of ours and %d of curl's downloads failed "
                                 "or differ from the served files\n", round + 1, oursFailed, curlFailed);
            return 1;
        }
        std::printf("round %d: ours %.3f s, curl %.3f s\n", round + 1, ours, curl);
        bestOurs = std::min(bestOurs, ours);
        bestCurl = std::min(bestCurl, curl);
    }
    const double megabytes = double(kDevices) * double(kFileSize) / (1024.0 * 1024.0);
    std::printf("64 downloads of 8 MiB (%.0f MiB), best of %d:\n", megabytes, kRounds);
    std::printf("  StartDownload, 64 threads:   %.3f s (%.0f MiB/s, every file synced to disk)\n", bestOurs, megabytes / bestOurs);
    std::printf("  curl, 64 processes:          %.3f s (%.0f MiB/s)\n", bestCurl, megabytes / bestCurl);
    std::printf("  ratio ours / curl:           %.2f (goal <= 1.25)\n", bestOurs / bestCurl);
    std::printf("  our peak memory (VmHWM):     %.1f MiB during the downloads, %.1f MiB before them "
                "(one file is 8 MiB, all 64 are 512 MiB)\n", double(peakKiB) / 1024.0, double(baseKiB) / 1024.0);
    server.stop();
    return 0;
}
