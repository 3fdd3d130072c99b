#include "upgrade/UpgradeStatusScan.h"

#include <json/json.h>

#include <cstdint>
#include <exception>
#include <memory>

namespace {

constexpr uint8_t kStartMarker = 0xFF;
constexpr int kJsonDepthLimit = 16;

uint16_t u16At(const char *p)
{
    return uint16_t(uint8_t(p[0]) | uint8_t(p[1]) << 8);
}

int32_t i32At(const char *p)
{
    return int32_t(uint32_t(uint8_t(p[0])) | uint32_t(uint8_t(p[1])) << 8
                   | uint32_t(uint8_t(p[2])) << 16 | uint32_t(uint8_t(p[3])) << 24);
}

bool isText(const Json::Value &object, const char *key, const char *expected)
{
    const Json::Value &value = object[key];
    return value.isString() && value.asString() == expected;
}

// The length a header at data[at] announces when it may begin a message: its payload length
// within bounds; -1 when it cannot (a 0xFF that is no message).
int32_t announcedLength(const char *data, size_t size, size_t at)
{
    if (uint8_t(data[at]) != kStartMarker || size - at < size_t(kStatusHeaderSize))
        return -1;
    const int32_t length = i32At(data + at + 16);
    return length >= 0 && length <= kMaxStatusPayload ? length : -1;
}

// Where the last progress message that lies wholly within the bytes begins; -1 when none does.
// A 0xFF before it whose message would run past the bytes is garbage, not a message cut off:
// a message cut off is the last thing received.
int64_t lastWholeMessage(const char *data, size_t size)
{
    int64_t last = -1;
    for (size_t at = 0; at + kStatusHeaderSize <= size; ++at) {
        const int32_t length = announcedLength(data, size, at);
        if (length >= 0 && size - at - kStatusHeaderSize >= size_t(length)
            && u16At(data + at + 14) == kUpgradeStatusMessage)
            last = int64_t(at);
    }
    return last;
}

}   // namespace

int parseUpgradeStatus(const QByteArray &text)
{
    try {
        Json::CharReaderBuilder builder;
        builder["stackLimit"] = kJsonDepthLimit;
        builder["collectComments"] = false;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value root;
        std::string errors;
        if (!reader->parse(text.constData(), text.constData() + text.size(), &root, &errors))
            return -1;
        if (!root.isObject() || !isText(root, "Name", "OPSystemUpgrade")
            || !isText(root, "Type", "UpgradeProcess"))
            return -1;
        const Json::Value &ret = root["Ret"];
        if ((ret.type() != Json::intValue && ret.type() != Json::uintValue) || !ret.isInt())
            return -1;
        return ret.asInt();
    } catch (const std::exception &) {
        return -1;   // JsonCpp throws past its depth limit, among others
    }
}

StatusScan scanUpgradeStatus(const char *data, size_t size)
{
    StatusScan scan;
    int64_t lastWhole = -2;   // found when first needed
    size_t at = 0;
    while (at < size) {
        if (uint8_t(data[at]) != kStartMarker) {
            ++at;
            continue;
        }
        if (size - at < size_t(kStatusHeaderSize))
            break;   // a header not yet whole
        const char *header = data + at;
        const int32_t length = announcedLength(data, size, at);
        if (length < 0 || u16At(header + 14) != kUpgradeStatusMessage) {
            // No message for the watcher: a stray 0xFF, or a message of another kind, whose
            // bytes are passed over one by one like any others.
            ++at;
            continue;
        }
        if (size - at - kStatusHeaderSize < size_t(length)) {
            if (lastWhole == -2)
                lastWhole = lastWholeMessage(data, size);
            if (lastWhole > int64_t(at)) {
                ++at;   // whole messages follow: this 0xFF began none
                continue;
            }
            break;   // a message not yet whole
        }
        // A NUL inside the payload ends its text.
        const char *payload = header + kStatusHeaderSize;
        size_t textLength = 0;
        while (textLength < size_t(length) && payload[textLength] != '\0')
            ++textLength;
        const int ret = parseUpgradeStatus(QByteArray(payload, int(textLength)));
        if (ret >= 0 && ret <= 100) {
            scan.progress.push_back(ret);
        } else if (ret == kUpgradeStatusSucceeded || ret == kUpgradeStatusFailed) {
            scan.finalStatus = ret;
            scan.consumed = at + kStatusHeaderSize + size_t(length);
            return scan;
        }
        at += kStatusHeaderSize + size_t(length);
    }
    scan.consumed = at;
    return scan;
}

StatusScan UpgradeStatusReader::feed(const char *data, size_t size)
{
    if (m_pending.isEmpty()) {
        const StatusScan scan = scanUpgradeStatus(data, size);
        m_pending = QByteArray(data + scan.consumed, qsizetype(size - scan.consumed));
        return scan;
    }
    m_pending.append(data, qsizetype(size));
    const StatusScan scan = scanUpgradeStatus(m_pending.constData(), size_t(m_pending.size()));
    m_pending.remove(0, qsizetype(scan.consumed));
    return scan;
}
