// Reading a compound document file. Everything the file says about itself is checked before it
// is used: a damaged or hostile file ends in an error, never in a read outside the file or an
// endless walk.
#include "maintenance/xls/CompoundFile.h"

#include "maintenance/xls/CompoundFileFormat.h"

#include <QtEndian>
#include <cstring>
#include <vector>

using namespace cfb;

namespace {

// These read without bounds checks, so each caller must pass an offset inside the array. The
// header is read only after the 512-byte size check, sectors are padded to full size, and entries
// are always 128 bytes.
quint32 get32(const QByteArray &b, qint64 at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 get16(const QByteArray &b, qint64 at) { return qFromLittleEndian<quint16>(b.constData() + at); }

// Holds the state built up while reading one file: sector geometry, the FAT, the mini FAT, the
// mini stream and the directory entries with their reachability.
class Reader {
public:
    Reader(const QByteArray &file, QString *error) : file(file), error(error) {}

    bool read(CompoundDocument *document)
    {
        // The && order is required, because each step relies on fields the earlier ones set. The
        // first failure stops the read and leaves its reason in error.
        return header() && loadFat() && loadDirectory() && loadMiniStream() && loadTree()
            && loadStreams(document);
    }

private:
    const QByteArray &file;
    QString *error;
    // Stays 512 until header() reads the sector shift; version 4 files switch it to 4096.
    int sectorSize = kSectorSize;
    // The count of whole or partial sectors after the header. Every sector number taken from the
    // file must be below it.
    quint32 sectorCount = 0;
    std::vector<quint32> fat;
    std::vector<quint32> miniFat;
    QByteArray miniStream;
    std::vector<QByteArray> rawEntries;
    // Per entry, whether the tree from the root reaches it. loadTree sets it and loadStreams uses
    // it.
    std::vector<bool> reached;

    bool fail(const QString &why)
    {
        if (error)
            *error = why;
        return false;
    }

    qint64 sectorOffset(quint32 sector) const { return qint64(sectorSize) * (1 + qint64(sector)); }

    bool header()
    {
        // The file must hold at least 512 bytes before any header field is read; every header
        // offset used lies inside them.
        if (file.size() < 512 || memcmp(file.constData(), kSignature, sizeof kSignature) != 0)
            return fail(QStringLiteral("not a compound document file"));
        if (file.size() > kMaxCompoundFileSize)
            return fail(QStringLiteral("larger than %1 MiB").arg(kMaxCompoundFileSize >> 20));
        const quint16 major = get16(file, kHeaderMajorVersion);
        const quint16 shift = get16(file, kHeaderSectorShift);
        // Only the format's two sector sizes are accepted: 512 bytes with version 3, 4096 with
        // version 4.
        if (get16(file, kHeaderByteOrder) != 0xFFFE || !((major == 3 && shift == 9) || (major == 4 && shift == 12)))
            return fail(QStringLiteral("unknown compound document version %1").arg(major));
        if (get16(file, kHeaderMiniSectorShift) != 6 || get32(file, kHeaderMiniCutoff) != quint32(kMiniStreamCutoff))
            return fail(QStringLiteral("unknown mini sector layout"));
        sectorSize = 1 << shift;
        // A 4096-byte version 4 header needs at least that many bytes. As an example of the count
        // below, a 1636-byte version 3 file has (1636 - 512 + 511) / 512 = 3 sectors, the last
        // holding 100 real bytes.
        if (file.size() < sectorSize)
            return fail(QStringLiteral("truncated header"));
        // A last sector cut short reads as if padded with zeros.
        sectorCount = quint32((file.size() - sectorSize + sectorSize - 1) / sectorSize);
        return true;
    }

    // The bytes of a sector, zero-padded past the end of the file.
    QByteArray sector(quint32 id) const
    {
        // mid returns fewer bytes, or none, past the end of the file. The padding keeps every
        // sector exactly sectorSize long, so fixed offsets inside it stay in range.
        QByteArray s = file.mid(sectorOffset(id), sectorSize);
        if (s.size() < sectorSize)
            s.append(QByteArray(sectorSize - s.size(), '\0'));
        return s;
    }

    bool loadFat()
    {
        const quint32 fatSectors = get32(file, kHeaderFatSectors);
        if (fatSectors == 0 || fatSectors > sectorCount)
            return fail(QStringLiteral("FAT sector count %1 out of range").arg(fatSectors));
        std::vector<quint32> fatIds;
        // The header holds up to 109 FAT sector numbers; any further ones come from the DIFAT
        // chain.
        for (int i = 0; i < kHeaderDifatSlots && fatIds.size() < fatSectors; ++i)
            fatIds.push_back(get32(file, kHeaderDifat + i * 4));
        quint32 difat = get32(file, kHeaderDifatStart);
        const quint32 difatSectors = get32(file, kHeaderDifatSectors);
        if (difatSectors > sectorCount)
            return fail(QStringLiteral("DIFAT sector count %1 out of range").arg(difatSectors));
        std::vector<bool> seen(sectorCount, false);
        const int idsPerSector = sectorSize / 4;
        // Each DIFAT sector holds idsPerSector - 1 FAT sector numbers and, in its last slot, the
        // number of the next DIFAT sector. seen stops a loop. The walk ends once enough numbers
        // are collected, so the final pointer is never checked.
        for (quint32 d = 0; d < difatSectors && fatIds.size() < fatSectors; ++d) {
            if (difat >= sectorCount || seen[difat])
                return fail(QStringLiteral("DIFAT chain broken or looping at sector %1").arg(difat));
            seen[difat] = true;
            const QByteArray s = sector(difat);
            for (int i = 0; i < idsPerSector - 1 && fatIds.size() < fatSectors; ++i)
                fatIds.push_back(get32(s, i * 4));
            difat = get32(s, (idsPerSector - 1) * 4);
        }
        if (fatIds.size() < fatSectors)
            return fail(QStringLiteral("the FAT lists fewer sectors than its header says"));
        // Each FAT sector adds idsPerSector entries, so fat is indexed directly by sector number.
        fat.reserve(size_t(fatSectors) * size_t(idsPerSector));
        for (quint32 id : fatIds) {
            if (id >= sectorCount)
                return fail(QStringLiteral("FAT sector %1 outside the file").arg(id));
            const QByteArray s = sector(id);
            for (int i = 0; i < idsPerSector; ++i)
                fat.push_back(get32(s, i * 4));
        }
        return true;
    }

    // The sectors of the chain from first, following table; false on a sector outside limit,
    // a loop, or a chain shorter than minimum sectors.
    bool chain(const std::vector<quint32> &table, quint32 limit, quint32 first, quint32 minimum,
               std::vector<quint32> *out, const char *what)
    {
        out->clear();
        std::vector<bool> seen(limit, false);
        // The walk ends only on kEndOfChain. Any other value, including the free and FAT markers,
        // must be below both limit and the table's size and not seen before, so a chain visits at
        // most limit sectors.
        for (quint32 id = first; id != kEndOfChain;) {
            if (id >= limit || id >= table.size() || seen[id])
                return fail(QStringLiteral("%1 chain broken or looping at sector %2").arg(QLatin1String(what)).arg(id));
            seen[id] = true;
            out->push_back(id);
            id = table[id];
        }
        // minimum is the sector count the stored size requires: a 1000-byte stream in 512-byte
        // sectors needs 2. A longer chain is accepted.
        if (out->size() < minimum)
            return fail(QStringLiteral("%1 chain shorter than its size").arg(QLatin1String(what)));
        return true;
    }

    QByteArray sectorsData(const std::vector<quint32> &ids, qint64 size) const
    {
        QByteArray data;
        data.reserve(int(std::min<qint64>(size, qint64(ids.size()) * sectorSize)));
        for (quint32 id : ids) {
            // Stops once enough bytes are gathered; left cuts off the surplus of the last sector.
            if (data.size() >= size)
                break;
            data.append(sector(id));
        }
        return data.left(int(size));
    }

    bool loadDirectory()
    {
        std::vector<quint32> ids;
        // The directory has no stored size, so its whole chain is read, and it must have at least
        // one sector.
        if (!chain(fat, sectorCount, get32(file, kHeaderDirectoryStart), 1, &ids, "directory"))
            return false;
        const QByteArray directory = sectorsData(ids, qint64(ids.size()) * sectorSize);
        for (int at = 0; at + kEntrySize <= directory.size(); at += kEntrySize)
            rawEntries.push_back(directory.mid(at, kEntrySize));
        // Entry 0 has to be the root: its start and size locate the mini stream, and the tree walk
        // starts from it.
        if (rawEntries.empty() || quint8(rawEntries[0][kEntryType]) != CompoundEntry::Root)
            return fail(QStringLiteral("no root entry"));
        return true;
    }

    qint64 entrySize(const QByteArray &raw) const
    {
        // Version 3 files keep only the low 32 bits; writers may leave the rest uninitialised.
        const qint64 low = get32(raw, kEntrySizeLow);
        // With 512-byte sectors the high word is ignored; with 4096-byte sectors the two halves
        // form a 64-bit size.
        return sectorSize == 512 ? low : low + (qint64(get32(raw, kEntrySizeHigh)) << 32);
    }

    bool loadMiniStream()
    {
        const QByteArray &root = rawEntries[0];
        const qint64 size = entrySize(root);
        // Checking against the file size first keeps the sector count passed as minimum within 32
        // bits.
        if (size > file.size())
            return fail(QStringLiteral("mini stream larger than the file"));
        std::vector<quint32> ids;
        if (size > 0) {
            if (!chain(fat, sectorCount, get32(root, kEntryStart), quint32((size + sectorSize - 1) / sectorSize), &ids, "mini stream"))
                return false;
            miniStream = sectorsData(ids, size);
        }
        const quint32 miniFatStart = get32(file, kHeaderMiniFatStart);
        // kEndOfChain means the file has no mini FAT; otherwise its chain may be empty, since the
        // minimum is 0.
        if (miniFatStart != kEndOfChain) {
            if (!chain(fat, sectorCount, miniFatStart, 0, &ids, "mini FAT"))
                return false;
            const QByteArray table = sectorsData(ids, qint64(ids.size()) * sectorSize);
            for (int at = 0; at + 4 <= table.size(); at += 4)
                miniFat.push_back(get32(table, at));
        }
        return true;
    }

    // Marks the entries the tree reaches from the root; a link out of range or to an entry
    // already reached is damage.
    bool loadTree()
    {
        // Depth-first walk with an explicit stack. Reaching an entry a second time ends the read,
        // so each entry is pushed at most once. Two links to one entry therefore count as damage,
        // just as a loop does.
        reached.assign(rawEntries.size(), false);
        std::vector<quint32> pending{0};
        reached[0] = true;
        while (!pending.empty()) {
            const QByteArray &raw = rawEntries[pending.back()];
            pending.pop_back();
            for (int link : {kEntryLeft, kEntryRight, kEntryChild}) {
                const quint32 id = get32(raw, link);
                if (id == kNoStream)
                    continue;
                if (id >= rawEntries.size() || reached[id])
                    return fail(QStringLiteral("directory tree broken or looping at entry %1").arg(id));
                reached[id] = true;
                pending.push_back(id);
            }
        }
        return true;
    }

    bool loadStreams(CompoundDocument *document)
    {
        document->entries.clear();
        for (size_t i = 0; i < rawEntries.size(); ++i) {
            CompoundEntry e;
            e.raw = rawEntries[i];
            const quint8 type = quint8(e.raw[kEntryType]);
            // Unreached entries and unknown type bytes become blank entries but keep their slot,
            // so entry numbers used as links still point at the same places.
            if (!reached[i] || (type != CompoundEntry::Storage && type != CompoundEntry::Stream && type != CompoundEntry::Root)) {
                e = CompoundEntry::unused();
            } else if (type == CompoundEntry::Stream && !readStream(e.raw, &e.data)) {
                return false;
            }
            document->entries.push_back(e);
        }
        return true;
    }

    bool readStream(const QByteArray &raw, QByteArray *data)
    {
        const qint64 size = entrySize(raw);
        if (size > file.size())
            return fail(QStringLiteral("stream larger than the file"));
        if (size == 0)
            return true;
        std::vector<quint32> ids;
        // Streams of 4096 bytes or more are read from regular sectors through the FAT. Smaller
        // ones are read from 64-byte mini sectors of the mini stream through the mini FAT.
        if (size >= kMiniStreamCutoff) {
            if (!chain(fat, sectorCount, get32(raw, kEntryStart), quint32((size + sectorSize - 1) / sectorSize), &ids, "stream"))
                return false;
            *data = sectorsData(ids, size);
            return true;
        }
        // The limit is the number of whole mini sectors in the mini stream, so every listed mini
        // sector lies fully inside it. A 100-byte stream needs a chain of at least 2.
        const quint32 miniSectors = quint32(miniStream.size() / kMiniSectorSize);
        if (!chain(miniFat, miniSectors, get32(raw, kEntryStart), quint32((size + kMiniSectorSize - 1) / kMiniSectorSize), &ids, "mini"))
            return false;
        for (quint32 id : ids) {
            if (data->size() >= size)
                break;
            data->append(miniStream.mid(qint64(id) * kMiniSectorSize, kMiniSectorSize));
        }
        // Drops the padding of the last mini sector.
        data->truncate(int(size));
        return true;
    }
};

}   // namespace

bool readCompoundFile(const QByteArray &file, CompoundDocument *document, QString *error)
{
    // A fresh Reader per call, so no state carries over from one file to the next.
    return Reader(file, error).read(document);
}

int CompoundDocument::findInRoot(const QString &name) const
{
    if (entries.empty())
        return -1;
    // Walk the root's child tree; the reader has checked that it has no loops, but a document
    // built by hand may not have been read, so the walk is bounded too.
    std::vector<quint32> pending{qFromLittleEndian<quint32>(entries[0].raw.constData() + kEntryChild)};
    size_t steps = 0;
    // At most entries.size() + 1 ids are taken off the stack, so a looping hand-built tree ends
    // with -1.
    while (!pending.empty() && steps++ <= entries.size()) {
        const quint32 id = pending.back();
        pending.pop_back();
        // Links of kNoStream, and any other value out of range, are skipped.
        if (id >= entries.size())
            continue;
        const CompoundEntry &e = entries[id];
        // Unused entries never match, but their links are still followed.
        if (e.type() != CompoundEntry::Unused && e.name().compare(name, Qt::CaseInsensitive) == 0)
            return int(id);
        // Only left and right links are followed, never child, so the search covers just the
        // root's direct children.
        pending.push_back(qFromLittleEndian<quint32>(e.raw.constData() + kEntryLeft));
        pending.push_back(qFromLittleEndian<quint32>(e.raw.constData() + kEntryRight));
    }
    return -1;
}
