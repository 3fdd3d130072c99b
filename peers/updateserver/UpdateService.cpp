#include "UpdateService.h"

#include <httplib.h>
#include <json/json.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr size_t kPiece = 64 * 1024;
constexpr size_t kSlowPiece = 4096;

// Strict UTF-8 (RFC 3629): no overlong forms, surrogates or code points above U+10FFFF.
bool isUtf8(const std::string &text)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const unsigned char *end = p + text.size();
    while (p < end) {
        const unsigned char c = *p++;
        if (c < 0x80)
            continue;
        int more = 0;
        uint32_t codePoint = 0;
        uint32_t least = 0;
        if (c >= 0xc2 && c <= 0xdf) {
            more = 1, codePoint = c & 0x1f, least = 0x80;
        } else if (c >= 0xe0 && c <= 0xef) {
            more = 2, codePoint = c & 0x0f, least = 0x800;
        } else if (c >= 0xf0 && c <= 0xf4) {
            more = 3, codePoint = c & 0x07, least = 0x10000;
        } else {
            return false;
        }
        if (end - p < more)
            return false;
        for (int i = 0; i < more; ++i, ++p) {
            if ((*p & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (*p & 0x3f);
        }
        if (codePoint < least || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
    }
    return true;
}

// The request body as a JSON object whose members named in `names` are all strings; other
// members are refused. False for anything else, also for values that are not UTF-8 (as bytes in
// the body or written as \u escapes: the reader takes both as they come).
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
        if (!(*root)[name].isString() || !isUtf8((*root)[name].asString()))
            return false;
    }
    return true;
}

bool isOneOf(const std::string &value, std::initializer_list<const char *> allowed)
{
    return std::any_of(allowed.begin(), allowed.end(), [&](const char *a) { return value == a; });
}

}   // namespace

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
    // Byte ranges are defined for GET only, and a server must ignore a Range header on any other
    // method (RFC 9110, 14.2): both requests are POSTs, so every answer is whole. The server
    // library would otherwise cut the answer to the range itself, after this handler; the request
    // object it hands in is its own, not a constant.
    const_cast<httplib::Request &>(request).ranges.clear();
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
    // Writes the piece at offset, at most wanted bytes (what the server library still expects);
    // false ends the answer (and the connection).
    auto writePiece = [body, buffer, end, slowMs, stop](uint64_t offset, uint64_t wanted, httplib::DataSink &sink) {
        if (offset >= end || wanted == 0)
            return false;
        if (slowMs > 0 && !stop->sleepFor(slowMs))
            return false;
        const size_t piece = size_t(std::min<uint64_t>({buffer->size(), end - offset, wanted}));
        return body->read(offset, buffer->data(), piece) && sink.write(buffer->data(), piece);
    };
    if (faults.noLength) {
        // Such a body ends with the connection: once all is written, failing the provider makes
        // the server library close it (done() would keep it open for the next request).
        response.set_header("Connection", "close");
        response.set_content_provider(contentType, [writePiece](size_t offset, httplib::DataSink &sink) {
            return writePiece(offset, UINT64_MAX, sink);
        });
    } else if (faults.announced > 0) {
        response.set_content_provider(size_t(faults.announced), contentType,
                                      [writePiece](size_t offset, size_t length, httplib::DataSink &sink) {
                                          return writePiece(offset, length, sink);
                                      });
    } else if (size == 0) {
        response.set_content(std::string(), contentType);
    } else {
        response.set_content_provider(size_t(size), contentType,
                                      [writePiece](size_t offset, size_t length, httplib::DataSink &sink) {
                                          return writePiece(offset, length, sink);
                                      });
    }
}
