/*
 * Runs one blocking libcurl POST and feeds the answer to an HttpAnswerSink through three callbacks
 * that share an Exchange record. onHeader spots the final answer's blank line and calls the sink's
 * head, onBody passes body pieces on only after that, and onProgress enforces cancelling, the head
 * deadline and the body silence limit. httpPost sets up the handle, performs the transfer, then
 * turns the Exchange flags and libcurl's result into an HttpPostOutcome naming the failed step and
 * its reason.
 */
#include "online/HttpPost.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

const char kUserAgent[] = "Mozilla/4.0 (compatible; MSIE 5.5; Windows NT 5.0)";

// State shared by the callbacks of one transfer, living on httpPost's stack while
// curl_easy_perform runs. bodyBytes starts at -1, so the first progress call after the head always
// counts as fresh data.
struct Exchange {
    CURL *curl = nullptr;
    HttpAnswerSink *sink = nullptr;
    const HttpPostRequest *request = nullptr;
    Clock::time_point started;
    int64_t contentLength = -1;
    bool headDone = false;
    bool sinkStopped = false;
    bool timedOut = false;
    bool cancelled = false;
    curl_off_t bodyBytes = -1;
    Clock::time_point lastData;
};

bool startsWithNoCase(const char *text, size_t size, const char *prefix)
{
    const size_t n = std::strlen(prefix);
    return size >= n && strncasecmp(text, prefix, n) == 0;
}

// Digits only, no sign, no overflow; -1 otherwise.
int64_t parseLength(const char *text, size_t size)
{
    size_t i = 0;
    while (i < size && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    int64_t value = 0;
    size_t digits = 0;
    for (; i < size && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        // Refuses before multiplying whenever value*10+9 could exceed INT64_MAX, so a 20-digit
        // length returns -1 instead of wrapping.
        if (value > (INT64_MAX - 9) / 10)
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    while (i < size && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    // A header line arrives with its CRLF, hence the trailing trim: " 1234\r\n" gives 1234, while
    // "", "-5" or "12a" give -1.
    return digits > 0 && i == size ? value : -1;
}

size_t onHeader(char *data, size_t, size_t size, void *user)
{
    auto *x = static_cast<Exchange *>(user);
    if (startsWithNoCase(data, size, "HTTP/")) {
        x->contentLength = -1;   // a new answer begins (after an interim 1xx one)
    } else if (startsWithNoCase(data, size, "content-length:")) {
        const size_t skip = std::strlen("content-length:");
        x->contentLength = parseLength(data + skip, size - skip);
    } else if ((size == 2 && data[0] == '\r' && data[1] == '\n') || (size == 1 && data[0] == '\n')) {
        long status = 0;
        curl_easy_getinfo(x->curl, CURLINFO_RESPONSE_CODE, &status);
        // An interim 1xx head is passed over; the next HTTP/ line resets the length for the final
        // answer.
        if (status >= 100 && status < 200)
            return size;
        x->headDone = true;
        x->lastData = Clock::now();
        if (!x->sink->head(status, x->contentLength)) {
            x->sinkStopped = true;
            // Returning fewer bytes than given makes libcurl abort the transfer with a write
            // error, which httpPost then reports as stoppedBySink.
            return 0;
        }
    }
    return size;
}

size_t onBody(char *data, size_t, size_t size, void *user)
{
    auto *x = static_cast<Exchange *>(user);
    // Body bytes arriving before the final head are refused, which aborts the transfer.
    if (!x->headDone)
        return 0;
    if (!x->sink->body(data, size)) {
        x->sinkStopped = true;
        return 0;
    }
    return size;
}

int onProgress(void *user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t)
{
    auto *x = static_cast<Exchange *>(user);
    if (x->request->cancel && x->request->cancel->load()) {
        x->cancelled = true;
        return 1;
    }
    const Clock::time_point now = Clock::now();
    if (!x->headDone) {
        curl_off_t connectedAfterUs = 0;
        curl_easy_getinfo(x->curl, CURLINFO_CONNECT_TIME_T, &connectedAfterUs);
        // The head deadline runs from the moment the connection stood, not from the start.
        // Connected after 200 ms with a headLimit of 5000 ms, the transfer ends once 5.2 s pass
        // without a head. Before a connection stands, only the connect and total limits set in
        // httpPost apply.
        if (connectedAfterUs > 0
            && now - x->started > std::chrono::microseconds(connectedAfterUs) + x->request->headLimit) {
            x->timedOut = true;
            return 1;
        }
        return 0;
    }
    // Any change in the downloaded count resets the silence clock, which the head's arrival
    // started. With a silenceLimit of 5000 ms, a body that stops growing for over 5 s is aborted.
    if (downloaded != x->bodyBytes) {
        x->bodyBytes = downloaded;
        x->lastData = now;
    } else if (now - x->lastData > x->request->silenceLimit) {
        x->timedOut = true;
        return 1;
    }
    return 0;
}

struct CurlDeleter {
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

curl_slist *appendHeaders(const char *const *lines)
{
    curl_slist *list = nullptr;
    for (; *lines; ++lines) {
        curl_slist *longer = curl_slist_append(list, *lines);
        // curl_slist_append returns null on failure without freeing the list, so the partial list
        // is freed here.
        if (!longer) {
            curl_slist_free_all(list);
            return nullptr;
        }
        list = longer;
    }
    return list;
}

}   // namespace

bool ensureHttpClientReady()
{
    static std::once_flag once;
    static CURLcode result = CURLE_FAILED_INIT;
    // The result is kept, so a failed global init is never retried and every later call returns
    // false.
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return result == CURLE_OK;
}

HttpPostOutcome httpPost(const HttpPostRequest &request, HttpAnswerSink &sink)
{
    HttpPostOutcome outcome;
    std::unique_ptr<CURL, CurlDeleter> curl(ensureHttpClientReady() ? curl_easy_init() : nullptr);
    if (!curl) {
        outcome.failedStep = HttpPostOutcome::Create;
        outcome.error = "cannot create a request";
        return outcome;
    }
    // Keep-Alive as the protocol asks; the empty values remove what libcurl would add itself.
    static const char *const kHeaders[] = {"Connection: Keep-Alive", "Content-Type:", "Expect:",
                                           "Accept:", nullptr};
    std::unique_ptr<curl_slist, SlistDeleter> headers(appendHeaders(kHeaders));
    if (!headers) {
        outcome.failedStep = HttpPostOutcome::Header;
        outcome.error = "cannot add the headers";
        return outcome;
    }

    Exchange x;
    x.curl = curl.get();
    x.sink = &sink;
    x.request = &request;
    CURL *c = curl.get();
    char errorText[CURL_ERROR_SIZE] = {};
    bool set = curl_easy_setopt(c, CURLOPT_URL, request.url.c_str()) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http") == CURLE_OK;
    // An empty proxy string turns proxy use off, including proxies named by environment variables.
    set = set && curl_easy_setopt(c, CURLOPT_PROXY, "") == CURLE_OK;
    // NOSIGNAL keeps libcurl from using signals for its timeouts, which matters when transfers run
    // on worker threads.
    set = set && curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1)) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_POST, 1L) == CURLE_OK;
    // libcurl does not copy POSTFIELDS, so request.body must stay unchanged until
    // curl_easy_perform returns.
    set = set && curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data()) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size())) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_USERAGENT, kUserAgent) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectLimit.count())) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(request.totalLimit.count())) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_HEADERDATA, &x) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_WRITEDATA, &x) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_XFERINFODATA, &x) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 64L * 1024) == CURLE_OK;
    // errorText lives on this frame; libcurl writes its reason there during the perform below.
    set = set && curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText) == CURLE_OK;
    if (!set) {
        outcome.failedStep = HttpPostOutcome::Create;
        outcome.error = "cannot set up the request";
        return outcome;
    }

    x.started = Clock::now();
    const CURLcode result = curl_easy_perform(c);
    // A sink stop is checked before the result because returning 0 from a callback leaves libcurl
    // with an error code. Such a stop is not a failure, so failedStep stays None.
    if (x.sinkStopped) {
        outcome.stoppedBySink = true;
        return outcome;
    }
    if (result == CURLE_OK)
        return outcome;

    curl_off_t connectedAfterUs = 0;
    curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connectedAfterUs);
    // The failed step is judged by how far the transfer got. A head seen means the body failed,
    // and a connection without a head means the head failed. Anything earlier, name look-up and
    // connecting included, counts as Send.
    if (x.headDone)
        outcome.failedStep = HttpPostOutcome::ReceiveBody;
    else if (connectedAfterUs > 0)
        outcome.failedStep = HttpPostOutcome::ReceiveHead;
    else
        outcome.failedStep = HttpPostOutcome::Send;
    // Reasons from this code come before libcurl's: cancelling first, then a time-out from
    // onProgress, then the error buffer, then the generic text for the code.
    outcome.error = x.cancelled ? std::string("cancelled") : x.timedOut ? std::string("time-out")
                                                       : errorText[0]   ? std::string(errorText)
                                                                        : curl_easy_strerror(result);
    return outcome;
}
