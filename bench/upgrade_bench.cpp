// Upgrade jobs side by side: 64 simulated devices (devicesim on loopback) upgraded with an 8 MiB
// program at once, against one device alone, with burning and restarting taking no time, so that
// what is measured is the transfer and the jobs: from the start of the job until every device
// has reported its outcome. Prints the wall times, the bytes moved a second by all devices
// together, the CPU time per MiB moved on both sides (this process and devicesim), this process's
// peak memory (VmHWM) for 1, 16 and 64 devices, and a profile of the last 64 devices' run naming
// the biggest costs (perf, when installed). There is no goal: all 64 transfers share this
// machine's CPU, and on a site the PC's own link caps them long before.
#include "ProcessMemory.h"
#include "ProcessProfile.h"
#include "ProcessTimes.h"
#include "devices/HeadlessDeviceTable.h"
#include "devices/sdk/NetworkDeviceSdk.h"
#include "support/DeviceSimProcess.h"
#include "upgrade/FileUpgradeDriver.h"
#include "upgrade/UpgradeWorker.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 kPartSize = 8LL * 1024 * 1024;
constexpr int kRounds = 3;
const int kSizes[] = {1, 16, 64};
// Every device is upgraded once, so none is caught restarting: rounds × (1 + 16 + 64).
constexpr int kFleet = kRounds * (1 + 16 + 64);

using Clock = std::chrono::steady_clock;

// An 8 MiB program any simulated device takes (vendor "SkipCheck"), zipped by the system's zip.
QString makeProgram(const QString &dir)
{
    QFile desc(dir + "/InstallDesc");
    if (!desc.open(QIODevice::WriteOnly))
        return QString();
    desc.write(R"({"Hardware":"","Vendor":"SkipCheck","UpgradeCommand":[{"Command":"Burn","FileName":"romfs.bin"}]})");
    desc.close();
    QFile part(dir + "/romfs.bin");
    if (!part.open(QIODevice::WriteOnly))
        return QString();
    QByteArray bytes(int(kPartSize), Qt::Uninitialized);
    uint32_t state = 2166136261u;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = char(state >> 24);
    }
    part.write(bytes);
    part.close();
    const QString program = dir + "/program.bin";
    if (QProcess::execute("zip", {"-q", "-j", "-0", program, dir + "/InstallDesc", dir + "/romfs.bin"}) != 0)
        return QString();
    QFile::remove(dir + "/romfs.bin");
    return program;
}

struct Run {
    double seconds = 0;
    double ourCpu = 0;   // CPU seconds of this process during the run
    double simCpu = 0;   // and of devicesim
    int succeeded = 0;
    qint64 peakKiB = 0;
    qint64 baseKiB = 0;
};

Run upgradeDevices(const DeviceSimProcess &sim, int first, int count, const QString &program,
                   ProcessProfile *profile = nullptr)
{
    HeadlessDeviceTable table;
    QList<int> rows;
    for (int i = first; i < first + count; ++i) {
        DEV_INFO record{};
        copyField(record.szIP, sim.deviceAddress(i).toLatin1());
        record.nPort = 34567;
        copyField(record.szUserName, "admin");
        rows << table.addRow(record, true);
    }
    Run run;
    UpgradeWorker worker(table);
    FileUpgradeDriver jobs(worker);
    run.baseKiB = memoryKiB("VmRSS:");
    clearPeak();
    if (profile)
        profile->start({QCoreApplication::applicationPid(), sim.processId()});
    const double ourCpuBefore = selfCpuSeconds(), simCpuBefore = processCpuSeconds(sim.processId());
    const Clock::time_point start = Clock::now();
    if (jobs.start(program, rows) != FileUpgradeDriver::Start::Started)
        return run;
    jobs.waitForDriver();
    worker.waitUntilIdle(-1);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.ourCpu = selfCpuSeconds() - ourCpuBefore;
    run.simCpu = processCpuSeconds(sim.processId()) - simCpuBefore;
    run.peakKiB = memoryKiB("VmHWM:");
    for (int row : rows)
        run.succeeded += worker.outcome(row) == UpgradeOutcome::Succeeded;
    return run;
}


// Upgrades 1, 16 and 64 devices kRounds times on a fleet whose ports receive at linkMbps (0:
// as fast as loopback goes); prints each run, the best times, their ratio and the peak memory.
bool measure(int linkMbps, const QString &program)
{
    DeviceSimProcess sim;
    if (!sim.start({"--count", QString::number(kFleet), "--burn-ms", "0", "--reboot-ms", "0",
                    "--search-spread-ms", "0", "--link-mbps", QString::number(linkMbps)},
                   60000)) {
        std::fprintf(stderr, "bench_upgrade: %s\n", qPrintable(sim.errorString()));
        return false;
    }
    SdkSettings settings;
    proto::Endpoint::parse(sim.searchDestination().toStdString(), 0, &settings.searchDestinations.emplace_back());
    auto sdk = std::make_shared<NetworkDeviceSdk>(settings);
    sdk->SdkStartup(0, 0);
    sdk->SdkSetConnectPolicy(2000, 1);
    setDeviceSdk(sdk);

    if (linkMbps > 0)
        std::printf("\ndevice ports of %d Mbit/s (the transfer of one device takes its time; what is measured "
                    "is how the jobs run side by side)\n",
                    linkMbps);
    else
        std::printf("\ndevice ports unlimited (loopback: every byte costs this machine's CPU twice, so 64 devices "
                    "take about 64 times one; for information)\n");
    double best[3] = {1e9, 1e9, 1e9};
    double ourCpu[3] = {0, 0, 0}, simCpu[3] = {0, 0, 0};
    ProcessProfile profile;
    qint64 peak[3] = {0, 0, 0};
    qint64 base[3] = {0, 0, 0};
    int next = 0;
    bool allOk = true;
    for (int round = 0; round < kRounds; ++round) {
        for (int s = 0; s < 3; ++s) {
            const bool profiled = round == kRounds - 1 && kSizes[s] == 64;
            const Run run = upgradeDevices(sim, next, kSizes[s], program, profiled ? &profile : nullptr);
            next += kSizes[s];
            if (run.succeeded != kSizes[s]) {
                std::fprintf(stderr, "bench_upgrade: %d of %d devices upgraded\n", run.succeeded, kSizes[s]);
                allOk = false;
            }
            std::printf("round %d, %2d device(s): %.3f s, peak %lld KiB (%lld KiB before)\n", round + 1,
                        kSizes[s], run.seconds, run.peakKiB, run.baseKiB);
            best[s] = std::min(best[s], run.seconds);
            ourCpu[s] += run.ourCpu;
            simCpu[s] += run.simCpu;
            peak[s] = std::max(peak[s], run.peakKiB);
            base[s] = std::max(base[s], run.baseKiB);
        }
    }
    std::printf("best of %d: 1 device %.3f s, 16 devices %.3f s, 64 devices %.3f s\n", kRounds, best[0],
                best[1], best[2]);
    std::printf("ratio 64 devices / 1 device: %.2f\n", best[2] / best[0]);
    const double programBytes = double(QFile(program).size());
    std::printf("bytes moved a second (best run): 1 device %.0f MB/s, 16 devices %.0f MB/s, 64 devices %.0f MB/s together\n",
                programBytes / best[0] / 1e6, 16 * programBytes / best[1] / 1e6, 64 * programBytes / best[2] / 1e6);
    for (int s = 0; s < 3; ++s) {
        const double mebibytes = double(kRounds) * kSizes[s] * programBytes / (1024.0 * 1024.0);
        std::printf("CPU per MiB moved, %2d device(s): this process %.2f ms, devicesim %.2f ms\n", kSizes[s],
                    1000 * ourCpu[s] / mebibytes, 1000 * simCpu[s] / mebibytes);
    }
    const QStringList costs = profile.stop(3);
    std::printf("profile of the last 64 devices' run (share of samples, process, library, symbol): biggest cost %s\n",
                qPrintable(costs.value(0)));
    for (int i = 1; i < costs.size(); ++i)
        std::printf("  then %s\n", qPrintable(costs[i]));
    for (int s = 0; s < 3; ++s)
        std::printf("VmHWM %2d device(s): %lld KiB, %lld KiB above the process before the run\n", kSizes[s],
                    peak[s], peak[s] - base[s]);
    setDeviceSdk(nullptr);
    return sim.stop() && allOk;
}

}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("QUILLMARK_BIN"))
        qputenv("QUILLMARK_BIN", QCoreApplication::applicationDirPath().toLocal8Bit());
    QTemporaryDir dir;
    const QString program = makeProgram(dir.path());
    if (program.isEmpty()) {
        std::fprintf(stderr, "bench_upgrade: cannot make the program (zip)\n");
        return 1;
    }
    std::printf("program: %lld bytes; devicesim: burn and restart 0 ms\n", QFile(program).size());
    const bool ok = measure(100, program) && measure(0, program);
    return ok ? 0 : 1;
}
