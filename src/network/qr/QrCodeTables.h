#pragma once
// Fixed tables of the QR Code symbology (ISO/IEC 18004, Model 2): codeword counts, block
// structure and alignment pattern positions per version, and arithmetic in GF(256).

namespace qrtables {

constexpr int kMinVersion = 1;
constexpr int kMaxVersion = 40;

// Error-correction levels in the order the encoder numbers them.
enum Level { LevelL = 0,
             LevelM = 1,
             LevelQ = 2,
             LevelH = 3 };

// Modules per side of a version.
constexpr int symbolSize(int version) { return version * 4 + 17; }

// Data plus error-correction codewords of a version.
int totalCodewords(int version);
// Error-correction blocks and codewords per block of a version at a level.
int blockCount(int level, int version);
int eccPerBlock(int level, int version);
// Data codewords of a version at a level.
int dataCodewords(int level, int version);

// Centre coordinates of the alignment patterns of a version (both axes use the same list);
// writes them into positions (at most 7) and returns how many there are.
int alignmentPositions(int version, int positions[7]);

// Remainder of the data codewords divided by the generator polynomial of degree eccCount:
// the eccCount error-correction codewords. remainder must hold eccCount bytes.
void reedSolomonRemainder(const unsigned char *data, int dataCount, int eccCount,
                          unsigned char *remainder);

}   // namespace qrtables
