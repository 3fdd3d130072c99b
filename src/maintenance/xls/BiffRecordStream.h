#pragma once
// The records of a BIFF8 Workbook stream, split into its substreams (the globals, then one per
// sheet), for reading and editing records in place. Every length and stream position read from
// the stream is checked against it.
#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <vector>

namespace biff {

// Record numbers used by the writer and the editor.
constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kFilePass = 0x002F;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kSst = 0x00FC;
constexpr quint16 kExtSst = 0x00FF;
constexpr quint16 kContinue = 0x003C;
constexpr quint16 kXf = 0x00E0;
constexpr quint16 kIndex = 0x020B;
constexpr quint16 kDimensions = 0x0200;
constexpr quint16 kDefaultRowHeight = 0x0225;
constexpr quint16 kRow = 0x0208;
constexpr quint16 kDbCell = 0x00D7;
constexpr quint16 kLabelSst = 0x00FD;
constexpr quint16 kNumber = 0x0203;

constexpr quint16 kBiff8 = 0x0600;              // BOF version
constexpr quint16 kGlobalsSubstream = 0x0005;   // BOF kinds
constexpr quint16 kWorksheetSubstream = 0x0010;

constexpr int kMaxRecordData = 8224;

inline quint16 get16(const char *p) { return qFromLittleEndian<quint16>(p); }
inline quint32 get32(const char *p) { return qFromLittleEndian<quint32>(p); }

struct Record {
    quint16 type;
    int offset;   // stream position of the record's 4-byte header
    int length;   // of the data after the header
    int depth;    // 1 inside its substream; more inside a substream nested in it (an embedded chart)
    int dataOffset() const { return offset + 4; }
    int end() const { return offset + 4 + length; }
};

struct Substream {
    int first = -1;   // record index of the BOF
    int last = -1;    // record index of the matching EOF
    quint16 version = 0;
    quint16 kind = 0;
};

class RecordStream {
public:
    explicit RecordStream(const QByteArray &stream) : stream(stream) {}

    // The globals substream, from the start of the stream.
    bool parseGlobals(QString *error);
    // Then the sheet substreams at the positions the sheet records (BOUNDSHEET) give, which
    // must follow one another without gaps. Bytes after the last one are the tail (padding).
    bool parseSheets(QString *error);

    const QByteArray &bytes() const { return stream; }
    const std::vector<Record> &records() const { return recordList; }
    const char *data(int index) const { return stream.constData() + recordList[size_t(index)].dataOffset(); }
    const Substream &globals() const { return substreamList.front(); }
    const std::vector<Substream> &substreams() const { return substreamList; }   // globals first
    // The stream positions of the sheets, in the order of the sheet records.
    const std::vector<quint32> &sheetPositions() const { return sheetPositionList; }
    // The substream whose BOF is at stream position offset, or -1.
    int substreamAt(quint32 offset) const;
    int tailOffset() const { return tail; }

private:
    const QByteArray &stream;
    std::vector<Record> recordList;
    std::vector<Substream> substreamList;
    std::vector<quint32> sheetPositionList;
    int tail = 0;

    bool parseSubstream(int offset, QString *error);
};

}   // namespace biff
