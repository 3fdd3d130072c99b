#pragma once
// Constants of the compound document format shared by its reader and writer.
#include <QtGlobal>

namespace cfb {

constexpr int kSectorSize = 512;   // what the writer uses; version 4 files read with 4096
constexpr int kIdsPerSector = kSectorSize / 4;
constexpr int kHeaderDifatSlots = 109;
constexpr int kMiniSectorSize = 64;
constexpr int kMiniStreamCutoff = 4096;
constexpr int kEntrySize = 128;

constexpr quint32 kMaxRegularSector = 0xFFFFFFFA;
constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;

constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Header fields (byte offsets).
constexpr int kHeaderMajorVersion = 26;
constexpr int kHeaderByteOrder = 28;
constexpr int kHeaderSectorShift = 30;
constexpr int kHeaderMiniSectorShift = 32;
constexpr int kHeaderFatSectors = 44;
constexpr int kHeaderDirectoryStart = 48;
constexpr int kHeaderMiniCutoff = 56;
constexpr int kHeaderMiniFatStart = 60;
constexpr int kHeaderMiniFatSectors = 64;
constexpr int kHeaderDifatStart = 68;
constexpr int kHeaderDifatSectors = 72;
constexpr int kHeaderDifat = 76;

// Directory entry fields (byte offsets).
constexpr int kEntryNameLength = 64;
constexpr int kEntryType = 66;
constexpr int kEntryColour = 67;
constexpr int kEntryLeft = 68;
constexpr int kEntryRight = 72;
constexpr int kEntryChild = 76;
constexpr int kEntryStart = 116;
constexpr int kEntrySizeLow = 120;
constexpr int kEntrySizeHigh = 124;

}   // namespace cfb
