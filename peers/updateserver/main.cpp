// updateserver: serves firmware to Quillmark's online upgrade, for tests, demonstrations and as
// an update mirror on a site without internet. See docs/updateserver.md.
#include "Catalogue.h"
#include "ConnectionGate.h"
#include "RequestRecorder.h"
#include "ServerOptions.h"
#include "StopSignal.h"
#include "UpdateService.h"

#include <httplib.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <signal.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr size_t kRequestBodyLimit = 64 * 1024;

}   // namespace

int main(int argc, char **argv)
{
    // SIGTERM and SIGINT are taken by one thread that stops the server; every other thread (the
    // server's workers, anything a library starts) inherits them blocked, so block them first.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    ServerOptions options;
    {
        QCoreApplication app(argc, argv);
        QString error;
        if (!parseServerOptions(app.arguments(), &options, &error)) {
            std::fprintf(stderr, "updateserver: %s\n", qPrintable(error));
            return 2;
        }
    }
    Catalogue catalogue;
    RequestRecorder recorder;
    std::string error;
    if (!catalogue.load(options.folder, &error) || !recorder.open(options.capturePath, options.logPath, &error)) {
        std::fprintf(stderr, "updateserver: %s\n", error.c_str());
        return 2;
    }


    httplib::Server server;
    // The workers start now, before the ready line: a client that connects at once is served
    // at once, even where starting many threads is slow.
    const size_t threads = size_t(options.threads);
    auto *workers = new httplib::ThreadPool(threads);
    server.new_task_queue = [&workers, threads]() -> httplib::TaskQueue * {
        httplib::TaskQueue *queue = workers ? workers : new httplib::ThreadPool(threads);
        workers = nullptr;
        return queue;
    };
    server.set_payload_max_length(kRequestBodyLimit);
    // One request per connection: the server library drops requests a client sends ahead
    // (pipelining) while it waits for the next one, so each answer says "Connection: close" and
    // the connection ends with it; a client that sent more sends them again on a new one.
    server.set_keep_alive_max_count(1);
    StopSignal stopSignal;
    UpdateService service(options, catalogue, recorder, stopSignal);
    service.install(server);

    // Clients meet the gate; the HTTP server behind it listens on loopback only and sees only
    // whole requests.
    int port = -1;
    const int publicSocket = listenOn(options.host.c_str(), options.port, &port);
    const int backendPort = publicSocket < 0 ? -1 : server.bind_to_any_port("127.0.0.1");
    if (publicSocket < 0 || backendPort <= 0) {
        if (publicSocket >= 0)
            ::close(publicSocket);
        std::fprintf(stderr, "updateserver: cannot listen on %s:%d\n", options.host.c_str(), options.port);
        workers->shutdown();
        delete workers;
        return 1;
    }
    GateSettings gateSettings;
    gateSettings.requestTimeMs = options.requestTimeMs;
    gateSettings.perAddress = options.connectionsPerAddress;
    gateSettings.maxBodyBytes = kRequestBodyLimit;
    ConnectionGate gate(publicSocket, uint16_t(backendPort), gateSettings);
    recorder.setClientNamer([&gate](int port) { return gate.clientOf(port); });
    std::thread gateThread([&gate] { gate.run(); });
    std::printf("updateserver ready: %s:%d\n", options.host.c_str(), port);
    std::fflush(stdout);

    std::atomic<bool> listening{true};
    std::thread signalWaiter([&] {
        const timespec tick{0, 200 * 1000 * 1000};
        while (listening) {
            if (sigtimedwait(&stopSignals, nullptr, &tick) > 0) {
                stopSignal.stop();
                // stop() does nothing until the server runs: a signal right after the ready
                // line would otherwise be lost.
                while (listening && !server.is_running())
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                server.stop();
                return;
            }
        }
    });
    const bool served = server.listen_after_bind();
    listening = false;
    signalWaiter.join();
    gate.stop();
    gateThread.join();
    return served ? 0 : 1;
}
