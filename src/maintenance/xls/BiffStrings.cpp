/*
 * Writes and reads a BIFF8 shared string table as a chain of record data buffers, each at most
 * kMaxRecordData bytes. SstChain::append never splits a string's 3-byte header: only the
 * characters are split across records, and each continuation starts with the option flags again.
 * parseSst reads such a chain back through ChainCursor, which follows the same rule. The EXTSST
 * helpers size and build the bucket table.
 */
#include "maintenance/xls/BiffStrings.h"

#include "maintenance/xls/BiffRecordStream.h"

#include <QtEndian>
#include <algorithm>

namespace biff {

namespace {
void put16(QByteArray &out, quint16 v)
{
    char x[2];
    qToLittleEndian(v, x);
    out.append(x, 2);
}
void put32(QByteArray &out, quint32 v)
{
    char x[4];
    qToLittleEndian(v, x);
    out.append(x, 4);
}
}   // namespace

bool fitsInOneByte(const QString &text)
{
    // True for the empty string. Such text can be stored one byte per character (the low byte),
    // which is what appendCharacters writes when compressed.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

void appendCharacters(QByteArray &out, const QString &text, int from, int count, bool compressed)
{
    for (int i = from; i < from + count; ++i) {
        if (compressed)
            out.append(char(text.at(i).unicode()));
        else
            put16(out, text.at(i).unicode());
    }
}

QString withoutLoneSurrogates(QString text)
{
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A valid pair is stepped over as a whole; any surrogate without its partner becomes
        // U+FFFD.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

SstPlace SstChain::append(const QString &s)
{
    const bool compressed = fitsInOneByte(s);
    const int charSize = compressed ? 1 : 2;
    const int bytes = int(s.size()) * charSize;
    {
        // The chain must already hold at least one buffer.
        const QByteArray &last = chain.back();
        // The character bytes that fit in what is left of the last record after the header, plus
        // one whole next record after its flag byte, less one character. For example, 8000 bytes
        // used and a compressed string give (8224 - 8000 - 3) + 8223 - 1 = 8443.
        const int roomInTwoRecords = (kMaxRecordData - int(last.size()) - 3) + (kMaxRecordData - 1) - charSize;
        // A new record is started when the header and the first character do not fit, or when the
        // string would need more than two records from here.
        if (last.size() + 3 + (s.isEmpty() ? 0 : charSize) > kMaxRecordData || bytes > roomInTwoRecords)
            chain.emplace_back();
    }
    // The record index and byte offset of the string's header.
    const SstPlace place{int(chain.size()) - 1, int(chain.back().size())};
    put16(chain.back(), quint16(s.size()));
    chain.back().append(char(compressed ? 0 : 1));
    int done = 0;
    while (done < s.size()) {
        QByteArray &data = chain.back();
        // As many whole characters as fit in the current record. For example, 300 compressed
        // characters after 8000 bytes: the header leaves 221 bytes, so 221 characters go here, and
        // the other 79 follow a new record's flag byte.
        int count = std::min(int(s.size()) - done, (kMaxRecordData - int(data.size())) / charSize);
        // Readers decode each piece on its own.
        if (count < int(s.size()) - done && count > 0 && s.at(done + count - 1).isHighSurrogate())
            --count;
        // Nothing fits here: the record is full, only one byte is left for a wide character, or
        // the piece was only a high surrogate. The string goes on in a new record.
        if (count <= 0) {
            chain.emplace_back();
            chain.back().append(char(compressed ? 0 : 1));   // a continued string repeats its option flags
            continue;
        }
        appendCharacters(data, s, done, count, compressed);
        done += count;
    }
    return place;
}

// One bucket for every 128 strings, rounded up, with 8 to 0xFFFF strings per bucket. For example,
// 5000 strings give 40 per bucket and 100 strings give 8.
int extSstStringsPerBucket(size_t strings)
{
    return int(std::clamp<size_t>((strings + 127) / 128, 8, 0xFFFF));
}

QByteArray extSstData(int perBucket, const std::vector<std::pair<quint32, quint16>> &buckets)
{
    QByteArray data;
    put16(data, quint16(perBucket));
    // EXTSST only speeds up reading: a table too large for one record keeps the buckets that fit.
    const size_t fitting = std::min(buckets.size(), size_t(kMaxRecordData - 2) / 8);
    for (size_t b = 0; b < fitting; ++b) {
        // The stream position and the offset within its record, then two zero bytes.
        const auto &[position, offset] = buckets[b];
        put32(data, position);
        put16(data, offset);
        put16(data, 0);
    }
    return data;
}

}   // namespace biff

namespace biff {

namespace {

// Reads the bytes of a record chain in order; characters of a string are read apart, since
// each record they continue into starts with the string's option flags again.
class ChainCursor {
public:
    explicit ChainCursor(const std::vector<QByteArray> &records) : records(records) {}

    bool atEnd()
    {
        skipEmpty();
        return record >= records.size();
    }

    SstPlace place()
    {
        // Used-up records are skipped first, so the place is the record where the next byte really
        // is.
        skipEmpty();
        return {int(record), pos};
    }

    // n bytes, crossing record boundaries freely (string headers, formatting runs, phonetic data).
    bool bytes(qint64 n, QByteArray *out = nullptr)
    {
        while (n > 0) {
            skipEmpty();
            if (record >= records.size())
                return false;
            const int take = int(std::min<qint64>(n, records[record].size() - pos));
            if (out)
                out->append(records[record].constData() + pos, take);
            pos += take;
            n -= take;
        }
        return true;
    }

    bool characters(int count, bool wide, QString *text)
    {
        for (int done = 0; done < count;) {
            // At a record boundary, the next record begins with the string's option flags. Only
            // bit 0, the width, is read, and it holds for the rest of the string.
            if (pos >= records[record].size()) {
                if (++record >= records.size())
                    return false;
                pos = 0;
                // An empty continuation has no flags byte to read, so the string counts as cut
                // short.
                if (records[record].isEmpty())
                    return false;
                wide = records[record].at(pos++) & 1;
                continue;
            }
            const int charSize = wide ? 2 : 1;
            const int available = (records[record].size() - pos) / charSize;
            if (available == 0)
                return false;   // half a character at the end of a record
            const int take = std::min(count - done, available);
            const char *p = records[record].constData() + pos;
            for (int i = 0; i < take; ++i)
                text->append(QChar(wide ? get16(p + 2 * i) : quint16(quint8(p[i]))));
            pos += take * charSize;
            done += take;
        }
        return true;
    }

private:
    const std::vector<QByteArray> &records;
    size_t record = 0;
    int pos = 0;

    void skipEmpty()
    {
        while (record < records.size() && pos >= records[record].size()) {
            ++record;
            pos = 0;
        }
    }
};

}   // namespace

bool parseSst(const std::vector<QByteArray> &records, SstContents *contents, QString *error)
{
    if (records.empty() || records[0].size() < 8) {
        *error = QStringLiteral("the shared string table is too short");
        return false;
    }
    // The first record begins with the total number of uses and the number of unique strings.
    contents->totalUses = get32(records[0].constData());
    contents->uniqueCount = get32(records[0].constData() + 4);
    qint64 bytes = 0;
    for (const QByteArray &r : records)
        bytes += r.size();
    // This check comes before reserve, so a count claiming more strings than the bytes could hold
    // fails without a huge allocation.
    if (qint64(contents->uniqueCount) * 3 > bytes) {   // every string takes 3 bytes at least
        *error = QStringLiteral("the shared string table counts %1 strings, more than it holds").arg(contents->uniqueCount);
        return false;
    }
    auto cutShort = [&](quint32 n) {
        *error = QStringLiteral("string %1 of the shared string table runs past its records").arg(n);
        return false;
    };
    ChainCursor cursor(records);
    // This cannot fail, because the first record holds at least 8 bytes.
    cursor.bytes(8);
    contents->places.reserve(contents->uniqueCount);
    for (quint32 n = 0; n < contents->uniqueCount; ++n) {
        const SstPlace place = cursor.place();
        QByteArray header;
        if (!cursor.bytes(3, &header))
            return cutShort(n);
        const int length = get16(header.constData());
        const quint8 flags = quint8(header[2]);
        QByteArray extra;
        // Flag 0x08 adds a 16-bit count of formatting runs and flag 0x04 adds a 32-bit size of
        // phonetic data; when both are set, the count comes first.
        const int extraSize = ((flags & 0x08) ? 2 : 0) + ((flags & 0x04) ? 4 : 0);
        if (!cursor.bytes(extraSize, &extra))
            return cutShort(n);
        // Each run takes 4 bytes. Runs and phonetic data are skipped, not kept.
        const qint64 runs = (flags & 0x08) ? 4 * qint64(get16(extra.constData())) : 0;
        const qint64 phonetic = (flags & 0x04) ? qint64(get32(extra.constData() + ((flags & 0x08) ? 2 : 0))) : 0;
        QString text;
        if (!cursor.characters(length, flags & 0x01, &text) || !cursor.bytes(runs) || !cursor.bytes(phonetic))
            return cutShort(n);
        contents->places.push_back(place);
        // Only strings without runs or phonetic data can be looked up by text; among duplicates,
        // the first index is kept.
        if (runs == 0 && phonetic == 0 && !contents->plainIndex.contains(text))
            contents->plainIndex.insert(text, n);
    }
    // Bytes are left over after the counted strings.
    if (!cursor.atEnd()) {
        *error = QStringLiteral("the shared string table holds more than its %1 strings").arg(contents->uniqueCount);
        return false;
    }
    return true;
}

}   // namespace biff
