/*
 * Turns a directory of entries into the bytes of a version 3 compound file with 512-byte sectors,
 * and builds the entries that go into it. writeCompoundFile pads the directory to whole sectors,
 * gathers small streams into a mini stream described by a mini FAT, and lays every other chain out
 * in consecutive sectors. It then sizes the FAT and DIFAT so they also describe themselves, and
 * fills one zeroed buffer with header, data, directory, FAT and DIFAT. Each entry's start sector
 * and size come from this layout; the rest of its raw bytes pass through. buildCompoundFile wraps
 * one stream under a root entry and hands it to the writer.
 */
#include "maintenance/xls/CompoundFile.h"

#include "maintenance/xls/CompoundFileFormat.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

using namespace cfb;

namespace {

// Write little-endian values at a byte offset inside an array the caller has already sized;
// nothing is appended.
void put16(QByteArray &b, int at, quint16 v) { qToLittleEndian(v, b.data() + at); }
void put32(QByteArray &b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); }

// Rounds up: 4097 bytes in 512-byte sectors gives 9, and 0 bytes gives 0.
int sectorsFor(qint64 bytes, int size) { return int((bytes + size - 1) / size); }

}   // namespace

// A blank entry: all zero bytes (type Unused, empty name) with its three tree links set to
// no-stream.
CompoundEntry CompoundEntry::unused()
{
    CompoundEntry e;
    e.raw = QByteArray(kEntrySize, '\0');
    put32(e.raw, kEntryLeft, kNoStream);
    put32(e.raw, kEntryRight, kNoStream);
    put32(e.raw, kEntryChild, kNoStream);
    return e;
}

CompoundEntry::Type CompoundEntry::type() const
{
    // Raw bytes that are not exactly 128 long count as an unused entry, as does a type byte of 0.
    return raw.size() == kEntrySize ? Type(quint8(raw[kEntryType])) : Unused;
}

QString CompoundEntry::name() const
{
    if (raw.size() != kEntrySize)
        return QString();
    // The stored length is in bytes, closing NUL included, and is capped at the 64-byte name
    // field. Characters are read as UTF-16LE units until a zero unit.
    const int bytes = std::min<int>(qFromLittleEndian<quint16>(raw.constData() + kEntryNameLength), 64);
    QString n;
    for (int i = 0; i + 1 < bytes; i += 2) {
        const quint16 c = qFromLittleEndian<quint16>(raw.constData() + i);
        if (c == 0)
            break;
        n.append(QChar(c));
    }
    return n;
}

CompoundEntry CompoundEntry::make(const QString &name, Type type, quint32 child)
{
    CompoundEntry e = unused();
    // The name field holds 32 UTF-16 units, so 31 characters plus the NUL fit. "Root Entry" gives
    // a stored length of (10 + 1) * 2 = 22.
    const QString n = name.left(31);
    for (int i = 0; i < n.size(); ++i)
        put16(e.raw, i * 2, n.at(i).unicode());
    put16(e.raw, kEntryNameLength, quint16((n.size() + 1) * 2));   // in bytes with the closing NUL
    e.raw[kEntryType] = char(type);
    e.raw[kEntryColour] = 1;   // black: a tree of one node is a valid red-black tree
    put32(e.raw, kEntryChild, child);
    return e;
}

QByteArray writeCompoundFile(const CompoundDocument &document)
{
    std::vector<CompoundEntry> entries = document.entries;
    const int perDirectorySector = kSectorSize / kEntrySize;
    // Four 128-byte entries fill a 512-byte sector, so the directory is padded with unused entries
    // to whole sectors. An empty document still gets one sector of four entries.
    while (entries.empty() || entries.size() % perDirectorySector != 0)
        entries.push_back(CompoundEntry::unused());
    const int directorySectors = int(entries.size()) / perDirectorySector;

    // Streams under the cut-off live in the mini stream, the others in sectors of their own.
    QByteArray miniStream;
    std::vector<quint32> miniFat;
    std::vector<quint32> start(entries.size(), kEndOfChain);
    std::vector<const QByteArray *> big;   // in entry order
    std::vector<size_t> bigEntry;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Only streams with bytes take space; storages, the root, unused entries and empty streams
        // keep start kEndOfChain.
        if (entries[i].type() != CompoundEntry::Stream || entries[i].data.isEmpty())
            continue;
        const QByteArray &data = entries[i].data;
        if (data.size() >= kMiniStreamCutoff) {
            big.push_back(&data);
            bigEntry.push_back(i);
            continue;
        }
        // A small stream takes whole 64-byte mini sectors chained one after the next in the mini
        // FAT. A 100-byte stream takes 2 mini sectors, and 28 zero bytes fill out the second.
        const int count = sectorsFor(data.size(), kMiniSectorSize);
        start[i] = quint32(miniFat.size());
        for (int s = 0; s < count; ++s)
            miniFat.push_back(s + 1 < count ? quint32(miniFat.size() + 1) : kEndOfChain);
        miniStream.append(data);
        miniStream.append(QByteArray(count * kMiniSectorSize - int(data.size()), '\0'));
    }

    // Sector order: big streams, the mini stream, the mini FAT, directory, FAT, DIFAT.
    quint32 next = 0;
    std::vector<std::pair<quint32, int>> runs;   // first sector and sector count of each chain
    // Hands out consecutive sectors from next and records the run, so the FAT chains can be
    // written afterwards. A zero-byte request records an empty run and returns kEndOfChain, the
    // value the header expects for an absent mini stream or mini FAT.
    auto allocate = [&](qint64 bytes) {
        const int count = sectorsFor(bytes, kSectorSize);
        runs.emplace_back(next, count);
        const quint32 first = count ? next : kEndOfChain;
        next += quint32(count);
        return first;
    };
    for (size_t b = 0; b < big.size(); ++b)
        start[bigEntry[b]] = allocate(big[b]->size());
    const quint32 miniStreamStart = allocate(miniStream.size());
    const quint32 miniFatStart = allocate(qint64(miniFat.size()) * 4);
    // The mini FAT was the run just allocated, so its length is the header's mini FAT sector
    // count.
    const int miniFatSectors = runs.back().second;
    const quint32 directoryStart = allocate(qint64(directorySectors) * kSectorSize);
    const int chainedSectors = int(next);

    // The FAT has to describe itself and the DIFAT sectors too, so grow both until they fit.
    int fatSectors = 0;
    int difatSectors = 0;
    // Repeats until nothing changes, because adding FAT sectors can push the sector total past a
    // multiple of 128. With 128 chained sectors the first pass gives 1 FAT sector; the second sees
    // 129 sectors and gives 2; the third sees 130 and keeps 2. DIFAT sectors are needed only
    // beyond the header's 109 FAT slots, at 127 numbers each.
    for (;;) {
        const int total = chainedSectors + fatSectors + difatSectors;
        const int neededFat = (total + kIdsPerSector - 1) / kIdsPerSector;
        const int extraSlots = std::max(0, neededFat - kHeaderDifatSlots);
        const int neededDifat = (extraSlots + kIdsPerSector - 2) / (kIdsPerSector - 1);
        if (neededFat == fatSectors && neededDifat == difatSectors)
            break;
        fatSectors = neededFat;
        difatSectors = neededDifat;
    }
    const quint32 fatStart = quint32(chainedSectors);
    const quint32 difatStart = fatStart + quint32(fatSectors);
    const int totalSectors = chainedSectors + fatSectors + difatSectors;

    // Slots outside every run stay free, including the unused tail of the last FAT sector.
    std::vector<quint32> fat(size_t(fatSectors) * kIdsPerSector, kFreeSector);
    for (const auto &[first, count] : runs)
        for (int i = 0; i < count; ++i)
            fat[first + quint32(i)] = i + 1 < count ? first + quint32(i) + 1 : kEndOfChain;
    for (int i = 0; i < fatSectors; ++i)
        fat[fatStart + quint32(i)] = kFatSector;
    for (int i = 0; i < difatSectors; ++i)
        fat[difatStart + quint32(i)] = kDifatSector;

    // Sector n starts at byte 512 * (n + 1), because the first 512 bytes are the header.
    QByteArray file(kSectorSize * (1 + qint64(totalSectors)), '\0');
    auto sectorOffset = [](quint32 sector) { return kSectorSize * (1 + qint64(sector)); };

    // Header.
    memcpy(file.data(), kSignature, sizeof kSignature);
    put16(file, 24, 0x003E);   // minor version
    put16(file, 26, 0x0003);   // major version 3
    put16(file, 28, 0xFFFE);   // little-endian
    put16(file, 30, 9);        // sector size 2^9
    put16(file, 32, 6);        // mini sector size 2^6
    put32(file, kHeaderFatSectors, quint32(fatSectors));
    put32(file, kHeaderDirectoryStart, directoryStart);
    put32(file, 56, kMiniStreamCutoff);
    put32(file, kHeaderMiniFatStart, miniFatStart);
    put32(file, kHeaderMiniFatSectors, quint32(miniFatSectors));
    put32(file, kHeaderDifatStart, difatSectors ? difatStart : kEndOfChain);
    put32(file, kHeaderDifatSectors, quint32(difatSectors));
    // The header lists the first 109 FAT sectors; any later ones go into the DIFAT sectors.
    for (int i = 0; i < kHeaderDifatSlots; ++i)
        put32(file, kHeaderDifat + i * 4, i < fatSectors ? fatStart + quint32(i) : kFreeSector);

    for (size_t b = 0; b < big.size(); ++b)
        memcpy(file.data() + sectorOffset(start[bigEntry[b]]), big[b]->constData(), size_t(big[b]->size()));
    if (!miniStream.isEmpty())
        memcpy(file.data() + sectorOffset(miniStreamStart), miniStream.constData(), size_t(miniStream.size()));
    for (size_t i = 0; i < miniFat.size(); ++i)
        put32(file, int(sectorOffset(miniFatStart)) + int(i) * 4, miniFat[i]);

    const qint64 directory = sectorOffset(directoryStart);
    for (size_t i = 0; i < entries.size(); ++i) {
        QByteArray raw = entries[i].raw;
        // An entry with raw bytes of the wrong length is written as a blank one, so every
        // directory slot is 128 bytes.
        if (raw.size() != kEntrySize)
            raw = CompoundEntry::unused().raw;
        const CompoundEntry::Type type = entries[i].type();
        quint32 first = 0;
        quint32 size = 0;
        // The root's start and size describe the mini stream; storages get start 0 and size 0.
        if (type == CompoundEntry::Root) {
            first = miniStream.isEmpty() ? kEndOfChain : miniStreamStart;
            size = quint32(miniStream.size());
        } else if (type == CompoundEntry::Stream) {
            first = start[i];
            size = quint32(entries[i].data.size());
        }
        // Unused entries are copied exactly as stored, with no start or size written.
        if (type != CompoundEntry::Unused) {
            put32(raw, kEntryStart, first);
            put32(raw, kEntrySizeLow, size);
            put32(raw, kEntrySizeHigh, 0);
        }
        memcpy(file.data() + directory + qint64(i) * kEntrySize, raw.constData(), kEntrySize);
    }

    for (size_t i = 0; i < fat.size(); ++i)
        put32(file, int(sectorOffset(fatStart) + qint64(i) * 4), fat[i]);

    // DIFAT sectors: 127 FAT sector numbers each, then the number of the next DIFAT sector.
    for (int d = 0; d < difatSectors; ++d) {
        const int at = int(sectorOffset(difatStart + quint32(d)));
        for (int i = 0; i < kIdsPerSector - 1; ++i) {
            // DIFAT sector d continues after the header's 109 slots. It lists FAT sectors from 109
            // + 127 * d onward, with free markers after the last one.
            const int fatIndex = kHeaderDifatSlots + d * (kIdsPerSector - 1) + i;
            put32(file, at + i * 4, fatIndex < fatSectors ? fatStart + quint32(fatIndex) : kFreeSector);
        }
        put32(file, at + (kIdsPerSector - 1) * 4,
              d + 1 < difatSectors ? difatStart + quint32(d + 1) : kEndOfChain);
    }
    return file;
}

QByteArray buildCompoundFile(const QString &streamName, const QByteArray &stream)
{
    CompoundDocument document;
    document.entries.push_back(CompoundEntry::make(QStringLiteral("Root Entry"), CompoundEntry::Root, 1));
    CompoundEntry entry = CompoundEntry::make(streamName, CompoundEntry::Stream, kNoStream);
    entry.data = stream;
    // Entry 0 is the root and entry 1, the stream, is its only child. The padding reaches the
    // cut-off, so the writer places the stream in regular sectors and the root's mini stream stays
    // empty.
    if (entry.data.size() < kMiniStreamCutoff)
        entry.data.append(QByteArray(kMiniStreamCutoff - entry.data.size(), '\0'));
    document.entries.push_back(entry);
    return writeCompoundFile(document);
}
