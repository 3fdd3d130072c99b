/*
 * Reads and writes protocol frames over either a plain socket or a TLS session through one
 * template, readFrameFrom, which needs only receiveSome and receiveExact from its stream.
 * PlainStream adapts a Socket to those names, while TlsClient is passed in directly. Reads turn
 * IoStatus into ReadStatus so a quiet wait can be told apart from one that broke off mid-frame.
 * Writes encode the complete frame first and hand it to a single sendAll.
 */
#include "devices/sdk/FrameIo.h"

#include "devices/sdk/TlsClient.h"

namespace proto {

static ReadStatus fromIo(IoStatus s, bool inFrame)
{
    switch (s) {
    case IoStatus::Ok: return ReadStatus::Ok;
    // A time-out after part of a frame was consumed leaves the stream mid-frame, so it is Stalled
    // rather than a harmless Timeout.
    case IoStatus::Timeout: return inFrame ? ReadStatus::Stalled : ReadStatus::Timeout;
    case IoStatus::Closed: return ReadStatus::Closed;
    default: return ReadStatus::Error;
    }
}

namespace {

struct PlainStream {
    const Socket &socket;
    IoStatus receiveSome(void *data, size_t capacity, size_t *got, const Deadline &deadline)
    {
        return proto::receiveSome(socket, data, capacity, got, deadline);
    }
    IoStatus receiveExact(void *data, size_t size, const Deadline &deadline)
    {
        return proto::receiveExact(socket, data, size, deadline);
    }
    IoStatus sendAll(const void *data, size_t size, const Deadline &deadline)
    {
        return proto::sendAll(socket, data, size, deadline);
    }
};

template <class Stream>
ReadStatus readFrameFrom(Stream &stream, Frame *out, const Deadline &deadline, int32_t maxPayload)
{
    uint8_t head[kHeaderSize];
    size_t got = 0;
    // The header is gathered piece by piece so that the count already received tells fromIo
    // whether the wait ended inside a frame.
    while (got < sizeof head) {
        size_t n = 0;
        const IoStatus s = stream.receiveSome(head + got, sizeof head - got, &n, deadline);
        if (s != IoStatus::Ok)
            return fromIo(s, got > 0);
        got += n;
    }
    FrameHeader header;
    // The announced length is checked against maxPayload here, before the payload buffer below is
    // sized from it.
    if (decodeHeader(head, maxPayload, &header) != HeaderStatus::Ok)
        return ReadStatus::Malformed;
    QByteArray payload(header.payloadLength, Qt::Uninitialized);
    const IoStatus s = stream.receiveExact(payload.data(), size_t(payload.size()), deadline);
    // Any failure here falls inside the frame, so a time-out becomes Stalled.
    if (s != IoStatus::Ok)
        return fromIo(s, true);
    // *out is written only when the whole frame arrived.
    out->header = header;
    out->payload = std::move(payload);
    return ReadStatus::Ok;
}

}   // namespace

ReadStatus readFrame(const Socket &socket, Frame *out, const Deadline &deadline,
                     int32_t maxPayload)
{
    PlainStream stream{socket};
    return readFrameFrom(stream, out, deadline, maxPayload);
}

ReadStatus readFrame(TlsClient &tls, Frame *out, const Deadline &deadline, int32_t maxPayload)
{
    return readFrameFrom(tls, out, deadline, maxPayload);
}

IoStatus writeFrame(const Socket &socket, uint16_t messageId, uint32_t session, uint32_t sequence,
                    const QByteArray &payload, const Deadline &deadline)
{
    const QByteArray frame = encodeFrame(messageId, session, sequence, payload);
    return sendAll(socket, frame.constData(), size_t(frame.size()), deadline);
}

IoStatus writeFrame(TlsClient &tls, uint16_t messageId, uint32_t session, uint32_t sequence,
                    const QByteArray &payload, const Deadline &deadline)
{
    const QByteArray frame = encodeFrame(messageId, session, sequence, payload);
    return tls.sendAll(frame.constData(), size_t(frame.size()), deadline);
}

}   // namespace proto
