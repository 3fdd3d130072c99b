// Times the network SDK against a simulated fleet of 256 devices on loopback: the search (until
// all 256 answered), and log-in plus log-out of all 256 from
// 16 threads at once against the same done by one thread. Prints the figures, the ratio, and
// the CPU time one log-in costs this process and the simulator (a figure that does not depend
// on what else the machine runs). A log-in again to a device goes over the connection its
// last log-out left open; the same is then timed with nothing kept (IdleConnectionTime 0), each
// log-in on a new connection resuming the device's TLS session.
#include "devices/sdk/NetworkDeviceSdk.h"
#include "support/DeviceSimProcess.h"

#include <QCoreApplication>
#include <QFile>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

constexpr int kDevices = 256;
constexpr int kThreads = 16;
constexpr int kRounds = 3;
// The first log-in's goal, and what it took before the keys were derived side by side and the
// simulator held its keys ready (5cdd1d9, on the 2-core build machine).
constexpr double kFirstLoginGoalSeconds = 5;
constexpr double kFirstLoginBeforeSeconds = 18.3;
const char *kPassword = "bench-pw";

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// CPU seconds this process has used (all threads).
double ownCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
         + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds another process's main thread has used (the simulator has only that one).
double processCpuSeconds(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/schedstat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().split(' ').first().toDouble() / 1e9;
}

// Logs in to every device (each thread takes every kThreads-th one when threads > 1), logs out
// again; the number that succeeded.
int loginAll(NetworkDeviceSdk &sdk, const DeviceSimProcess &sim, int threads)
{
    std::atomic<int> ok{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            std::vector<int> handles;
            for (int d = t; d < kDevices; d += threads) {
                const QByteArray ip = sim.deviceAddress(d).toLatin1();
                DEVICE_INFO_BLOCK info{};
                int error = 0;
                const int h = sdk.SdkLogin(ip.constData(), 34567, "admin", kPassword, &info, 1, &error);
                if (h > 0) {
                    ++ok;
                    handles.push_back(h);
                }
            }
            for (int h : handles)
                sdk.SdkLogout(h);
        });
    }
    for (auto &w : workers)
        w.join();
    return ok;
}

}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("QUILLMARK_BIN"))
        qputenv("QUILLMARK_BIN", QCoreApplication::applicationDirPath().toLocal8Bit());

    // The devices' Argon2id cost: the simulator's default (2 passes over 19 MiB, the protocol's
    // floor), or "OPS,KIB" from QUILLMARK_BENCH_KDF (a higher one). Each device has a salt of its
    // own per user, as devices do, so the SDK derives a password's keys once per device and keeps
    // them in memory: the cost weighs on the first log-in to each device; later log-ins cost the
    // same whatever it is. The simulated devices, like real ones, hold their keys ready before
    // the first log-in (derived when the password is set).
    QStringList kdf = qEnvironmentVariable("QUILLMARK_BENCH_KDF").split(',', Qt::SkipEmptyParts);
    if (kdf.size() != 2)
        kdf = QStringList{"2", "19456"};
    const QStringList arguments{"--count", QString::number(kDevices), "--kdf-ops", kdf[0],
                                "--kdf-memory-kib", kdf[1]};
    std::printf("password cost (Argon2id): %s passes over %s KiB\n", qPrintable(kdf[0]),
                qPrintable(kdf[1]));
    DeviceSimProcess sim;
    sim.setAdminPassword(kPassword);
    sim.setSharedSalts(false);
    if (!sim.start(arguments) || !sim.waitForKeys(600000)) {
        std::fprintf(stderr, "bench_sdk: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    SdkSettings settings;
    proto::Endpoint::parse(sim.searchDestination().toStdString(), 0, &settings.searchDestinations.emplace_back());
    NetworkDeviceSdk sdk(settings);
    sdk.SdkStartup(0, 0);
    sdk.SdkSetConnectPolicy(2000, 1);

    // The search ends as soon as every device has answered (the panel would go on waiting up
    // to its 5 s for devices it does not know of).
    double bestSearch = 1e9;
    int found = 0;
    std::vector<SDK_CONFIG_NET_COMMON_V2> buffer(kDevices);
    for (int round = 0; round < kRounds; ++round) {
        int bytes = 0, answers = 0;
        std::atomic<bool> allAnswered{false};
        SdkScanWatch watch;
        watch.stop = &allAnswered;
        watch.onAnswer = [&](const SDK_CONFIG_NET_COMMON_V2 &) {
            if (++answers == kDevices)
                allAnswered = true;
        };
        const auto start = Clock::now();
        sdk.SdkScanLanWatched(buffer.data(), int(buffer.size() * sizeof buffer[0]), &bytes, 5000, {},
                              watch);
        bestSearch = std::min(bestSearch, secondsSince(start));
        found = bytes / int(sizeof(SDK_CONFIG_NET_COMMON_V2));
    }
    std::printf("search: %d of %d devices answered in %.3f s (best of %d; the panel waits up to 5 s)\n",
                found, kDevices, bestSearch, kRounds);

    // The first log-in to each device derives its password keys (Argon2id) on the PC; later
    // ones reuse them.
    bool firstMet = false;
    {
        const double ownBefore = ownCpuSeconds();
        const auto start = Clock::now();
        const int ok = loginAll(sdk, sim, kThreads);
        const double seconds = secondsSince(start);
        const double cpu = ownCpuSeconds() - ownBefore;
        std::printf("first log-in + log-out, %d threads: %d of %d in %.3f s (%.0f log-ins/s), "
                    "%.2f s of CPU here (%.1f ms a device; %.2f s on %d free cores)\n",
                    kThreads, ok, kDevices, seconds, kDevices / seconds, cpu, cpu * 1e3 / kDevices,
                    cpu / std::max(1u, std::thread::hardware_concurrency()), int(std::max(1u, std::thread::hardware_concurrency())));
        firstMet = ok == kDevices && seconds <= kFirstLoginGoalSeconds;
        std::printf("goal: first log-in + log-out to %d devices <= %.0f s: %s (before, at 5cdd1d9: %.1f s, "
                    "each side deriving one device after another)\n",
                    kDevices, kFirstLoginGoalSeconds, firstMet ? "met" : "NOT met", kFirstLoginBeforeSeconds);
    }
    double bestParallel = 1e9, bestSerial = 1e9;
    int okParallel = 0, okSerial = 0;
    double ownCpu = 0, simCpu = 0;
    for (int round = 0; round < kRounds; ++round) {
        const double ownBefore = ownCpuSeconds(), simBefore = processCpuSeconds(sim.processId());
        auto start = Clock::now();
        okParallel = loginAll(sdk, sim, kThreads);
        bestParallel = std::min(bestParallel, secondsSince(start));
        ownCpu += ownCpuSeconds() - ownBefore;
        simCpu += processCpuSeconds(sim.processId()) - simBefore;
        start = Clock::now();
        okSerial = loginAll(sdk, sim, 1);
        bestSerial = std::min(bestSerial, secondsSince(start));
    }
    std::printf("log-in + log-out, %d threads: %d of %d in %.3f s (%.0f log-ins/s)\n", kThreads,
                okParallel, kDevices, bestParallel, kDevices / bestParallel);
    std::printf("log-in + log-out, 1 thread:   %d of %d in %.3f s (%.0f log-ins/s)\n", okSerial,
                kDevices, bestSerial, kDevices / bestSerial);
    std::printf("ratio 16 threads / 1 thread: %.2fx faster\n", bestSerial / bestParallel);
    std::printf("CPU per log-in + log-out (16 threads): %.0f us here, %.0f us in the simulator\n",
                ownCpu * 1e6 / (kRounds * kDevices), simCpu * 1e6 / (kRounds * kDevices));

    settings.idleConnectionMs = 0;
    NetworkDeviceSdk keepsNothing(settings);
    keepsNothing.SdkSetConnectPolicy(2000, 1);
    double bestNew = 1e9;
    int okNew = 0;
    ownCpu = simCpu = 0;
    for (int round = 0; round < kRounds; ++round) {
        const double ownBefore = ownCpuSeconds(), simBefore = processCpuSeconds(sim.processId());
        const auto start = Clock::now();
        okNew = loginAll(keepsNothing, sim, kThreads);
        bestNew = std::min(bestNew, secondsSince(start));
        ownCpu += ownCpuSeconds() - ownBefore;
        simCpu += processCpuSeconds(sim.processId()) - simBefore;
    }
    std::printf("new connection each (nothing kept), %d threads: %d of %d in %.3f s (%.0f log-ins/s), "
                "CPU %.0f us here, %.0f us in the simulator\n",
                kThreads, okNew, kDevices, bestNew, kDevices / bestNew,
                ownCpu * 1e6 / (kRounds * kDevices), simCpu * 1e6 / (kRounds * kDevices));
    keepsNothing.SdkShutdown();
    sdk.SdkShutdown();
    const bool clean = sim.stop();
    return found == kDevices && okParallel == kDevices && okSerial == kDevices && okNew == kDevices
                && clean
             ? 0
             : 1;
}
