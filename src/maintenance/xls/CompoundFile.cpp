#include "maintenance/xls/CompoundFile.h"

#include <QtEndian>
#include <vector>

namespace {

constexpr int kSectorSize = 512;
constexpr int kHeaderDifatSlots = 109;
constexpr int kIdsPerSector = kSectorSize / 4;
constexpr int kMiniStreamCutoff = 4096;
constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;

void put16(QByteArray &b, int at, quint16 v) { qToLittleEndian(v, b.data() + at); }
void put32(QByteArray &b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); }

int sectorsFor(qint64 bytes) { return int((bytes + kSectorSize - 1) / kSectorSize); }

// One 128-byte directory entry.
QByteArray directoryEntry(const QString &name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    QByteArray e(128, '\0');
    const QString n = name.left(31);
    for (int i = 0; i < n.size(); ++i)
        put16(e, i * 2, n.at(i).unicode());
    put16(e, 64, quint16((n.size() + 1) * 2)); // length in bytes with the terminating NUL
    e[66] = char(type);
    e[67] = 1; // black: a tree of one node is a valid red-black tree
    put32(e, 68, kNoStream); // left sibling
    put32(e, 72, kNoStream); // right sibling
    put32(e, 76, child);
    put32(e, 116, start);
    put32(e, 120, size);
    return e;
}

} // namespace

QByteArray buildCompoundFile(const QString &streamName, const QByteArray &stream)
{
    QByteArray data = stream;
    if (data.size() < kMiniStreamCutoff)
        data.append(QByteArray(kMiniStreamCutoff - data.size(), '\0'));

    const int streamSectors = sectorsFor(data.size());
    const int directorySectors = 1;

    // The FAT has to describe itself and the DIFAT sectors too, so grow both until they fit.
    int fatSectors = 0;
    int difatSectors = 0;
    for (;;) {
        const int total = streamSectors + directorySectors + fatSectors + difatSectors;
        const int neededFat = (total + kIdsPerSector - 1) / kIdsPerSector;
        const int extraSlots = std::max(0, neededFat - kHeaderDifatSlots);
        const int neededDifat = (extraSlots + kIdsPerSector - 2) / (kIdsPerSector - 1);
        if (neededFat == fatSectors && neededDifat == difatSectors)
            break;
        fatSectors = neededFat;
        difatSectors = neededDifat;
    }

    // Sector order: stream, directory, FAT, DIFAT.
    const quint32 directoryStart = quint32(streamSectors);
    const quint32 fatStart = directoryStart + directorySectors;
    const quint32 difatStart = fatStart + quint32(fatSectors);
    const int totalSectors = streamSectors + directorySectors + fatSectors + difatSectors;

    std::vector<quint32> fat(size_t(fatSectors) * kIdsPerSector, kFreeSector);
    for (int i = 0; i < streamSectors; ++i)
        fat[size_t(i)] = (i + 1 < streamSectors) ? quint32(i + 1) : kEndOfChain;
    fat[directoryStart] = kEndOfChain;
    for (int i = 0; i < fatSectors; ++i)
        fat[fatStart + quint32(i)] = kFatSector;
    for (int i = 0; i < difatSectors; ++i)
        fat[difatStart + quint32(i)] = kDifatSector;

    QByteArray file(kSectorSize * (1 + totalSectors), '\0');

    // Header.
    static const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    memcpy(file.data(), signature, sizeof signature);
    put16(file, 24, 0x003E); // minor version
    put16(file, 26, 0x0003); // major version 3
    put16(file, 28, 0xFFFE); // little-endian
    put16(file, 30, 9);      // sector size 2^9
    put16(file, 32, 6);      // mini sector size 2^6
    put32(file, 44, quint32(fatSectors));
    put32(file, 48, directoryStart);
    put32(file, 56, kMiniStreamCutoff);
    put32(file, 60, kEndOfChain); // no mini FAT
    put32(file, 68, difatSectors ? difatStart : kEndOfChain);
    put32(file, 72, quint32(difatSectors));
    for (int i = 0; i < kHeaderDifatSlots; ++i)
        put32(file, 76 + i * 4, i < fatSectors ? fatStart + quint32(i) : kFreeSector);

    auto sectorOffset = [](quint32 sector) { return kSectorSize * (1 + int(sector)); };

    memcpy(file.data() + sectorOffset(0), data.constData(), size_t(data.size()));

    const int dir = sectorOffset(directoryStart);
    const QByteArray root = directoryEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    const QByteArray entry = directoryEntry(streamName, 2, kNoStream, 0, quint32(data.size()));
    memcpy(file.data() + dir, root.constData(), 128);
    memcpy(file.data() + dir + 128, entry.constData(), 128);
    for (int i = 2; i < kSectorSize / 128; ++i) { // unused entries: no siblings, no child
        put32(file, dir + i * 128 + 68, kNoStream);
        put32(file, dir + i * 128 + 72, kNoStream);
        put32(file, dir + i * 128 + 76, kNoStream);
    }

    for (size_t i = 0; i < fat.size(); ++i)
        put32(file, sectorOffset(fatStart) + int(i) * 4, fat[i]);

    // DIFAT sectors: 127 FAT sector numbers each, then the number of the next DIFAT sector.
    for (int d = 0; d < difatSectors; ++d) {
        const int at = sectorOffset(difatStart + quint32(d));
        for (int i = 0; i < kIdsPerSector - 1; ++i) {
            const int fatIndex = kHeaderDifatSlots + d * (kIdsPerSector - 1) + i;
            put32(file, at + i * 4, fatIndex < fatSectors ? fatStart + quint32(fatIndex) : kFreeSector);
        }
        put32(file, at + (kIdsPerSector - 1) * 4,
              d + 1 < difatSectors ? difatStart + quint32(d + 1) : kEndOfChain);
    }
    return file;
}
