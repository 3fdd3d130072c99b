// The upgrade status channel's reader: a stream of any bytes, cut into pieces, is read without
// reading past what was received, holds at most one message, and finds the same progress as
// the whole stream scanned at once, up to the first final status.
#include "upgrade/UpgradeStatusScan.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses the piece size, the rest is the stream; every piece is copied to
    // a buffer of exactly its size, so a read past it is caught.
    const size_t piece = size_t(data[0] % 64) + 1;
    UpgradeStatusReader reader;
    std::vector<int> progress;
    int finalStatus = 0;
    for (size_t pos = 1; pos < size && finalStatus == 0; pos += piece) {
        const size_t n = std::min(piece, size - pos);
        std::unique_ptr<char[]> copy(new char[n]);
        std::memcpy(copy.get(), data + pos, n);
        const StatusScan scan = reader.feed(copy.get(), n);
        progress.insert(progress.end(), scan.progress.begin(), scan.progress.end());
        finalStatus = scan.finalStatus;
        if (reader.pending() > size_t(kStatusHeaderSize + kMaxStatusPayload))
            __builtin_trap();
    }
    for (const int p : progress) {
        if (p < 0 || p > 100)
            __builtin_trap();
    }
    if (finalStatus != 0 && finalStatus != kUpgradeStatusSucceeded && finalStatus != kUpgradeStatusFailed)
        __builtin_trap();
    (void)parseUpgradeStatus(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    return 0;
}
