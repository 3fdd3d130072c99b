#pragma once
// What the update server writes about its traffic: every request as a JSON line in the capture
// file (method, path, headers in the order kept by the server, body), and one line per answer
// in the log. Both are flushed line by line, so a test reads them as soon as its answer came.
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

namespace httplib {
struct Request;
struct Response;
}

class RequestRecorder {
public:
    ~RequestRecorder();
    // Empty capture path: no capture. Empty log path: standard error.
    bool open(const std::string &capturePath, const std::string &logPath, std::string *error);

    void capture(const httplib::Request &request);
    void logAnswer(const httplib::Request &request, const httplib::Response &response);
    void note(const std::string &line);
    // Names the client behind a request's connection (ADDRESS:PORT) from that connection's port
    // here, when requests come through a gate; unset: the connection's own peer.
    void setClientNamer(std::function<std::string(int port)> namer) { clientNamer = std::move(namer); }

private:
    std::function<std::string(int port)> clientNamer;
    std::mutex mutex;
    std::FILE *captureFile = nullptr;
    std::FILE *logFile = nullptr;
};
