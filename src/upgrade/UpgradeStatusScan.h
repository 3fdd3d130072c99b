#pragma once
// The messages of a device's upgrade status channel (TCP port 34560): a 20-byte header (0xFF
// at offset 0, the message id at 14, the signed payload length at 16, little-endian) and a JSON
// payload. Message 1524 reports the device's progress while it burns firmware:
// {"Name":"OPSystemUpgrade","Type":"UpgradeProcess","Ret":40}; "Ret" 515 is success, 514 failure.
#include <QByteArray>

#include <cstddef>
#include <vector>

constexpr int kUpgradeStatusMessage = 1524;
constexpr int kUpgradeStatusSucceeded = 515;
constexpr int kUpgradeStatusFailed = 514;
constexpr int kStatusHeaderSize = 20;
// No status message is longer; an announced length beyond it (or below 0) is not a message.
constexpr int kMaxStatusPayload = 64 * 1024;

// "Ret" of a JSON object whose "Name" is "OPSystemUpgrade" and whose "Type" is "UpgradeProcess"
// (both exactly; "Ret" an integer); -1 for anything else, malformed or deeply nested text
// included. Never throws.
int parseUpgradeStatus(const QByteArray &text);

struct StatusScan {
    std::vector<int> progress;   // "Ret" 0 to 100 of the messages found, in order
    int finalStatus = 0;         // 515 or 514 when a message reported it (the scan stops there)
    size_t consumed = 0;         // bytes examined; the rest begin a message not yet complete
};

// Scans received bytes. A message is read only when all its bytes are there: a message cut off
// at the end is left unconsumed, to be scanned again with the bytes that follow. Bytes outside
// messages are skipped one by one; so is a 0xFF whose length is negative or above
// kMaxStatusPayload, and one whose message would run past a whole progress message after it
// (stray bytes that merely look like a header must not hide the messages behind them).
// Messages with another id are passed over byte by byte, as garbage is: their length is not
// trusted with the messages that may follow.
StatusScan scanUpgradeStatus(const char *data, size_t size);

// Keeps what one scan left unconsumed and scans it again with the next bytes received, so a
// message split over two receives is read once whole. Holds at most one message.
class UpgradeStatusReader {
public:
    StatusScan feed(const char *data, size_t size);
    size_t pending() const { return size_t(m_pending.size()); }

private:
    QByteArray m_pending;
};
