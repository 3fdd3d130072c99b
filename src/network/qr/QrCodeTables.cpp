#include "network/qr/QrCodeTables.h"

#include <cstring>

namespace qrtables {

namespace {

// Error-correction codewords per block, [level][version] (index 0 unused).
constexpr signed char kEccPerBlock[4][41] = {
    {-1, 7, 10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {-1, 13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
};

// Error-correction blocks, [level][version] (index 0 unused).
constexpr signed char kBlockCount[4][41] = {
    {-1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 6, 6, 6, 6, 7, 8,
     8, 9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {-1, 1, 1, 1, 2, 2, 4, 4, 4, 5, 5, 5, 8, 9, 9, 10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {-1, 1, 1, 2, 2, 4, 4, 6, 6, 8, 8, 8, 10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {-1, 1, 1, 2, 4, 4, 4, 5, 6, 8, 8, 11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81},
};

// GF(256) with the field polynomial x^8 + x^4 + x^3 + x^2 + 1, and the generator polynomials
// (x - a^0)(x - a^1)...(x - a^(n-1)) for n up to 30, kept as logarithms of their coefficients
// (highest power first, the leading 1 left out).
struct Galois {
    unsigned char exp[512] = {};
    unsigned char log[256] = {};
    unsigned char generatorLog[31][30] = {};

    constexpr Galois()
    {
        int x = 1;
        for (int i = 0; i < 255; ++i) {
            exp[i] = static_cast<unsigned char>(x);
            log[x] = static_cast<unsigned char>(i);
            x <<= 1;
            if (x & 0x100)
                x ^= 0x11D;
        }
        for (int i = 255; i < 512; ++i)
            exp[i] = exp[i - 255];

        for (int degree = 1; degree <= 30; ++degree) {
            // poly[i] is the coefficient of x^i.
            unsigned char poly[31] = {1};
            for (int root = 0; root < degree; ++root) {
                // Multiply by (x + a^root).
                for (int i = root + 1; i >= 0; --i) {
                    const unsigned char shifted = i > 0 ? poly[i - 1] : 0;
                    const unsigned char scaled = poly[i] == 0 ? 0 : exp[log[poly[i]] + root];
                    poly[i] = static_cast<unsigned char>(shifted ^ scaled);
                }
            }
            // Every coefficient of these generators is non-zero, so each has a logarithm.
            for (int j = 0; j < degree; ++j)
                generatorLog[degree][j] = log[poly[degree - 1 - j]];
        }
    }
};

constexpr Galois kGalois;

}   // namespace

int totalCodewords(int version)
{
    // Modules left for codewords once function patterns, format and version information are
    // taken away.
    int modules = (16 * version + 128) * version + 64;
    if (version >= 2) {
        const int alignments = version / 7 + 2;
        modules -= (25 * alignments - 10) * alignments - 55;
        if (version >= 7)
            modules -= 36;
    }
    return modules / 8;
}

int blockCount(int level, int version) { return kBlockCount[level][version]; }

int eccPerBlock(int level, int version) { return kEccPerBlock[level][version]; }

int dataCodewords(int level, int version)
{
    return totalCodewords(version) - blockCount(level, version) * eccPerBlock(level, version);
}

int alignmentPositions(int version, int positions[7])
{
    if (version < 2)
        return 0;
    const int count = version / 7 + 2;
    const int size = symbolSize(version);
    // Evenly spaced from the far edge inward, with an even step; version 32 is the one
    // exception to the rounding.
    const int step = version == 32 ? 26 : (size - 13 + 2 * count - 3) / (2 * count - 2) * 2;
    positions[0] = 6;
    for (int i = count - 1, position = size - 7; i >= 1; --i, position -= step)
        positions[i] = position;
    return count;
}

void reedSolomonRemainder(const unsigned char *data, int dataCount, int eccCount,
                          unsigned char *remainder)
{
    const unsigned char *generator = kGalois.generatorLog[eccCount];
    std::memset(remainder, 0, size_t(eccCount));
    for (int i = 0; i < dataCount; ++i) {
        const unsigned char factor = data[i] ^ remainder[0];
        std::memmove(remainder, remainder + 1, size_t(eccCount - 1));
        remainder[eccCount - 1] = 0;
        if (factor == 0)
            continue;
        const int factorLog = kGalois.log[factor];
        for (int j = 0; j < eccCount; ++j)
            remainder[j] ^= kGalois.exp[generator[j] + factorLog];
    }
}

}   // namespace qrtables
