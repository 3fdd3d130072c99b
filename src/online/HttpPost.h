#pragma once
// One HTTP/1.1 POST over libcurl, as the update-server exchanges need it: the headers
// "Connection: Keep-Alive" and the fixed User-Agent, the body with its Content-Length and nothing
// else (no Content-Type, no Expect, no Accept), no proxy, no redirects, plain http only.
// The answer's head and body go to a sink that decides, piece by piece, whether to go on.
//
// Time limits: connecting (name look-up included), then the answer's head from the moment the
// connection stands, then the longest silence while the body arrives, and the whole exchange
// (a server trickling its answer a byte at a time is never silent long enough).
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

class HttpAnswerSink {
public:
    virtual ~HttpAnswerSink() = default;
    // The final answer's head arrived (interim 1xx answers are skipped). contentLength is -1 when
    // the answer has no usable Content-Length. False: stop here, read no body.
    virtual bool head(long status, int64_t contentLength) = 0;
    // A piece of the body. False: stop reading.
    virtual bool body(const char *data, size_t size) = 0;
};

struct HttpPostRequest {
    std::string url;
    std::string body;
    std::chrono::milliseconds connectLimit{5000};
    std::chrono::milliseconds headLimit{5000};
    std::chrono::milliseconds silenceLimit{5000};
    std::chrono::milliseconds totalLimit{0};   // the whole exchange; 0: no limit
    // When set and raised, the exchange ends at its next progress check (within about a second),
    // as a failed step.
    const std::atomic<bool> *cancel = nullptr;
};

struct HttpPostOutcome {
    enum Step { None,
                Create,
                Header,
                Send,
                ReceiveHead,
                ReceiveBody };
    Step failedStep = None;   // None: the exchange ran to its end or the sink stopped it
    bool stoppedBySink = false;
    std::string error;   // libcurl's reason when a step failed
};

HttpPostOutcome httpPost(const HttpPostRequest &request, HttpAnswerSink &sink);

// libcurl's process-wide set-up, done once whichever thread comes first.
bool ensureHttpClientReady();
