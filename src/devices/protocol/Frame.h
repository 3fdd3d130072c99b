#pragma once
// Frames of the device protocol (docs/device-protocol.md): a 20-byte header and a bounded
// payload. Part of the protocol library the SDK and the device simulator share; reading and
// writing frames on sockets is the SDK's (devices/sdk/FrameIo.h).
#include <QByteArray>

#include <cstdint>
#include <vector>

namespace proto {

constexpr int kHeaderSize = 20;
constexpr uint8_t kStartMarker = 0xFF;
constexpr uint8_t kVersion = 1;
constexpr int32_t kMaxTcpPayload = 1024 * 1024;
constexpr int32_t kMaxUdpPayload = 8192;
constexpr int kMaxUpgradeChunk = 65536;

enum MessageId : uint16_t {
    MSG_SEARCH = 1000,
    MSG_SEARCH_REPLY = 1001,
    MSG_NOLOGIN_CHALLENGE = 1002,
    MSG_NOLOGIN_CHALLENGE_REPLY = 1003,
    MSG_NOLOGIN_WRITE = 1004,
    MSG_NOLOGIN_WRITE_REPLY = 1005,
    MSG_LOGIN_CHALLENGE = 1010,
    MSG_LOGIN_CHALLENGE_REPLY = 1011,
    MSG_LOGIN = 1012,
    MSG_LOGIN_REPLY = 1013,
    MSG_LOGOUT = 1020,
    MSG_LOGOUT_REPLY = 1021,
    MSG_CONFIG_GET = 1030,
    MSG_CONFIG_GET_REPLY = 1031,
    MSG_CONFIG_SET = 1032,
    MSG_CONFIG_SET_REPLY = 1033,
    MSG_REBOOT = 1040,
    MSG_REBOOT_REPLY = 1041,
    MSG_UPGRADE_BEGIN = 1050,
    MSG_UPGRADE_BEGIN_REPLY = 1051,
    MSG_UPGRADE_DATA = 1052,
    MSG_UPGRADE_END = 1054,
    MSG_UPGRADE_END_REPLY = 1055,
    MSG_UPGRADE_PROGRESS = 1056,
    MSG_UPGRADE_RESULT = 1058,
    MSG_KEEPALIVE = 1060,
    MSG_KEEPALIVE_REPLY = 1061,
    MSG_UPGRADE_STATUS = 1524,   // status channel (port 34560), JSON payload
};

struct FrameHeader {
    uint32_t session = 0;
    uint32_t sequence = 0;
    uint16_t messageId = 0;
    int32_t payloadLength = 0;
};

struct Frame {
    FrameHeader header;
    QByteArray payload;
};

enum class HeaderStatus { Ok,
                          BadMarker,
                          BadLength };

// Writes the 20 header bytes (payloadLength as given).
void encodeHeader(const FrameHeader &header, uint8_t out[kHeaderSize]);
// A whole frame: header (length = payload size) followed by the payload.
QByteArray encodeFrame(uint16_t messageId, uint32_t session, uint32_t sequence,
                       const QByteArray &payload = QByteArray());
// Reads 20 header bytes; the length must lie in 0..maxPayload.
HeaderStatus decodeHeader(const uint8_t in[kHeaderSize], int32_t maxPayload, FrameHeader *out);

// One datagram holds exactly one frame: a valid header, at most kMaxUdpPayload bytes, and
// exactly the announced payload. False for anything else.
bool decodeDatagram(const void *data, size_t size, Frame *out);

// Reassembles frames from a TCP byte stream received in arbitrary pieces (for callers that
// multiplex connections). Holds at most one frame's bytes.
class FrameBuffer {
public:
    enum class Status { Frame,
                        NeedMore,
                        Malformed };
    explicit FrameBuffer(int32_t maxPayload = kMaxTcpPayload) : m_maxPayload(maxPayload) {}

    // Takes bytes up to the end of the frame being assembled; returns how many it took. The
    // rest belongs to the next frame: call again after next().
    size_t feed(const void *data, size_t size);
    // Frame: *out holds it and the buffer starts on the next. Malformed: the stream is broken
    // for good (close the connection).
    Status next(Frame *out);
    // Bytes received of the frame being assembled (0 between frames), and the memory they take.
    size_t buffered() const { return size_t(m_bytes.size()); }
    size_t memoryHeld() const { return size_t(m_bytes.capacity()); }

private:
    size_t wanted() const;
    int32_t m_maxPayload;
    QByteArray m_bytes;
    FrameHeader m_header;
    bool m_haveHeader = false;
    bool m_broken = false;
};

}   // namespace proto
