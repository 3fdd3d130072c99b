// The frame parsers: whole datagrams, and a TCP stream cut into pieces.
#include "devices/protocol/Frame.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    proto::Frame frame;
    if (proto::decodeDatagram(data, size, &frame) && frame.payload.size() != frame.header.payloadLength)
        __builtin_trap();

    // The first byte chooses the piece size, the rest is the stream.
    if (size < 1)
        return 0;
    const size_t piece = size_t(data[0] % 32) + 1;
    proto::FrameBuffer buffer(4096);
    size_t pos = 1;
    while (pos < size) {
        const size_t n = std::min(piece, size - pos);
        size_t taken = 0;
        while (taken < n) {
            const size_t t = buffer.feed(data + pos + taken, n - taken);
            taken += t;
            auto status = buffer.next(&frame);
            while (status == proto::FrameBuffer::Status::Frame) {
                if (frame.payload.size() > 4096)
                    __builtin_trap();
                status = buffer.next(&frame);
            }
            if (status == proto::FrameBuffer::Status::Malformed)
                return 0;
            if (t == 0)
                break;
        }
        pos += n;
    }
    return 0;
}
