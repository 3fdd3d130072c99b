#pragma once
// The update server's command line.
#include <QStringList>

#include <map>
#include <set>
#include <string>

// Faults for one path ("/list" or "/download"), for tests of the clients.
struct PathFaults {
    int status = 0;             // answer every request with this status and no body (0: off)
    bool noLength = false;      // no Content-Length: the body ends when the connection closes
    long long cutAfter = -1;    // announce the whole body, close after this many bytes
    long long announced = -1;   // Content-Length announced whatever the body (the body ends at the
                                // shorter of the two, then the connection closes)
    int slowMs = 0;             // wait this long before each 4096-byte piece of the body
    int delayMs = 0;            // wait this long before answering at all
};

struct ServerOptions {
    std::string folder;
    std::string host = "127.0.0.1";
    int port = 8083;
    int threads = 128;
    int requestTimeMs = 10000;        // a request must arrive whole within this (ConnectionGate)
    int connectionsPerAddress = 16;   // open connections one client address may hold
    std::string capturePath;          // JSON line per request: method, path, headers, body
    std::string logPath;              // one line per answer; empty: standard error
    std::map<std::string, PathFaults> faults;
    long answerSize = 0;             // pad version answers to exactly this many bytes (0: off)
    std::string answerFileName;      // FileName put into version answers (empty: the catalogue's)
    std::set<std::string> omitted;   // members left out of version answers
    bool brokenJson = false;         // version answers lose their closing brace

    const PathFaults &faultsFor(const std::string &path) const;
};

// Parses arguments (without the program name in front: QCoreApplication::arguments() is given
// whole). False with *error set for anything unknown or malformed.
bool parseServerOptions(const QStringList &arguments, ServerOptions *options, QString *error);
