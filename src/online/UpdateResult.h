#pragma once
// Result codes of the two update-server exchanges and of a device's firmware download.
#include <chrono>
#include <cstdint>

enum UpdateResult : int {
    UPDATE_UNUSABLE_ANSWER = -1,     // the version answer could not be used (not JSON, unsafe name)
    UPDATE_SUCCESS = 0,              // answer received / file written
    UPDATE_NEWEST = 1,               // HTTP 204: no newer firmware
    UPDATE_TIMEOUT = 2,              // has a text, but no exchange returns it
    UPDATE_NETWORK_ERROR = 3,        // creating, sending or receiving failed; a transfer cut short
    UPDATE_SERVER_ERROR = 4,         // HTTP 500; an answer lacking what it must carry
    UPDATE_SERVER_UNAVAILABLE = 5,   // HTTP 503
    UPDATE_BAD_PARAMETERS = 6,       // HTTP 400; an argument outside its range
    UPDATE_NOT_FOUND = 7,            // HTTP 404
    UPDATE_OTHER_FAILURE = 9,        // any other status; no memory; a header refused; too long an
                                     // answer; the downloaded file could not be written
};

// The code for an HTTP status other than 200.
int updateResultOfStatus(long status);

// The largest firmware file a download takes unless Online/MaxFirmwareSize says otherwise.
constexpr int64_t kDefaultMaxFirmwareBytes = 256LL * 1024 * 1024;

// How long an exchange may wait, and how much a download may bring. The defaults are the
// protocol's (exchangeLimitsFromConfig() applies the settings); tests shorten them.
struct ExchangeLimits {
    std::chrono::milliseconds connect{5000};               // connecting (name look-up included) and sending
    std::chrono::milliseconds answerHead{5000};            // from connected to the answer's last header
    std::chrono::milliseconds versionSilence{5000};        // the version answer's body: longest silence
    std::chrono::milliseconds downloadSilence{30000};      // the firmware body: longest silence
    std::chrono::milliseconds versionTotal{30000};         // a whole version exchange
    std::chrono::milliseconds downloadTotal{1800000};      // a whole download (30 minutes)
    int64_t maxFirmwareBytes = kDefaultMaxFirmwareBytes;   // a larger offer or download is refused
};
