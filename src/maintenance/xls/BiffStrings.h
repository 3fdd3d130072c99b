#pragma once
// Texts in BIFF8 records, shared by the workbook writer and the append editor: how a text is
// stored, and how the shared string table (SST and its CONTINUE records) and its index (EXTSST)
// are laid out.
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace biff {

// True when every character is in Latin-1: the text is then stored with one byte per character,
// else as UTF-16.
bool fitsInOneByte(const QString &text);

// The characters of text from `from`, `count` of them: one byte each when compressed, else
// UTF-16LE.
void appendCharacters(QByteArray &out, const QString &text, int from, int count, bool compressed);

// Readers decode the stored UTF-16 and reject unpaired surrogates: each becomes U+FFFD.
QString withoutLoneSurrogates(QString text);

// Where a string of the shared string table starts: the record of the table's chain (0 is the
// SST record, then its CONTINUE records) and the offset in that record's data.
struct SstPlace {
    int record;
    int offset;
};

// Appends strings at the end of a shared string table's records. The 3-byte string header and
// the first character never go into different records, a string never reaches into a third
// record (readers may not follow it across more than one CONTINUE record), and a surrogate
// pair is never parted.
class SstChain {
public:
    explicit SstChain(std::vector<QByteArray> recordData) : chain(std::move(recordData)) {}

    SstPlace append(const QString &text);
    const std::vector<QByteArray> &records() const { return chain; }

private:
    std::vector<QByteArray> chain;
};

// EXTSST: how many strings share one bucket, for a table of `strings` strings.
int extSstStringsPerBucket(size_t strings);

// The EXTSST record's data: per bucket, the stream position of its first string and that
// string's offset from the start of its record (the 4-byte record header included).
QByteArray extSstData(int perBucket, const std::vector<std::pair<quint32, quint16>> &buckets);

}   // namespace biff

#include <QHash>

namespace biff {

// What the editor needs of an existing shared string table.
struct SstContents {
    quint32 totalUses = 0;
    quint32 uniqueCount = 0;
    std::vector<SstPlace> places;         // where each string starts
    QHash<QString, quint32> plainIndex;   // plain strings (no formatting runs or phonetic data),
                                          // by text, first occurrence
};

// Reads every string of a shared string table from the data of its records (SST, then its
// CONTINUE records). False, with the reason in error, when a string runs past the records, a
// count does not match what the records hold, or bytes follow the last string.
bool parseSst(const std::vector<QByteArray> &records, SstContents *contents, QString *error);

}   // namespace biff
