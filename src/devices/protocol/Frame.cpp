/*
 * Builds and parses the 20-byte frame header and whole frames, both for datagrams that arrive in
 * one piece and for TCP streams that arrive in arbitrary pieces. encodeFrame fills a header from
 * the payload size and appends the payload, and decodeDatagram checks that one datagram holds
 * exactly one frame. FrameBuffer collects stream bytes through feed until wanted() reaches zero,
 * decoding the header as soon as its 20 bytes are in. next then hands the frame out and resets the
 * buffer. feed takes nothing more until next has been called, and a bad header leaves the buffer
 * broken for good.
 */
#include "devices/protocol/Frame.h"

#include "devices/protocol/Bytes.h"

#include <algorithm>
#include <cstring>

namespace proto {

void encodeHeader(const FrameHeader &header, uint8_t out[kHeaderSize])
{
    // The memset leaves every byte not written below at zero, namely bytes 2–3 and 12–13.
    memset(out, 0, kHeaderSize);
    out[0] = kStartMarker;
    out[1] = kVersion;
    putU32(out + 4, header.session);
    putU32(out + 8, header.sequence);
    putU16(out + 14, header.messageId);
    putI32(out + 16, header.payloadLength);
}

QByteArray encodeFrame(uint16_t messageId, uint32_t session, uint32_t sequence,
                       const QByteArray &payload)
{
    FrameHeader header;
    header.session = session;
    header.sequence = sequence;
    header.messageId = messageId;
    header.payloadLength = int32_t(payload.size());
    QByteArray frame(kHeaderSize, '\0');
    encodeHeader(header, reinterpret_cast<uint8_t *>(frame.data()));
    frame.append(payload);
    return frame;
}

HeaderStatus decodeHeader(const uint8_t in[kHeaderSize], int32_t maxPayload, FrameHeader *out)
{
    if (in[0] != kStartMarker)
        return HeaderStatus::BadMarker;
    const int32_t length = getI32(in + 16);
    // Both checks run before anything is stored, so *out is left untouched on any failure; the
    // version byte is not examined.
    if (length < 0 || length > maxPayload)
        return HeaderStatus::BadLength;
    out->session = getU32(in + 4);
    out->sequence = getU32(in + 8);
    out->messageId = getU16(in + 14);
    out->payloadLength = length;
    return HeaderStatus::Ok;
}

bool decodeDatagram(const void *data, size_t size, Frame *out)
{
    if (size < size_t(kHeaderSize))
        return false;
    const auto *bytes = static_cast<const uint8_t *>(data);
    FrameHeader header;
    // A 30-byte datagram passes only if its header announces exactly 10; a header announcing 9 or
    // 11 fails the equality.
    if (decodeHeader(bytes, kMaxUdpPayload, &header) != HeaderStatus::Ok
        || size - kHeaderSize != size_t(header.payloadLength))
        return false;
    out->header = header;
    out->payload = QByteArray(reinterpret_cast<const char *>(bytes + kHeaderSize),
                              header.payloadLength);
    return true;
}

size_t FrameBuffer::wanted() const
{
    // Before the header is complete this counts up to 20 bytes; after that, up to 20 plus the
    // announced length. For example, a 100-byte payload with 70 bytes held so far wants 50 more.
    const size_t total = size_t(kHeaderSize) + (m_haveHeader ? size_t(m_header.payloadLength) : 0);
    return total - size_t(m_bytes.size());
}

size_t FrameBuffer::feed(const void *data, size_t size)
{
    if (m_broken)
        return 0;
    const auto *p = static_cast<const char *>(data);
    size_t taken = 0;
    while (taken < size) {
        const size_t n = std::min(wanted(), size - taken);
        if (n == 0)
            break;   // a whole frame waits for next()
        m_bytes.append(p + taken, qsizetype(n));
        taken += n;
        // A zero-length payload makes wanted() zero right away, so the loop stops with a whole
        // frame ready for next.
        if (!m_haveHeader && m_bytes.size() == kHeaderSize) {
            if (decodeHeader(reinterpret_cast<const uint8_t *>(m_bytes.constData()), m_maxPayload,
                             &m_header)
                != HeaderStatus::Ok) {
                m_broken = true;
                break;
            }
            m_haveHeader = true;
        }
    }
    return taken;
}

FrameBuffer::Status FrameBuffer::next(Frame *out)
{
    if (m_broken)
        return Status::Malformed;
    if (!m_haveHeader || wanted() > 0)
        return Status::NeedMore;
    out->header = m_header;
    out->payload = m_bytes.mid(kHeaderSize);
    m_bytes.clear();
    m_haveHeader = false;
    return Status::Frame;
}

}   // namespace proto
