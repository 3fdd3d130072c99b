#include "UpdateService.h"

#include <httplib.h>
#include <json/json.h>

#include <algorithm>
#include <exception>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr size_t kPiece = 64 * 1024;
constexpr size_t kSlowPiece = 4096;

// The request body as a JSON object whose members named in `names` are all strings; other
// members are refused. False for anything else.
bool readRequest(const std::string &body, std::initializer_list<const char *> names, Json::Value *root)
{
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    builder["stackLimit"] = 8;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    // The reader throws when the nesting passes stackLimit.
    try {
        if (!reader->parse(body.data(), body.data() + body.size(), root, &errors) || !root->isObject()
            || root->size() != names.size())
            return false;
    } catch (const std::exception &) {
        return false;
    }
    for (const char *name : names) {
        if (!(*root)[name].isString())
            return false;
    }
    return true;
}

bool isOneOf(const std::string &value, std::initializer_list<const char *> allowed)
{
    return std::any_of(allowed.begin(), allowed.end(), [&](const char *a) { return value == a; });
}

} // namespace

UpdateService::UpdateService(const ServerOptions &options_, const Catalogue &catalogue_,
                             RequestRecorder &recorder_, StopSignal &stopSignal_)
    : options(options_), catalogue(catalogue_), recorder(recorder_), stopSignal(stopSignal_)
{
}

void UpdateService::install(httplib::Server &server)
{
    const auto handler = [this](const httplib::Request &request, httplib::Response &response) {
        answer(request, response);
    };
    server.Post("/list", handler);
    server.Post("/download", handler);
    server.set_logger([this](const httplib::Request &request, const httplib::Response &response) {
        recorder.logAnswer(request, response);
    });
}

void UpdateService::answer(const httplib::Request &request, httplib::Response &response)
{
    recorder.capture(request);
    const PathFaults &faults = options.faultsFor(request.path);
    if (faults.delayMs > 0 && !stopSignal.sleepFor(faults.delayMs)) {
        response.status = 503;
        return;
    }
    if (faults.status != 0) {
        response.status = faults.status;
        return;
    }
    if (request.path == "/list")
        answerList(request, response);
    else
        answerDownload(request, response);
}

void UpdateService::answerList(const httplib::Request &request, httplib::Response &response)
{
    Json::Value body;
    if (!readRequest(request.body, {"UUID", "DevID", "DevType", "CurVersion", "Expect", "Language", "Manual"}, &body)
        || !isOneOf(body["DevType"].asString(), {"IPC", "DVR", "NR"})
        || !isOneOf(body["Expect"].asString(), {"Latest", "Important"})
        || !isOneOf(body["Manual"].asString(), {"True", "False"})
        || !isDateText(body["CurVersion"].asString())) {
        response.status = 400;
        return;
    }
    const std::string devId = body["DevID"].asString();
    const auto it = catalogue.entries.find(devId);
    if (it == catalogue.entries.end()) {
        response.status = 404;
        return;
    }
    // Dates as yyyy-mm-dd compare as text.
    if (body["CurVersion"].asString() >= it->second.date) {
        response.status = 204;
        return;
    }
    response.status = 200;
    sendBody(response, textBody(versionAnswer(devId, it->second)), "application/json",
             options.faultsFor(request.path));
}

std::string UpdateService::versionAnswer(const std::string &devId, const CatalogueEntry &entry) const
{
    struct stat st {};
    const long long size = ::stat(catalogue.filePath(entry).c_str(), &st) == 0 ? st.st_size : 0;
    Json::Value answer(Json::objectValue);
    const auto put = [&](const char *name, const Json::Value &value) {
        if (!options.omitted.count(name))
            answer[name] = value;
    };
    put("FileName", options.answerFileName.empty() ? entry.fileName : options.answerFileName);
    put("DevID", devId);
    put("Date", entry.date);
    put("FileSize", Json::Value(Json::Int64(size)));
    put("FileLevel", entry.level);
    put("ChangeLog", entry.changeLog);
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    std::string text = Json::writeString(writer, answer);
    if (options.answerSize > 0 && size_t(options.answerSize) > text.size()) {
        // Padding inside the change log keeps the answer valid JSON; without one, blanks after it.
        const size_t padding = size_t(options.answerSize) - text.size();
        if (answer.isMember("ChangeLog")) {
            answer["ChangeLog"] = entry.changeLog + std::string(padding, ' ');
            text = Json::writeString(writer, answer);
        } else {
            text.append(padding, ' ');
        }
    }
    if (options.brokenJson)
        text.erase(text.rfind('}'), 1);
    return text;
}

void UpdateService::answerDownload(const httplib::Request &request, httplib::Response &response)
{
    Json::Value body;
    if (!readRequest(request.body, {"UUID", "DevID", "FileName", "Date", "Manual"}, &body)
        || !isOneOf(body["Manual"].asString(), {"True", "False"})) {
        response.status = 400;
        return;
    }
    const auto it = catalogue.entries.find(body["DevID"].asString());
    const std::string servedName = options.answerFileName.empty() ? (it == catalogue.entries.end() ? std::string() : it->second.fileName)
                                                                  : options.answerFileName;
    if (it == catalogue.entries.end() || body["FileName"].asString() != servedName
        || body["Date"].asString() != it->second.date) {
        response.status = 404;
        return;
    }
    std::shared_ptr<BodySource> file = fileBody(catalogue.filePath(it->second));
    if (!file) {
        response.status = 404;
        return;
    }
    response.status = 200;
    sendBody(response, std::move(file), "application/octet-stream", options.faultsFor(request.path));
}

void UpdateService::sendBody(httplib::Response &response, std::shared_ptr<BodySource> body,
                             const char *contentType, const PathFaults &faults)
{
    const uint64_t size = body->size();
    const uint64_t end = faults.cutAfter >= 0 ? std::min<uint64_t>(size, uint64_t(faults.cutAfter)) : size;
    const int slowMs = faults.slowMs;
    auto buffer = std::make_shared<std::vector<char>>(slowMs > 0 ? kSlowPiece : kPiece);
    StopSignal *stop = &stopSignal;
    // Writes the piece at offset; false ends the answer (and the connection).
    auto writePiece = [body, buffer, end, slowMs, stop](uint64_t offset, httplib::DataSink &sink) {
        if (offset >= end)
            return false;
        if (slowMs > 0 && !stop->sleepFor(slowMs))
            return false;
        const size_t piece = size_t(std::min<uint64_t>(buffer->size(), end - offset));
        return body->read(offset, buffer->data(), piece) && sink.write(buffer->data(), piece);
    };
    if (faults.noLength) {
        // Such a body ends with the connection: once all is written, failing the provider makes
        // the server library close it (done() would keep it open for the next request).
        response.set_header("Connection", "close");
        response.set_content_provider(contentType, [writePiece](size_t offset, httplib::DataSink &sink) {
            return writePiece(offset, sink);
        });
    } else if (size == 0) {
        response.set_content(std::string(), contentType);
    } else {
        response.set_content_provider(size_t(size), contentType,
                                      [writePiece](size_t offset, size_t, httplib::DataSink &sink) {
                                          return writePiece(offset, sink);
                                      });
    }
}
