// StartDownload: fetches "/download" into the record's program path, reporting progress.
#include "base/AtomicFile.h"
#include "online/ExchangeDebug.h"
#include "online/HttpPost.h"
#include "online/UpdateRequests.h"
#include "online/UpdateServerClient.h"

namespace {

// Names the exchange in every debug line StartDownload writes.
const char kExchange[] = "StartDownload";

// Streams the body into a temporary file beside the target and reports whole percentages.
class FirmwareAnswer : public HttpAnswerSink {
public:
    // Records why head or body stopped the transfer, so StartDownload can choose its code after
    // httpPost returns. A non-200 answer stops it with None, and the status alone decides the
    // result.
    enum Failure { None,
                   NoLength,
                   NotOffered,
                   TooLarge,
                   TooMuch,
                   Write };

    FirmwareAnswer(const QString &path, const DownloadProgress &progress_, int row_, int64_t offered_,
                   int64_t maximum_)
        : file(path), progress(progress_), row(row_), offered(offered_), maximum(maximum_)
    {
    }

    // Writes to a temporary file beside path. Only commit turns it into the target, and discard
    // drops it.
    AtomicFile file;
    // Stays 0 when no answer head arrived; StartDownload reads 0 without a 200 as a network
    // failure.
    long status = 0;
    int64_t total = 0;
    int64_t received = 0;
    Failure failure = None;

    bool head(long answerStatus, int64_t contentLength) override
    {
        status = answerStatus;
        if (status != 200)
            return false;
        if (contentLength <= 0) {
            failure = NoLength;
            return false;
        }
        // Checked before the file is opened: a server must not fill the disk by announcing more
        // than it offered.
        if (contentLength > maximum) {
            failure = TooLarge;
            return false;
        }
        // offered is -1 when the size is unknown, which skips this check. With offered 1000, a
        // Content-Length of 1001 is refused before the file is opened.
        if (offered >= 0 && contentLength != offered) {
            failure = NotOffered;
            return false;
        }
        total = contentLength;
        if (!file.open()) {
            failure = Write;
            return false;
        }
        return true;
    }

    bool body(const char *data, size_t size) override
    {
        // total - received is the room left. With total 100 and received 90, a 20-byte chunk is
        // refused as TooMuch before anything is written.
        if (int64_t(size) > total - received) {
            failure = TooMuch;
            return false;
        }
        if (!file.write(data, size)) {
            failure = Write;
            return false;
        }
        received += int64_t(size);
        // total <= INT64_MAX and received <= total, so received * 100 needs care only past
        // 2^56 bytes; split it there instead of widening.
        const int percent = received > INT64_MAX / 100 ? int(received / (total / 100))
                                                       : int(received * 100 / total);
        // lastPercent starts at 0, so 0 is never reported and each report is larger than the last.
        // 300 of 1000 bytes gives 30; a chunk that leaves the percentage unchanged reports
        // nothing.
        if (percent > lastPercent) {
            lastPercent = percent;
            if (progress)
                progress(row, percent);
        }
        return true;
    }

private:
    // Held by reference: the caller's function must outlive the sink, which only lives inside
    // StartDownload.
    const DownloadProgress &progress;
    int row;
    int64_t offered;
    int64_t maximum;
    int lastPercent = 0;
};

}   // namespace

int UpdateServerClient::StartDownload(const std::string &uuid, const std::string &devId,
                                      const std::string &fileName, const std::string &date,
                                      int manual, const DEV_INFO &record,
                                      const DownloadProgress &progress, int64_t offeredSize) const
{
    HttpPostRequest request;
    // szProgramPath is local 8-bit text; an empty path refuses the request as bad parameters.
    const QString path = QString::fromLocal8Bit(fieldText(record.szProgramPath));
    if (manual < 0 || manual > 1 || path.isEmpty()
        || !BuildDownloadReq(uuid, devId, fileName, date, manual, &request.body)) {
        exchangeDebug(kExchange, "Bad parameters!");
        return UPDATE_BAD_PARAMETERS;
    }
    request.url = address.url("/download");
    request.connectLimit = limits.connect;
    request.headLimit = limits.answerHead;
    request.silenceLimit = limits.downloadSilence;
    request.totalLimit = limits.downloadTotal;
    request.cancel = cancel;

    // record.nIndex is the table row that progress reports are made for.
    FirmwareAnswer sink(path, progress, record.nIndex, offeredSize, limits.maxFirmwareBytes);
    const HttpPostOutcome outcome = httpPost(request, sink);
    // Only after a 200 may progress get -1, because only then can percentages have been reported.
    const bool began = sink.status == 200;
    const auto failed = [&](const char *why, int code) {
        exchangeDebug(kExchange, why);
        sink.file.discard();
        if (began && progress)
            progress(record.nIndex, -1);
        return code;
    };
    // Without a 200, a failed step or no answer head at all is a transport failure. A refused
    // header maps to 9 and anything else to 3.
    if (!began && (outcome.failedStep != HttpPostOutcome::None || sink.status == 0)) {
        exchangeStepFailed(kExchange, outcome);
        return outcome.failedStep == HttpPostOutcome::Header ? UPDATE_OTHER_FAILURE
                                                             : UPDATE_NETWORK_ERROR;
    }
    // A non-200 status did arrive; for example, 204 gives UPDATE_NEWEST and 404 UPDATE_NOT_FOUND.
    if (!began) {
        exchangeStatus(kExchange, sink.status);
        return updateResultOfStatus(sink.status);
    }
    // The sink's own reason is checked first. Each case discards the temporary file and reports -1
    // through failed.
    switch (sink.failure) {
    case FirmwareAnswer::NoLength:
        return failed("no positive Content-Length", UPDATE_SERVER_ERROR);
    case FirmwareAnswer::TooLarge:
        return failed("Content-Length above the firmware maximum (Online/MaxFirmwareSize)", UPDATE_SERVER_ERROR);
    case FirmwareAnswer::NotOffered:
        return failed("Content-Length differs from the offered FileSize", UPDATE_SERVER_ERROR);
    case FirmwareAnswer::TooMuch:
        return failed("more data than announced", UPDATE_SERVER_ERROR);
    case FirmwareAnswer::Write:
        qCDebug(onlineLog, "%s::write failed: %s", kExchange, qPrintable(sink.file.errorText()));
        return failed("the file could not be written", UPDATE_OTHER_FAILURE);
    case FirmwareAnswer::None:
        break;
    }
    // With no sink failure the transfer can still end early. A failed step, or fewer bytes than
    // announced, both count as cut short (3).
    if (outcome.failedStep != HttpPostOutcome::None || sink.received != sink.total) {
        if (outcome.failedStep != HttpPostOutcome::None)
            exchangeStepFailed(kExchange, outcome);
        return failed("the transfer ended before the announced length", UPDATE_NETWORK_ERROR);
    }
    // Only here, with every announced byte written, does the temporary file become the target; a
    // failed commit gives 9.
    if (!sink.file.commit()) {
        qCDebug(onlineLog, "%s::write failed: %s", kExchange, qPrintable(sink.file.errorText()));
        return failed("the file could not be completed", UPDATE_OTHER_FAILURE);
    }
    return UPDATE_SUCCESS;
}
