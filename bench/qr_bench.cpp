// Encodes 10,000 cloud IDs at level L with CQrCodeEncoder (one encoder per code, as the network
// panel does) and with libqrencode on the same texts, and prints the times and their ratio.
// libqrencode also scores all eight masks; ours uses the fixed mask 0 as the panel asks.
#include "network/qr/QrCodeEncoder.h"

#include <qrencode.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// 10,000 codes, each encoded once per round, over 5 rounds per encoder.
constexpr int kCodes = 10000;
constexpr int kRounds = 5;

// Deterministic 16-character lowercase hex strings, the same on every run, so both encoders get
// identical input.
std::vector<std::string> cloudIds()
{
    std::vector<std::string> ids;
    unsigned long long state = 0x9E3779B97F4A7C15ull;
    static const char hex[] = "0123456789abcdef";
    for (int i = 0; i < kCodes; ++i) {
        std::string id;
        for (int j = 0; j < 16; ++j) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            // Each hex digit comes from the top four bits of the 64-bit state.
            id += hex[(state >> 60) & 15];
        }
        ids.push_back(id);
    }
    return ids;
}

// Reports the fastest of kRounds passes over all ids; adding each result to checksum keeps every
// encoding's result in use.
template <typename Encode>
double bestSeconds(const std::vector<std::string> &ids, Encode encode, long long *checksum)
{
    double best = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (const std::string &id : ids)
            *checksum += encode(id);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count());
    }
    return best;
}

}   // namespace

int main()
{
    const std::vector<std::string> ids = cloudIds();
    long long oursSum = 0;
    long long theirsSum = 0;

    const double ours = bestSeconds(
        ids, [](const std::string &id) {
            // A fresh encoder per code, so its allocation is part of the time.
            const auto encoder = std::make_unique<CQrCodeEncoder>();
            // A failure adds a large negative amount to the sum that main checks.
            if (!encoder->encode(0, 0, 1, 0, id.c_str(), int(id.size())))
                return -1000000;
            // The symbol's width plus one module, read at row 10, column 10 as on the libqrencode
            // side.
            return encoder->symbolSize + encoder->modules[10][10];
        },
        &oursSum);

    const double theirs = bestSeconds(
        ids, [](const std::string &id) {
            // Version 0 lets libqrencode pick the smallest version that fits; 8-bit mode,
            // case-sensitive.
            QRcode *code = QRcode_encodeString(id.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
            if (code == nullptr)
                return -1000000;
            // The low bit of each data byte is the module's colour; row 10, column 10 matches
            // ours.
            const int result = code->width + (code->data[10 * code->width + 10] & 1);
            QRcode_free(code);
            return result;
        },
        &theirsSum);

    if (oursSum < 0 || theirsSum < 0) {
        std::fprintf(stderr, "bench_qr: an encoding failed\n");
        return 1;
    }
    std::printf("QR encoding of %d cloud IDs at level L (best of %d rounds)\n", kCodes, kRounds);
    std::printf("  CQrCodeEncoder: %8.2f ms  (%.2f us per code)\n", ours * 1e3, ours * 1e6 / kCodes);
    std::printf("  libqrencode:    %8.2f ms  (%.2f us per code)\n", theirs * 1e3, theirs * 1e6 / kCodes);
    // Above 1 when CQrCodeEncoder is faster.
    std::printf("  ratio libqrencode / CQrCodeEncoder: %.2f (above 1: ours is faster)\n", theirs / ours);
    return 0;
}
