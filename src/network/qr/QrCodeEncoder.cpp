/*
 * Builds a QR symbol from a byte text into the module matrix, with the error-correction level,
 * minimum version and mask chosen by the caller. encode splits the text into mode segments and
 * joins them where fewer bits result, once for each character-count group. It then takes the
 * smallest version in that group that holds the bits, pads the data, adds error correction and
 * interleaves the blocks. After that it draws the function patterns, lays the codeword bits in the
 * remaining modules and applies the mask. Every stage reads member arrays the previous one wrote:
 * the segment table, dataCodewords and dataBitCount, allCodewords, then modules. The mask is never
 * chosen here; maskNumber is used as given.
 */
#include "network/qr/QrCodeEncoder.h"

#include "network/qr/QrCodeTables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace qrtables;

namespace {

// While the symbol is built, a module holds kDark for dark and kFunction for the modules of
// function patterns, format and version information, which neither codewords nor the mask touch.
constexpr unsigned char kDark = 1;
constexpr unsigned char kFunction = 2;

// The densest text (digits, 10 bits per 3) that still fits version 40-L; longer never fits.
constexpr int kMaxTextLength = 7089;

// Versions sharing character-count widths.
constexpr int kGroupFirst[3] = {1, 10, 27};
constexpr int kGroupLast[3] = {9, 26, 40};

// Character-count widths, [mode][group].
constexpr int kCountWidth[4][3] = {{10, 12, 14}, {9, 11, 13}, {8, 16, 16}, {8, 10, 12}};

// Indexed by mode, like the rows of kCountWidth, so both tables follow the order of the Mode
// values.
constexpr unsigned kModeIndicator[4] = {0x1, 0x2, 0x4, 0x8};

// Example: versions 9, 10 and 27 give groups 0, 1 and 2; encode never passes version 0 here.
int groupOf(int version)
{
    return version <= 9 ? 0 : version <= 26 ? 1
                                            : 2;
}

// Value of a byte in the 45-character alphanumeric set, or -1.
int alphanumericValue(unsigned char c)
{
    // Example: '7' gives 7, 'A' gives 10, 'Z' gives 35, a space gives 36.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    switch (c) {
    case ' ': return 36;
    case '$': return 37;
    case '%': return 38;
    case '*': return 39;
    case '+': return 40;
    case '-': return 41;
    case '.': return 42;
    case '/': return 43;
    case ':': return 44;
    default: return -1;
    }
}

// A Shift JIS double-byte character in the ranges the Kanji mode compacts.
bool isKanjiPair(unsigned char b1, unsigned char b2)
{
    const bool leadByte = (b1 >= 0x81 && b1 <= 0x9F) || (b1 >= 0xE0 && b1 <= 0xEB);
    if (!leadByte || b2 < 0x40)
        return false;
    // The two cut-offs keep the 13-bit value in writeSegments in range. Example: 0xEB 0xBF gives
    // 0xEBBF - 0xC140 = 0x2A7F, and 42 * 192 + 127 = 8191, the largest 13-bit number.
    return !((b1 == 0x9F && b2 > 0xFC) || (b1 == 0xEB && b2 >= 0xC0));
}

// Format information: level and mask with their BCH(15,5) check bits, masked.
int formatBits(int level, int mask)
{
    static constexpr int kLevelBits[4] = {1, 0, 3, 2};   // L M Q H
    // Levels are indexed L, M, Q, H but coded differently. Example: level M with mask 5 gives 0 <<
    // 3 | 5 = 5.
    const int data = kLevelBits[level] << 3 | mask;
    int remainder = data;
    // Long division of the 5 data bits shifted by 10. Each step shifts left and, when bit 9 was
    // set before the shift, XORs the generator, which clears the new bit 10 and leaves a 10-bit
    // remainder.
    for (int i = 0; i < 10; ++i)
        remainder = (remainder << 1) ^ ((remainder >> 9) * 0x537);
    return (data << 10 | remainder) ^ 0x5412;
}

// Version information: the version with its BCH(18,6) check bits.
int versionBits(int version)
{
    // The same division for 6 version bits with a 12-bit remainder, giving 18 bits; unlike the
    // format bits, these are not masked.
    int remainder = version;
    for (int i = 0; i < 12; ++i)
        remainder = (remainder << 1) ^ ((remainder >> 11) * 0x1F25);
    return version << 12 | remainder;
}

// x is the column and y the row, as in modules[x][y]. A true result flips the module in applyMask.
bool maskCovers(int mask, int x, int y)
{
    switch (mask) {
    case 0: return (y + x) % 2 == 0;
    case 1: return y % 2 == 0;
    case 2: return x % 3 == 0;
    case 3: return (y + x) % 3 == 0;
    case 4: return (y / 2 + x / 3) % 2 == 0;
    case 5: return (y * x) % 2 + (y * x) % 3 == 0;
    case 6: return ((y * x) % 2 + (y * x) % 3) % 2 == 0;
    default: return ((y + x) % 2 + (y * x) % 3) % 2 == 0;
    }
}

}   // namespace

CQrCodeEncoder::CQrCodeEncoder()
    : level(0), version(0), allowGrowth(0), maskNumber(0), symbolSize(0), dataBitCount(0),
      segmentCount(0), allCodewordCount(0)
{
    // The arrays are written before they are read; leaving them uninitialised keeps a
    // short-lived encoder cheap.
}

bool CQrCodeEncoder::encode(int level_, int version_, int allowGrowth_, int maskNumber_,
                            const char *text, int textLength)
{
    level = level_;
    maskNumber = maskNumber_;
    allowGrowth = allowGrowth_;
    // version_ 0 asks for the smallest version that fits; the checks run before any member array
    // is written.
    if (level < LevelL || level > LevelH || maskNumber < 0 || maskNumber > 7 || version_ < 0
        || version_ > kMaxVersion || text == nullptr)
        return false;
    // A textLength of zero or below means strlen, so a text with zero bytes in it must come with
    // its length.
    const int length = textLength > 0 ? textLength : int(std::strlen(text));
    if (length == 0 || length > kMaxTextLength)
        return false;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);

    int chosen = 0;
    // A group fails when its segment table overflows, when a count is too wide for its field or
    // when the bits exceed the buffer. The next group has wider count fields. Example: 1500 digits
    // do not fit a 10-bit numeric count (at most 1023) but fit the 12 bits of group 1.
    for (int group = groupOf(std::max(version_, 1)); group < 3 && chosen == 0; ++group) {
        if (!buildDataStream(bytes, length, group))
            continue;
        // Bits rounded up to whole codewords. Example: 100 bits need 13 codewords.
        const int needed = (dataBitCount + 7) / 8;
        for (int v = kGroupFirst[group]; v <= kGroupLast[group]; ++v) {
            if (qrtables::dataCodewords(level, v) >= needed) {
                chosen = v;
                break;
            }
        }
    }
    if (chosen == 0)
        return false;
    // A requested version at least as large as the needed one is kept, and it is then always in
    // the same group, because the search started at its group. A smaller one fails unless growth
    // is allowed.
    if (version_ >= chosen)
        version = version_;
    else if (version_ > 0 && !allowGrowth)
        return false;
    else
        version = chosen;

    // The order matters: padding needs the version, placement skips the modules the function
    // patterns marked, and the mask spares those same modules.
    symbolSize = qrtables::symbolSize(version);
    finishDataCodewords();
    buildCodewords();
    drawFunctionPatterns();
    placeCodewords();
    applyMask();
    // Drops the kFunction flag so every module ends as 0 or 1.
    for (int x = 0; x < symbolSize; ++x) {
        for (int y = 0; y < symbolSize; ++y)
            modules[x][y] &= kDark;
    }
    return true;
}

// ---- segments and the data bit stream ----

bool CQrCodeEncoder::buildDataStream(const unsigned char *text, int length, int group)
{
    dataBitCount = 0;
    // The table is rebuilt for each group, because the joins weigh costs that depend on the
    // group's count widths.
    if (!classify(text, length))
        return false;
    joinNumericAndAlphanumeric(group);
    joinShortSegmentsIntoBytes(group);
    return writeSegments(text, group);
}

bool CQrCodeEncoder::classify(const unsigned char *text, int length)
{
    segmentCount = 0;
    for (int i = 0; i < length;) {
        int mode = ModeByte;
        int size = 1;
        // A Kanji pair is tried first; digits and alphanumeric bytes are below 0x40, so they can
        // never be its second byte.
        if (i + 1 < length && isKanjiPair(text[i], text[i + 1])) {
            mode = ModeKanji;
            size = 2;
        } else if (text[i] >= '0' && text[i] <= '9') {
            mode = ModeNumeric;
        } else if (alphanumericValue(text[i]) >= 0) {
            mode = ModeAlphanumeric;
        }
        // A run of the same mode grows one segment. Example: "AB12" gives an alphanumeric segment
        // of 2 and a numeric one of 2.
        if (segmentCount > 0 && segmentModes[segmentCount - 1] == mode) {
            segmentLengths[segmentCount - 1] += size;
        } else {
            // A text this fragmented cannot be held in the segment table.
            if (segmentCount == kMaxSegments)
                return false;
            segmentModes[segmentCount] = static_cast<unsigned char>(mode);
            segmentLengths[segmentCount] = size;
            ++segmentCount;
        }
        i += size;
    }
    return true;
}

int CQrCodeEncoder::segmentCost(int mode, int length, int group) const
{
    // Mode indicator plus count field, then the data bits. Example in group 0: 7 digits cost 4 +
    // 10 + 2 * 10 + 4 = 38, and 5 alphanumeric characters cost 4 + 9 + 2 * 11 + 6 = 41.
    int bits = 4 + kCountWidth[mode][group];
    switch (mode) {
    case ModeNumeric:
        bits += length / 3 * 10 + (length % 3 == 1 ? 4 : length % 3 == 2 ? 7
                                                                         : 0);
        break;
    case ModeAlphanumeric:
        bits += length / 2 * 11 + length % 2 * 6;
        break;
    case ModeByte:
        bits += length * 8;
        break;
    default:
        // Kanji lengths are in bytes, 13 bits per pair.
        bits += length / 2 * 13;
        break;
    }
    return bits;
}

int CQrCodeEncoder::segmentCost(int index, int group) const
{
    return segmentCost(segmentModes[index], segmentLengths[index], group);
}

void CQrCodeEncoder::absorb(int into, int from)
{
    // The segment keeps into's mode. Every caller passes neighbours, so the text order of the
    // bytes is kept.
    segmentLengths[into] += segmentLengths[from];
    const int after = segmentCount - from - 1;
    std::memmove(segmentModes + from, segmentModes + from + 1, size_t(after));
    std::memmove(segmentLengths + from, segmentLengths + from + 1, size_t(after) * sizeof(int));
    --segmentCount;
}

// Neighbouring numeric and alphanumeric segments become one alphanumeric segment when that is
// shorter, unless giving one of them to an 8-bit neighbour is shorter still.
void CQrCodeEncoder::joinNumericAndAlphanumeric(int group)
{
    int p = 0;
    while (p + 1 < segmentCount) {
        const int first = segmentModes[p];
        const int second = segmentModes[p + 1];
        const bool mixed = (first == ModeNumeric && second == ModeAlphanumeric)
                        || (first == ModeAlphanumeric && second == ModeNumeric);
        const int joined = segmentCost(ModeAlphanumeric,
                                       segmentLengths[p] + segmentLengths[p + 1], group);
        // Example in group 0: "A1" costs 19 + 18 = 37 as two segments and 4 + 9 + 11 = 24 joined,
        // so it is joined.
        if (!mixed || segmentCost(p, group) + segmentCost(p + 1, group) <= joined) {
            ++p;
            continue;
        }

        bool front = false;
        bool behind = false;
        int frontCost = 0;
        int behindCost = 0;
        // Giving the first segment to an 8-bit segment in front is compared with the alphanumeric
        // join plus that segment's own cost.
        if (p > 0 && segmentModes[p - 1] == ModeByte) {
            frontCost = segmentCost(ModeByte, segmentLengths[p - 1] + segmentLengths[p], group)
                      + segmentCost(p + 1, group);
            front = frontCost <= joined + segmentCost(p - 1, group);
        }
        if (p + 2 < segmentCount && segmentModes[p + 2] == ModeByte) {
            behindCost = segmentCost(p, group)
                       + segmentCost(ModeByte, segmentLengths[p + 1] + segmentLengths[p + 2], group);
            behind = behindCost <= joined + segmentCost(p + 2, group);
        }
        // When both are possible, the cheaper wins, and a tie goes to the segment behind.
        if (front && behind) {
            front = frontCost < behindCost;
            behind = !front;
        }

        if (front) {
            absorb(p - 1, p);
        } else if (behind) {
            segmentModes[p + 1] = ModeByte;
            absorb(p + 1, p + 2);
        } else {
            // An alphanumeric neighbour on either side is folded in as well, so no two
            // alphanumeric segments stay side by side.
            if (p + 2 < segmentCount && segmentModes[p + 2] == ModeAlphanumeric)
                absorb(p + 1, p + 2);
            segmentModes[p] = ModeAlphanumeric;
            absorb(p, p + 1);
            if (p > 0 && segmentModes[p - 1] == ModeAlphanumeric)
                absorb(p - 1, p);
        }
        // Look at the same position again.
    }
}

// Two neighbouring segments become 8-bit when one 8-bit segment (merged with 8-bit neighbours)
// is shorter than the two apart.
void CQrCodeEncoder::joinShortSegmentsIntoBytes(int group)
{
    const int byteHeader = 4 + kCountWidth[ModeByte][group];
    int p = 0;
    while (p + 1 < segmentCount) {
        const bool byteBefore = p > 0 && segmentModes[p - 1] == ModeByte;
        const bool byteAfter = p + 2 < segmentCount && segmentModes[p + 2] == ModeByte;
        const int apart = segmentCost(p, group) + segmentCost(p + 1, group);
        int joined = segmentCost(ModeByte, segmentLengths[p] + segmentLengths[p + 1], group);
        // Merging with an 8-bit neighbour saves that neighbour's header. Example in group 0: 4 + 8
        // = 12 bits each.
        if (byteBefore)
            joined -= byteHeader;
        if (byteAfter)
            joined -= byteHeader;
        if (joined >= apart) {
            ++p;
            continue;
        }
        if (byteBefore) {
            absorb(p - 1, p);
            // Stepping back, here and below, lets the merged segment be weighed against its new
            // left neighbour.
            --p;
        }
        if (p + 2 < segmentCount && segmentModes[p + 2] == ModeByte)
            absorb(p + 1, p + 2);
        segmentModes[p] = ModeByte;
        absorb(p, p + 1);
        if (p > 0)
            --p;
    }
}

bool CQrCodeEncoder::writeSegments(const unsigned char *text, int group)
{
    dataBitCount = 0;
    const unsigned char *c = text;
    for (int s = 0; s < segmentCount; ++s) {
        const int mode = segmentModes[s];
        const int length = segmentLengths[s];
        const int width = kCountWidth[mode][group];
        // Kanji segments count characters, not bytes.
        const int count = mode == ModeKanji ? length / 2 : length;
        // A count too wide for its field never fits the group's largest version either.
        if (count >= (1 << width))
            return false;
        if (!appendBits(kModeIndicator[mode], 4) || !appendBits(unsigned(count), width))
            return false;
        const unsigned char *end = c + length;
        switch (mode) {
        case ModeNumeric:
            // Three digits go in 10 bits, and a rest of 2 or 1 in 7 or 4. Example: "12345" gives
            // 123 in 10 bits and 45 in 7.
            for (; end - c >= 3; c += 3) {
                if (!appendBits(unsigned((c[0] - '0') * 100 + (c[1] - '0') * 10 + c[2] - '0'), 10))
                    return false;
            }
            if (end - c == 2 && !appendBits(unsigned((c[0] - '0') * 10 + c[1] - '0'), 7))
                return false;
            if (end - c == 1 && !appendBits(unsigned(c[0] - '0'), 4))
                return false;
            break;
        case ModeAlphanumeric:
            for (; end - c >= 2; c += 2) {
                // Example: "AB" gives 10 * 45 + 11 = 461 in 11 bits.
                if (!appendBits(unsigned(alphanumericValue(c[0]) * 45 + alphanumericValue(c[1])), 11))
                    return false;
            }
            if (end - c == 1 && !appendBits(unsigned(alphanumericValue(c[0])), 6))
                return false;
            break;
        case ModeByte:
            for (; c < end; ++c) {
                if (!appendBits(*c, 8))
                    return false;
            }
            break;
        default:
            for (; c < end; c += 2) {
                int value = c[0] << 8 | c[1];
                // Example: bytes 0x93 0x5F give 0x935F - 0x8140 = 0x121F, then 18 * 192 + 31 =
                // 3487 in 13 bits.
                value -= value <= 0x9FFC ? 0x8140 : 0xC140;
                if (!appendBits(unsigned((value >> 8) * 0xC0 + (value & 0xFF)), 13))
                    return false;
            }
            break;
        }
        c = end;
    }
    return true;
}

bool CQrCodeEncoder::appendBits(unsigned value, int count)
{
    // Bits beyond kMaxDataBits are refused whole, and nothing is written.
    if (count > kMaxDataBits - dataBitCount)
        return false;
    for (int i = count - 1; i >= 0; --i) {
        const int byte = dataBitCount >> 3;
        const int bit = dataBitCount & 7;
        // A new byte is zeroed first, because dataCodewords keeps bytes from an earlier group's
        // attempt.
        if (bit == 0)
            dataCodewords[byte] = 0;
        if ((value >> i) & 1)
            dataCodewords[byte] |= static_cast<unsigned char>(0x80 >> bit);
        ++dataBitCount;
    }
    return true;
}

// Terminator, zero bits to the byte boundary, then the pad codewords 236 and 17 alternately.
void CQrCodeEncoder::finishDataCodewords()
{
    const int capacityBits = qrtables::dataCodewords(level, version) * 8;
    // Up to four zero bits, fewer when the capacity is nearer; appendBits' results are not checked
    // here, since the chosen version holds the stream.
    appendBits(0, std::min(4, capacityBits - dataBitCount));
    appendBits(0, (8 - dataBitCount % 8) % 8);
    // XOR with 0xEC ^ 0x11 toggles 0xEC (236) and 0x11 (17).
    for (unsigned pad = 0xEC; dataBitCount < capacityBits; pad ^= 0xEC ^ 0x11)
        appendBits(pad, 8);
}

// ---- error correction and interleaving ----

void CQrCodeEncoder::buildCodewords()
{
    const int blocks = blockCount(level, version);
    const int ecc = eccPerBlock(level, version);
    allCodewordCount = totalCodewords(version);
    // Data codewords are spread over the blocks, and the last dataTotal % blocks blocks take one
    // more. Example: 62 data codewords in 4 blocks give shortLength 15 and shortBlocks 2, so
    // blocks 0 and 1 hold 15 and blocks 2 and 3 hold 16.
    const int dataTotal = allCodewordCount - blocks * ecc;
    const int shortLength = dataTotal / blocks;
    const int shortBlocks = blocks - dataTotal % blocks;

    const unsigned char *block = dataCodewords;
    for (int b = 0; b < blocks; ++b) {
        const int length = shortLength + (b >= shortBlocks ? 1 : 0);
        // Codeword i of block b goes to i * blocks + b. In the example, the extra codewords of
        // blocks 2 and 3 land at 60 and 61.
        for (int i = 0; i < shortLength; ++i)
            allCodewords[i * blocks + b] = block[i];
        // Long blocks carry one more data codeword, placed after all the others.
        if (length > shortLength)
            allCodewords[shortLength * blocks + b - shortBlocks] = block[shortLength];
        reedSolomonRemainder(block, length, ecc, rsWork);
        // The ecc codewords reedSolomonRemainder leaves in rsWork are interleaved the same way
        // after all the data codewords.
        for (int i = 0; i < ecc; ++i)
            allCodewords[dataTotal + i * blocks + b] = rsWork[i];
        block += length;
    }
}

// ---- the matrix ----

void CQrCodeEncoder::drawFunctionPatterns()
{
    const int size = symbolSize;
    // Clearing first matters because placement and the mask skip only modules flagged kFunction.
    for (int x = 0; x < size; ++x)
        std::memset(modules[x], 0, size_t(size));

    // Timing lines run the full width along row and column 6; the finders drawn next overwrite
    // their ends.
    for (int i = 0; i < size; ++i) {
        const unsigned char timing = kFunction | (i % 2 == 0 ? kDark : 0);
        modules[6][i] = timing;
        modules[i][6] = timing;
    }
    drawFinder(3, 3);
    drawFinder(size - 4, 3);
    drawFinder(3, size - 4);

    int positions[7];
    const int count = alignmentPositions(version, positions);
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            // The three corners taken by finder patterns carry no alignment pattern.
            if ((i == 0 && j == 0) || (i == 0 && j == count - 1) || (i == count - 1 && j == 0))
                continue;
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx) {
                    // Chebyshev distance 0 or 2 is dark, giving the centre and outer ring of the 5
                    // by 5 pattern.
                    const bool dark = std::max(std::abs(dx), std::abs(dy)) != 1;
                    modules[positions[i] + dx][positions[j] + dy] = kFunction | (dark ? kDark : 0);
                }
            }
        }
    }
    drawFormatInformation();
    drawVersionInformation();
}

// A finder pattern with its light separator, clipped at the symbol's edges.
void CQrCodeEncoder::drawFinder(int centreX, int centreY)
{
    for (int dy = -4; dy <= 4; ++dy) {
        for (int dx = -4; dx <= 4; ++dx) {
            const int x = centreX + dx;
            const int y = centreY + dy;
            if (x < 0 || y < 0 || x >= symbolSize || y >= symbolSize)
                continue;
            const int ring = std::max(std::abs(dx), std::abs(dy));
            // Rings 0 and 1 make the dark 3 by 3 core, ring 2 is light, ring 3 dark, and ring 4 is
            // the light separator. For the corner finders, part of ring 4 falls outside and is
            // clipped.
            modules[x][y] = kFunction | (ring != 2 && ring != 4 ? kDark : 0);
        }
    }
}

void CQrCodeEncoder::drawFormatInformation()
{
    const int bits = formatBits(level, maskNumber);
    const int size = symbolSize;
    auto set = [this](int x, int y, int bit) {
        modules[x][y] = kFunction | static_cast<unsigned char>(bit & 1);
    };
    // Around the top-left finder.
    for (int i = 0; i <= 5; ++i)
        set(8, i, bits >> i);
    set(8, 7, bits >> 6);
    set(8, 8, bits >> 7);
    set(7, 8, bits >> 8);
    // x = 14 - i runs 5 down to 0, skipping the timing column at 6, as the row above skips (8, 6).
    for (int i = 9; i < 15; ++i)
        set(14 - i, 8, bits >> i);
    // Split between the other two finders.
    for (int i = 0; i < 8; ++i)
        set(size - 1 - i, 8, bits >> i);
    // The second copy puts bits 0 to 7 along row 8 from the right edge and bits 8 to 14 up column
    // 8 at the bottom.
    for (int i = 8; i < 15; ++i)
        set(8, size - 15 + i, bits >> i);
    set(8, size - 8, 1);   // the module that is always dark
}

void CQrCodeEncoder::drawVersionInformation()
{
    if (version < 7)
        return;
    // Versions below 7 carry none. The 18 bits fill a block 3 wide and 6 long, and the same block
    // is mirrored across the diagonal.
    const int bits = versionBits(version);
    for (int i = 0; i < 18; ++i) {
        const unsigned char module = kFunction | static_cast<unsigned char>((bits >> i) & 1);
        const int a = symbolSize - 11 + i % 3;
        const int b = i / 3;
        modules[a][b] = module;
        modules[b][a] = module;
    }
}

// Codewords go in two-module columns from the right edge, alternately upwards and downwards,
// skipping the vertical timing pattern and every function module; leftover modules stay light.
void CQrCodeEncoder::placeCodewords()
{
    const int size = symbolSize;
    const int totalBits = allCodewordCount * 8;
    int bit = 0;
    for (int right = size - 1; right >= 1; right -= 2) {
        if (right == 6)
            right = 5;
        // Using right + 1 keeps the directions alternating across the skipped timing column.
        // Example for size 21: pairs at 20, 16, 12, 8 and 3 go upwards, and those at 18, 14, 10, 5
        // and 1 go downwards.
        const bool upward = ((right + 1) & 2) == 0;
        for (int step = 0; step < size; ++step) {
            const int y = upward ? size - 1 - step : step;
            for (int x = right; x >= right - 1; --x) {
                if (modules[x][y] & kFunction)
                    continue;
                if (bit < totalBits) {
                    // Bits go most significant first. The function flag is absent, so the mask may
                    // flip these.
                    modules[x][y] = (allCodewords[bit >> 3] >> (7 - (bit & 7))) & 1;
                    ++bit;
                }
            }
        }
    }
}

void CQrCodeEncoder::applyMask()
{
    for (int x = 0; x < symbolSize; ++x) {
        for (int y = 0; y < symbolSize; ++y) {
            // Function modules keep their colours; only data modules and leftover light modules
            // are flipped.
            if (!(modules[x][y] & kFunction) && maskCovers(maskNumber, x, y))
                modules[x][y] ^= kDark;
        }
    }
}
