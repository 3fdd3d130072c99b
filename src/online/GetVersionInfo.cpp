// GetVersionInfo: asks "/list" for the newest firmware of a device.
#include "online/ExchangeDebug.h"
#include "online/HttpPost.h"
#include "online/UpdateRequests.h"
#include "online/UpdateServerClient.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace {

const char kExchange[] = "GetVersionInfo";

// Keeps at most the announced length, itself at most kVersionAnswerLimit, whatever arrives.
class VersionAnswer : public HttpAnswerSink {
public:
    long status = 0;
    bool tooLong = false;
    bool noMemory = false;
    size_t expected = 0;
    std::string text;

    bool head(long answerStatus, int64_t contentLength) override
    {
        status = answerStatus;
        if (status != 200)
            return false;
        // Without a Content-Length the answer reads as empty.
        if (contentLength > kVersionAnswerLimit) {
            tooLong = true;
            return false;
        }
        // A missing length (-1) or a zero one leaves expected at 0, so head returns false and no
        // body is read; the empty text then fails the field check with UPDATE_SERVER_ERROR.
        expected = contentLength > 0 ? size_t(contentLength) : 0;
        try {
            text.reserve(expected + 1);
        } catch (const std::bad_alloc &) {
            noMemory = true;
            return false;
        }
        return expected > 0;
    }

    bool body(const char *data, size_t size) override
    {
        // text never grows past expected, so room cannot wrap. Returning false when a piece
        // overflows drops the surplus and stops the exchange, which httpPost reports as stopped by
        // the sink rather than as a failure.
        const size_t room = expected - text.size();
        text.append(data, std::min(size, room));
        return size <= room;
    }
};

}   // namespace

int UpdateServerClient::GetVersionInfo(const std::string &uuid, const std::string &devId, int devType,
                                       const std::string &curVersion, int expectImportant,
                                       const std::string &language, int manual,
                                       std::string &answer) const
{
    HttpPostRequest request;
    // Each flag must be 0 or 1 and devType 0 to 2; BuildReq may still refuse the remaining
    // parameters.
    if (devType < 0 || devType > 2 || expectImportant < 0 || expectImportant > 1 || manual < 0
        || manual > 1
        || !BuildReq(uuid, devId, devType, curVersion, expectImportant, language, manual, &request.body)) {
        exchangeDebug(kExchange, "Bad parameters!!");
        return UPDATE_BAD_PARAMETERS;
    }
    request.url = address.url("/list");
    request.connectLimit = limits.connect;
    request.headLimit = limits.answerHead;
    request.silenceLimit = limits.versionSilence;
    request.totalLimit = limits.versionTotal;
    request.cancel = cancel;

    VersionAnswer sink;
    const HttpPostOutcome outcome = httpPost(request, sink);
    // Only a failure to build the headers list maps to UPDATE_OTHER_FAILURE; creation, send and
    // receive failures, cancels and time-outs included, count as network errors.
    if (outcome.failedStep != HttpPostOutcome::None) {
        exchangeStepFailed(kExchange, outcome);
        return outcome.failedStep == HttpPostOutcome::Header ? UPDATE_OTHER_FAILURE
                                                             : UPDATE_NETWORK_ERROR;
    }
    // Status is checked first because head refuses a non-200 answer before tooLong or noMemory can
    // be set.
    if (sink.status != 200) {
        exchangeStatus(kExchange, sink.status);
        return updateResultOfStatus(sink.status);
    }
    if (sink.tooLong) {
        exchangeDebug(kExchange, "Too many bytes to read!");
        return UPDATE_OTHER_FAILURE;
    }
    if (sink.noMemory) {
        exchangeDebug(kExchange, "recv failed, no memory");
        return UPDATE_OTHER_FAILURE;
    }
    if (sink.text.size() < sink.expected) {
        exchangeDebug(kExchange, "read data failed: the answer ended early");
        return UPDATE_NETWORK_ERROR;
    }
    // A plain substring search: each name only has to appear somewhere in the text, not as a
    // parsed field.
    for (const char *name : {"FileName", "DevID", "Date", "FileSize", "FileLevel", "ChangeLog"}) {
        if (sink.text.find(name) == std::string::npos) {
            std::printf("%s not found\n", name);
            std::fflush(stdout);
            exchangeDebug(kExchange, "data Missing!");
            return UPDATE_SERVER_ERROR;
        }
    }
    answer = std::move(sink.text);
    return UPDATE_SUCCESS;
}
