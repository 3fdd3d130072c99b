// Times 64 devices' 8 MiB firmware downloads side by side: 64 threads calling StartDownload
// against the same 64 files fetched by 64 parallel curl processes from the same updateserver on
// loopback, in the same run, the two sides taking turns. Prints both times, their ratio and the
// peak memory of our side. Our files are synced to disk (each one complete before it is renamed
// into place); curl's are left in the page cache, as curl leaves them. Before each side starts,
// the file system is synced, so that neither side pays for what the other left to write.
//
//     bench_online [ROUNDS]     (default 5; the best time of each side is compared)
#include "ProcessMemory.h"
#include "ProcessProfile.h"
#include "ProcessTimes.h"
#include "online/UpdateServerClient.h"
#include "support/UpdateServerProcess.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The catalogue, the downloads and allMatch all cover exactly kDevices files, indexed 0 to 63.
constexpr int kDevices = 64;
// 8,388,608 bytes, a multiple of 4 as fileContent's 4-byte steps need.
constexpr qint64 kFileSize = 8LL * 1024 * 1024;
constexpr int kDefaultRounds = 5;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Zero-padded to two digits, BENCH00 to BENCH63; the catalogue keys and each request name the same
// id.
QString devId(int i)
{
    return QStringLiteral("BENCH%1").arg(i, 2, 10, QLatin1Char('0'));
}

QString fileName(int i)
{
    return QStringLiteral("fw%1.bin").arg(i, 2, 10, QLatin1Char('0'));
}

// The JSON body curl posts for file i, naming the same device, file and date as its catalogue
// entry.
QByteArray downloadBody(int i)
{
    return QStringLiteral(R"({"UUID":"bench","DevID":"%1","FileName":"%2","Date":"2024-05-01","Manual":"False"})")
        .arg(devId(i), fileName(i))
        .toUtf8();
}

QByteArray fileContent(int i)
{
    // Every byte is written by the loop, 2,097,152 four-byte words.
    QByteArray bytes(int(kFileSize), Qt::Uninitialized);
    // A per-file seed makes each of the 64 files differ, so a file saved under another's name
    // fails allMatch; each linear congruential step is copied in host byte order.
    uint32_t state = 2166136261u ^ uint32_t(i);
    char *out = bytes.data();
    for (qsizetype k = 0; k < bytes.size(); k += 4) {
        state = state * 1664525u + 1013904223u;
        std::memcpy(out + k, &state, 4);
    }
    return bytes;
}

// Writes back whatever the file system of path holds unwritten (the other side's files, the
// served files), outside the timed part.
void syncFileSystem(const QString &path)
{
    // Opening the folder itself gives syncfs a descriptor on the right file system; if it cannot
    // be opened, nothing is synced and the round goes on.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

bool emptyFolder(const QString &path)
{
    // removeRecursively also returns true when the folder does not exist, so the first round
    // starts fine with neither folder present.
    QDir dir(path);
    return dir.removeRecursively() && QDir().mkpath(path);
}

// Every downloaded file is the server's.
bool allMatch(const QString &folder, const std::vector<QByteArray> &hashes)
{
    // A missing or unreadable file also counts as a mismatch; hashes[i] is the SHA-256 of
    // fileContent(i).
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

// Our side's round: the wall time, and for each download the time from its last byte received
// (its progress at 100 %) until StartDownload returned, the file synced, closed and renamed.
struct OursRun {
    // Wall time from just before the first thread starts until the last one is joined.
    double seconds = 0;
    std::vector<double> syncSeconds;
};

OursRun runOurs(const UpdateServerClient &client, const QString &folder, int *failures)
{
    // Atomic because any of the 64 threads may count a failure at the same time; syncSeconds needs
    // no lock since each thread writes only its own element.
    std::atomic<int> failed{0};
    std::vector<Clock::time_point> lastByte(kDevices);
    std::vector<double> syncSeconds(kDevices, 0);
    std::vector<DEV_INFO> records(kDevices);
    // Records are filled before the clock starts, so setting them up is not timed.
    for (int i = 0; i < kDevices; ++i) {
        records[size_t(i)] = DEV_INFO{};
        records[size_t(i)].nIndex = i;
        copyField(records[size_t(i)].szProgramPath, (folder + QLatin1Char('/') + fileName(i)).toLocal8Bit());
    }
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> threads;
    for (int i = 0; i < kDevices; ++i) {
        // One thread per device, each blocking in StartDownload; all of them share the one client.
        threads.emplace_back([&, i] {
            const DownloadProgress progress = [&](int row, int percent) {
                // Keeps the moment progress reaches 100 %, in the slot of the row the callback
                // reports.
                if (percent == 100)
                    lastByte[size_t(row)] = Clock::now();
            };
            const int code = client.StartDownload("bench", devId(i).toStdString(), fileName(i).toStdString(),
                                                  "2024-05-01", 0, records[size_t(i)], progress);
            // Taken right after StartDownload returns, measured from download i's 100 % moment.
            syncSeconds[size_t(i)] = std::chrono::duration<double>(Clock::now() - lastByte[size_t(i)]).count();
            if (code != 0)
                ++failed;
        });
    }
    for (std::thread &t : threads)
        t.join();
    OursRun run;
    // Read after every join, so it ends with the slowest download.
    run.seconds = secondsSince(start);
    run.syncSeconds = std::move(syncSeconds);
    *failures = failed;
    return run;
}

double runCurl(quint16 port, const QString &folder, int *failures)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    const QString url = QStringLiteral("http://127.0.0.1:%1/download").arg(port);
    // Launching the 64 processes falls inside the timed span, as starting the threads does for
    // ours.
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kDevices; ++i) {
        auto p = std::make_unique<QProcess>();
        // --noproxy "*" keeps any proxy setting in the environment off the loopback connection; -f
        // makes curl exit non-zero on an HTTP error status, which counts as a failure below.
        p->start(QStringLiteral("curl"),
                 {"-s", "-f", "--noproxy", "*", "-H", "Connection: Keep-Alive", "--data-binary",
                  QString::fromUtf8(downloadBody(i)), "-o", folder + QLatin1Char('/') + fileName(i), url});
        processes.push_back(std::move(p));
    }
    int failed = 0;
    // Waits in start order while all processes run, so the total comes to about the slowest one;
    // each gets up to 120 s.
    for (auto &p : processes) {
        if (!p->waitForFinished(120000) || p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0)
            ++failed;
    }
    const double seconds = secondsSince(start);
    *failures = failed;
    return seconds;
}

}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
    // Set to this program's folder only when unset, so a value given from outside still wins.
    if (qEnvironmentVariableIsEmpty("QUILLMARK_BIN"))
        qputenv("QUILLMARK_BIN", QCoreApplication::applicationDirPath().toLocal8Bit());

    UpdateServerProcess server;
    QByteArray catalogue = "{";
    std::vector<QByteArray> hashes;
    // Content is generated once and served in every round; these hashes are what allMatch checks
    // both sides against.
    for (int i = 0; i < kDevices; ++i) {
        const QByteArray content = fileContent(i);
        hashes.push_back(QCryptographicHash::hash(content, QCryptographicHash::Sha256));
        if (!server.addFile(fileName(i), content)) {
            std::fprintf(stderr, "bench_online: cannot write the served files\n");
            return 1;
        }
        // Builds {"BENCH00": {...},"BENCH01": {...},...}: the comma is left out only before the
        // first entry.
        catalogue += QStringLiteral(R"(%1"%2": {"FileName": "%3", "Date": "2024-05-01"})")
                         .arg(i ? "," : "", devId(i), fileName(i))
                         .toUtf8();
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

    // Start high so the first round's times replace them.
    double bestOurs = 1e9, bestCurl = 1e9;
    double oursCpu = 0, curlCpu = 0, serverCpuOurs = 0, serverCpuCurl = 0;
    std::vector<double> ratios, syncSeconds;
    // Both are maxima over the rounds: baseKiB the resident size before our side starts, peakKiB
    // the high-water mark after it.
    qint64 peakKiB = 0, baseKiB = 0;
    for (int round = 0; round < rounds; ++round) {
        int oursFailed = 0, curlFailed = 0;
        emptyFolder(oursFolder);
        emptyFolder(curlFolder);
        // Written back before the clock starts, so our side does not pay for the previous round's
        // curl files.
        syncFileSystem(out.path());
        // Resets VmHWM, so the peak read after runOurs belongs to this round's downloads.
        clearPeak();
        baseKiB = std::max(baseKiB, memoryKiB("VmRSS:"));
        // Our CPU time covers this process's own threads; the server's is read from /proc as a
        // separate process.
        double cpuBefore = selfCpuSeconds(), serverBefore = processCpuSeconds(server.processId());
        const OursRun oursRun = runOurs(client, oursFolder, &oursFailed);
        const double ours = oursRun.seconds;
        syncSeconds.insert(syncSeconds.end(), oursRun.syncSeconds.begin(), oursRun.syncSeconds.end());
        oursCpu += selfCpuSeconds() - cpuBefore;
        serverCpuOurs += processCpuSeconds(server.processId()) - serverBefore;
        // Read before curl runs; curl's memory lives in its own processes and never enters this
        // figure.
        peakKiB = std::max(peakKiB, memoryKiB("VmHWM:"));
        // Our synced files and anything else pending are written back, so curl does not pay for
        // them.
        syncFileSystem(out.path());
        // curl's CPU time counts only once each process has been waited for, which runCurl does
        // for all 64 before returning.
        cpuBefore = childrenCpuSeconds(), serverBefore = processCpuSeconds(server.processId());
        const double curl = runCurl(server.port(), curlFolder, &curlFailed);
        curlCpu += childrenCpuSeconds() - cpuBefore;
        serverCpuCurl += processCpuSeconds(server.processId()) - serverBefore;
        // Any failed or differing download on either side stops the benchmark rather than printing
        // a time from it.
        if (oursFailed || curlFailed || !allMatch(oursFolder, hashes) || !allMatch(curlFolder, hashes)) {
            std::fprintf(stderr, "bench_online: round %d: %d of ours and %d of curl's downloads failed "
                                 "or differ from the served files\n",
                         round + 1, oursFailed, curlFailed);
            return 1;
        }
        // Here the ratio is ours over curl, below 1 when ours is faster, the opposite of
        // bench_cramfs.
        std::printf("round %d: ours %.3f s, curl %.3f s, ratio %.2f\n", round + 1, ours, curl, ours / curl);
        std::fflush(stdout);
        ratios.push_back(ours / curl);
        bestOurs = std::min(bestOurs, ours);
        bestCurl = std::min(bestCurl, curl);
    }
    std::sort(ratios.begin(), ratios.end());
    // 64 x 8 MiB = 512 MiB per side in each round.
    const double megabytes = double(kDevices) * double(kFileSize) / (1024.0 * 1024.0);
    std::printf("64 downloads of 8 MiB (%.0f MiB), best of %d:\n", megabytes, rounds);
    std::printf("  StartDownload, 64 threads:   %.3f s (%.0f MiB/s, every file synced to disk)\n", bestOurs, megabytes / bestOurs);
    std::printf("  curl, 64 processes:          %.3f s (%.0f MiB/s, left in the page cache)\n", bestCurl, megabytes / bestCurl);
    std::printf("  ratio ours / curl:           %.2f (goal <= 1.25); the rounds' median %.2f\n",
                bestOurs / bestCurl, ratios[ratios.size() / 2]);
    // The CPU totals span all rounds, so they are divided by all rounds' MiB: with 5 rounds, 2,560
    // MiB.
    const double allMegabytes = megabytes * rounds;
    std::printf("  CPU per MiB:                 ours %.2f ms (the server %.2f ms), curl %.2f ms (the server %.2f ms)\n",
                1000 * oursCpu / allMegabytes, 1000 * serverCpuOurs / allMegabytes,
                1000 * curlCpu / allMegabytes, 1000 * serverCpuCurl / allMegabytes);
    // 64 entries per round; with 5 rounds, 320, so the median is entry 160, the 90th percentile
    // entry 288 and the longest entry 319.
    std::sort(syncSeconds.begin(), syncSeconds.end());
    std::printf("  our wait for the disk:       from a download's last byte to its file synced and renamed, "
                "median %.0f ms, 90th percentile %.0f ms, longest %.0f ms\n",
                1000 * syncSeconds[syncSeconds.size() / 2], 1000 * syncSeconds[syncSeconds.size() * 9 / 10],
                1000 * syncSeconds.back());
    std::printf("  our peak memory (VmHWM):     %.1f MiB during the downloads, %.1f MiB before them "
                "(one file is 8 MiB, all 64 are 512 MiB)\n",
                double(peakKiB) / 1024.0, double(baseKiB) / 1024.0);
    // One more round of ours, not counted, under the profiler: where our side's CPU time goes.
    emptyFolder(oursFolder);
    syncFileSystem(out.path());
    // Watches this process and the server; start's result is not checked because stop then returns
    // the reason as its one line.
    ProcessProfile profile;
    profile.start({QCoreApplication::applicationPid(), server.processId()});
    int profiledFailed = 0;
    // Its time and failures are ignored; only the profile is wanted.
    runOurs(client, oursFolder, &profiledFailed);
    // stop returns at least one line in every case, so value(0) always has something to print.
    const QStringList costs = profile.stop(4);
    std::printf("  profile of one more round of ours (share of samples, process, library, symbol): biggest cost %s\n",
                qPrintable(costs.value(0)));
    for (int i = 1; i < costs.size(); ++i)
        std::printf("    then %s\n", qPrintable(costs[i]));
    server.stop();
    return 0;
}
