#pragma once
// QR Code encoder (ISO/IEC 18004, Model 2, versions 1-40, levels L M Q H) for the cloud ID.
// One object holds every state of one encoding in fixed arrays (about 53 KB) and needs no heap
// memory of its own: create one for an encoding and release it afterwards.

class CQrCodeEncoder {
public:
    enum Mode { ModeNumeric = 0,
                ModeAlphanumeric = 1,
                ModeByte = 2,
                ModeKanji = 3 };

    static constexpr int kMaxModules = 177;          // version 40
    static constexpr int kMaxDataCodewords = 2956;   // version 40-L
    static constexpr int kMaxCodewords = 3706;       // version 40, data plus correction
    static constexpr int kMaxBlockLength = 153;
    static constexpr int kMaxDataBits = kMaxDataCodewords * 8;
    static constexpr int kMaxSegments = kMaxDataCodewords;

    CQrCodeEncoder();

    // Encodes text at level (0 L, 1 M, 2 Q, 3 H). version 0 picks the smallest version that
    // holds the text; a requested version that is too small fails unless allowGrowth is set.
    // textLength <= 0 means text is zero-terminated. On success symbolSize and modules describe
    // the symbol; on failure their contents are undefined. Fails for an empty text, a text no
    // version holds at the level, and out-of-range level, version or mask.
    bool encode(int level, int version, int allowGrowth, int maskNumber, const char *text,
                int textLength);

    // Module (x column, y row) after a successful encode: true for dark.
    bool isDark(int x, int y) const { return modules[x][y] != 0; }

    int level;
    int version;
    int allowGrowth;
    int maskNumber;
    int symbolSize;
    unsigned char modules[kMaxModules][kMaxModules];   // [x][y]; 1 dark, 0 light
    int dataBitCount;
    unsigned char dataCodewords[kMaxDataCodewords];
    int segmentCount;
    unsigned char segmentModes[kMaxSegments];
    int segmentLengths[kMaxSegments];   // in source bytes; a Kanji character counts 2
    int allCodewordCount;
    unsigned char allCodewords[kMaxCodewords];   // interleaved data and correction codewords
    unsigned char rsWork[kMaxBlockLength];

private:
    // Segments and bit stream for one group of versions (0: 1-9, 1: 10-26, 2: 27-40).
    bool buildDataStream(const unsigned char *text, int length, int group);
    bool classify(const unsigned char *text, int length);
    void joinNumericAndAlphanumeric(int group);
    void joinShortSegmentsIntoBytes(int group);
    bool writeSegments(const unsigned char *text, int group);
    int segmentCost(int mode, int length, int group) const;
    int segmentCost(int index, int group) const;
    void absorb(int into, int from);
    bool appendBits(unsigned value, int count);

    void finishDataCodewords();
    void buildCodewords();
    void drawFunctionPatterns();
    void drawFinder(int centreX, int centreY);
    void drawFormatInformation();
    void drawVersionInformation();
    void placeCodewords();
    void applyMask();
};
