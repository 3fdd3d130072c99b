/*
 * Writes the capture and log lines described in the header. open() opens both files once and the
 * destructor closes them. capture() and note() write under one shared mutex, so lines from
 * different server threads never interleave.
 */
#include "RequestRecorder.h"

#include <httplib.h>
#include <json/json.h>

namespace {

// Header entries the server library adds itself; they were not sent by the client.
bool isAddedByServer(const std::string &name)
{
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR"
        || name == "LOCAL_PORT";
}

}   // namespace

RequestRecorder::~RequestRecorder()
{
    // Standard error is the log's default and is never closed here. A capture file that opened
    // before a failed log open is still closed.
    if (captureFile)
        std::fclose(captureFile);
    if (logFile && logFile != stderr)
        std::fclose(logFile);
}

bool RequestRecorder::open(const std::string &capturePath, const std::string &logPath,
                           std::string *error)
{
    if (!capturePath.empty()) {
        // Appending keeps the lines from earlier runs. The e flag is glibc's close-on-exec.
        captureFile = std::fopen(capturePath.c_str(), "ae");
        if (!captureFile) {
            *error = "cannot open " + capturePath;
            return false;
        }
    }
    logFile = logPath.empty() ? stderr : std::fopen(logPath.c_str(), "ae");
    if (!logFile) {
        *error = "cannot open " + logPath;
        return false;
    }
    return true;
}

void RequestRecorder::capture(const httplib::Request &request)
{
    if (!captureFile)
        return;
    Json::Value line(Json::objectValue);
    line["method"] = request.method;
    line["path"] = request.path;
    line["version"] = request.version;
    Json::Value headers(Json::arrayValue);
    for (const auto &[name, value] : request.headers) {
        if (isAddedByServer(name))
            continue;
        Json::Value pair(Json::arrayValue);
        pair.append(name);
        pair.append(value);
        headers.append(pair);
    }
    line["headers"] = headers;
    line["body"] = request.body;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    // The line is built before the lock is taken, so only the write and the flush are serialized.
    const std::string text = Json::writeString(writer, line) + '\n';
    std::lock_guard<std::mutex> lock(mutex);
    std::fwrite(text.data(), 1, text.size(), captureFile);
    std::fflush(captureFile);
}

void RequestRecorder::logAnswer(const httplib::Request &request, const httplib::Response &response)
{
    // With a gate in front, the connection's peer is the gate itself, so the namer maps that
    // connection's port to the real client. An empty name falls back to remote_addr:remote_port.
    const std::string client = clientNamer ? clientNamer(request.remote_port) : std::string();
    note(request.method + ' ' + request.path + ' ' + std::to_string(response.status) + " from "
         + (client.empty() ? request.remote_addr + ':' + std::to_string(request.remote_port) : client));
}

void RequestRecorder::note(const std::string &line)
{
    std::lock_guard<std::mutex> lock(mutex);
    std::fprintf(logFile, "%s\n", line.c_str());
    std::fflush(logFile);
}
