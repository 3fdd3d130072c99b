// devicesim: a fleet of simulated devices speaking the Quillmark device protocol.
#include "EventLoop.h"
#include "Fleet.h"
#include "SimLog.h"
#include "SimulatorOptions.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The event loop's wake descriptor while it runs; -1 before and after, so a late signal writes
// nothing.
int g_wakeFd = -1;

// Only a write() happens here, which may be called from a signal handler; the one byte wakes the
// loop.
void onSignal(int)
{
    const char byte = 1;
    if (g_wakeFd >= 0)
        [[maybe_unused]]
        ssize_t n = ::write(g_wakeFd, &byte, 1);
}

// Every device holds a few descriptors and each session one more: allow as many as we may.
void raiseDescriptorLimit()
{
    // The soft limit is raised to the hard limit; if either call fails the process keeps its
    // current limit.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}   // namespace

int main(int argc, char **argv)
{
    FleetConfig config;
    bool help = false;
    std::string error;
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Argument, configuration and log errors exit with 2; a fleet that fails to start exits with
    // 1.
    if (!parseArguments(args, &config, &help, &error)) {
        std::fprintf(stderr, "devicesim: %s\nRun devicesim --help for the options.\n",
                     error.c_str());
        return 2;
    }
    if (help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (!checkFleet(config, &error)) {
        std::fprintf(stderr, "devicesim: %s\n", error.c_str());
        return 2;
    }
    if (!config.logPath.empty() && !simlog::openFile(config.logPath)) {
        std::fprintf(stderr, "devicesim: cannot write the log %s\n", config.logPath.c_str());
        return 2;
    }
    raiseDescriptorLimit();
    // A write to a socket the peer has closed then returns an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    EventLoop loop;
    simlog::useLoop(&loop);
    // Set before the handlers are installed, so every delivered signal finds a descriptor to write
    // to.
    g_wakeFd = loop.wakeFd();
    // sa_flags stays 0, so no SA_RESTART: calls interrupted by the signal return EINTR.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    int status = 0;
    {
        // The inner block destroys the fleet before the wake descriptor is cleared and the log
        // closed.
        Fleet fleet(loop, config);
        if (!fleet.start(&error)) {
            std::fprintf(stderr, "devicesim: %s\n", error.c_str());
            if (!config.logPath.empty())
                simlog::line("devicesim", "failed to start: " + error);
            status = 1;
        } else {
            const std::string search = fleet.searchEndpoint().toString();
            if (!config.logPath.empty())
                simlog::line("devicesim", "ready: search " + search + ", "
                                              + std::to_string(fleet.size()) + " devices");
            std::printf("devicesim ready: search %s, %zu devices\n", search.c_str(), fleet.size());
            std::fflush(stdout);
            // The users' keys are derived off the loop, as devices derive them when a password
            // is set; log-ins that come first wait for their user's.
            const auto started = std::chrono::steady_clock::now();
            // config is captured by reference, which holds because the callback can only run
            // inside loop.run() below; derived is how many keys were derived.
            fleet.whenKeysReady([&config, started](size_t derived) {
                const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - started)
                                    .count();
                const std::string line = "keys ready: " + std::to_string(derived) + " derived in "
                                       + std::to_string(ms) + " ms";
                if (!config.logPath.empty())
                    simlog::line("devicesim", line);
                std::printf("devicesim %s\n", line.c_str());
                std::fflush(stdout);
            });
            loop.run();
            simlog::flushSummaries();
            simlog::line("devicesim", "stopping");
        }
    }
    // Cleared before the log shuts down so any later signal is a no-op.
    g_wakeFd = -1;
    simlog::useLoop(nullptr);
    simlog::close();
    return status;
}
