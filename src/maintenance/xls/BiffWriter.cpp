#include "maintenance/xls/BiffWriter.h"

#include "maintenance/xls/BiffRecordStream.h"
#include "maintenance/xls/BiffStrings.h"
#include "maintenance/xls/XlsBook.h"

#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <vector>

namespace {

using namespace biff;

// Record numbers only the writer uses.
constexpr quint16 kCodePage = 0x0042;
constexpr quint16 kWindow1 = 0x003D;
constexpr quint16 kDateMode = 0x0022;
constexpr quint16 kFont = 0x0031;
constexpr quint16 kFormat = 0x041E;
constexpr quint16 kStyle = 0x0293;
constexpr quint16 kWindow2 = 0x023E;

// Cell formats (indexes into the XF list written below).
constexpr quint16 kXfGeneral = 15;
constexpr quint16 kXfDate = 16;
constexpr quint16 kXfDateTime = 17;
constexpr quint16 kXfTime = 18;

class Bytes {
public:
    explicit Bytes(QByteArray &target) : b(target) {}
    void u8(quint8 v) { b.append(char(v)); }
    void u16(quint16 v)
    {
        char x[2];
        qToLittleEndian(v, x);
        b.append(x, 2);
    }
    void u32(quint32 v)
    {
        char x[4];
        qToLittleEndian(v, x);
        b.append(x, 4);
    }
    void f64(double v)
    {
        char x[8];
        qToLittleEndian(v, x);
        b.append(x, 8);
    }
private:
    QByteArray &b;
};

// A string with a 1-byte length (sheet and font names).
void appendShortString(QByteArray &out, const QString &s)
{
    const bool compressed = fitsInOneByte(s);
    Bytes w(out);
    w.u8(quint8(s.size()));
    w.u8(compressed ? 0 : 1);
    appendCharacters(out, s, 0, int(s.size()), compressed);
}

class RecordWriter {
public:
    QByteArray stream;

    void record(quint16 type, const QByteArray &data)
    {
        Bytes w(stream);
        w.u16(type);
        w.u16(quint16(data.size()));
        stream.append(data);
    }

    void bof(quint16 kind)
    {
        QByteArray d;
        Bytes w(d);
        w.u16(kBiff8);
        w.u16(kind);
        w.u16(0x0DBB);   // build
        w.u16(0x07CC);   // year
        w.u32(0);        // history flags
        w.u32(0x0006);   // lowest version that reads every record
        record(kBof, d);
    }

    void eof() { record(kEof, QByteArray()); }
};

// The shared string table: every distinct text once, in the order of first use.
class StringTable {
public:
    quint32 indexOf(const QString &s)
    {
        ++totalUses;
        auto it = index.constFind(s);
        if (it != index.constEnd())
            return *it;
        const quint32 i = quint32(strings.size());
        index.insert(s, i);
        strings.push_back(s);
        return i;
    }

    // Writes SST and its CONTINUE records, then EXTSST, at the end of out.stream.
    void write(RecordWriter &out) const
    {
        QByteArray header;
        Bytes w(header);
        w.u32(totalUses);
        w.u32(quint32(strings.size()));
        SstChain chain({header});
        std::vector<SstPlace> places;
        places.reserve(strings.size());
        for (const QString &s : strings)
            places.push_back(chain.append(s));

        std::vector<int> recordStart;
        for (size_t r = 0; r < chain.records().size(); ++r) {
            recordStart.push_back(int(out.stream.size()));
            out.record(r == 0 ? kSst : kContinue, chain.records()[r]);
        }
        const int perBucket = extSstStringsPerBucket(strings.size());
        std::vector<std::pair<quint32, quint16>> buckets;
        for (size_t n = 0; n < places.size(); n += size_t(perBucket)) {
            const SstPlace &p = places[n];
            buckets.emplace_back(quint32(recordStart[size_t(p.record)] + 4 + p.offset), quint16(4 + p.offset));
        }
        out.record(kExtSst, extSstData(perBucket, buckets));
    }

private:
    quint32 totalUses = 0;
    QHash<QString, quint32> index;
    std::vector<QString> strings;
};

void writeFonts(RecordWriter &out)
{
    // Four fonts: readers expect indexes 0 to 3 (index 4 is never stored).
    for (int i = 0; i < 4; ++i) {
        QByteArray d;
        Bytes w(d);
        w.u16(200);      // 10 points in twips
        w.u16(0);        // attributes
        w.u16(0x7FFF);   // automatic colour
        w.u16(400);      // normal weight
        w.u16(0);        // no super- or subscript
        w.u8(0);         // no underline
        w.u8(0);         // family
        w.u8(0);         // character set
        w.u8(0);
        appendShortString(d, QStringLiteral("Arial"));
        out.record(kFont, d);
    }
}

QByteArray xf(quint16 font, quint16 format, bool style, quint8 usedAttributes)
{
    QByteArray d;
    Bytes w(d);
    w.u16(font);
    w.u16(format);
    w.u16(style ? 0xFFF5 : 0x0001);   // locked; a style has no parent, a cell's parent is style 0
    w.u8(0x20);                       // bottom aligned
    w.u8(0);                          // no rotation
    w.u8(0);                          // no indent
    w.u8(usedAttributes);
    w.u32(0);   // no borders
    w.u32(0);
    w.u16(0x20C0);   // automatic pattern colours
    return d;
}

// Dates and times are shown the way the file reader reports them, so they read the same in
// every locale and after every append.
constexpr quint16 kFormatDate = 164;
constexpr quint16 kFormatDateTime = 165;
constexpr quint16 kFormatTime = 166;

void writeNumberFormat(RecordWriter &out, quint16 index, const QString &pattern)
{
    QByteArray d;
    Bytes w(d);
    w.u16(index);
    w.u16(quint16(pattern.size()));
    w.u8(0);   // one byte per character
    appendCharacters(d, pattern, 0, int(pattern.size()), true);
    out.record(kFormat, d);
}

void writeFormats(RecordWriter &out)
{
    writeNumberFormat(out, kFormatDate, QStringLiteral("YYYY-MM-DD"));
    writeNumberFormat(out, kFormatDateTime, QStringLiteral("YYYY-MM-DD HH:MM:SS"));
    writeNumberFormat(out, kFormatTime, QStringLiteral("HH:MM:SS"));

    // Styles 0 to 14 (the Normal style and its fourteen built-in companions), then the cells.
    out.record(kXf, xf(0, 0, true, 0));
    for (int i = 1; i < 15; ++i)
        out.record(kXf, xf(i <= 4 ? quint16(i <= 2 ? 1 : 2) : 0, 0, true, 0xF4));
    out.record(kXf, xf(0, 0, false, 0));                    // 15 general
    out.record(kXf, xf(0, kFormatDate, false, 0x04));       // 16 date
    out.record(kXf, xf(0, kFormatDateTime, false, 0x04));   // 17 date and time
    out.record(kXf, xf(0, kFormatTime, false, 0x04));       // 18 time

    QByteArray normal;
    Bytes w(normal);
    w.u16(0x8000);   // built-in style on XF 0
    w.u8(0);         // "Normal"
    w.u8(0xFF);
    out.record(kStyle, normal);
}

quint16 formatOf(const XlsCell &cell)
{
    switch (cell.kind) {
    case XlsCell::Date: return kXfDate;
    case XlsCell::DateTime: return kXfDateTime;
    case XlsCell::Time: return kXfTime;
    default: return kXfGeneral;
    }
}

QByteArray sheetStream(const XlsSheet &sheet, bool selected, StringTable &strings)
{
    RecordWriter out;
    out.bof(0x0010);

    int lastColumn = -1;
    for (const auto &[row, cells] : sheet.rows())
        if (!cells.empty())
            lastColumn = std::max(lastColumn, cells.rbegin()->first);
    QByteArray dim;
    Bytes d(dim);
    const bool empty = sheet.rows().empty();
    d.u32(empty ? 0 : quint32(sheet.rows().begin()->first));
    d.u32(empty ? 0 : quint32(sheet.rows().rbegin()->first + 1));
    quint16 firstColumn = 0xFFFF;
    for (const auto &[row, cells] : sheet.rows())
        firstColumn = std::min(firstColumn, quint16(cells.begin()->first));
    d.u16(empty ? 0 : firstColumn);
    d.u16(empty ? 0 : quint16(lastColumn + 1));
    d.u16(0);
    out.record(kDimensions, dim);

    QByteArray window;
    Bytes w(window);
    w.u16(selected ? 0x06B6 : 0x00B6);   // grid, headers, zeros, outline; first sheet selected
    w.u16(0);                            // top row
    w.u16(0);                            // left column
    w.u32(0x40);                         // automatic grid colour
    w.u16(0);
    w.u16(0);
    w.u32(0);
    out.record(kWindow2, window);

    for (const auto &[row, cells] : sheet.rows()) {
        for (const auto &[column, cell] : cells) {
            QByteArray c;
            Bytes b(c);
            b.u16(quint16(row));
            b.u16(quint16(column));
            b.u16(formatOf(cell));
            if (cell.kind == XlsCell::Text) {
                b.u32(strings.indexOf(cell.text));
                out.record(kLabelSst, c);
            } else {
                b.f64(cell.number);
                out.record(kNumber, c);
            }
        }
    }
    out.eof();
    return out.stream;
}

}   // namespace

int biff8TextBytes(const QString &text)
{
    return int(text.size()) * (biff::fitsInOneByte(text) ? 1 : 2);
}

QByteArray buildBiff8Workbook(const XlsBook &book)
{
    // The sheets come first so that the string table knows every text; they are placed after
    // the globals, whose sheet records point at them by stream position.
    StringTable strings;
    std::vector<QByteArray> sheets;
    for (int i = 0; i < book.sheetCount(); ++i)
        sheets.push_back(sheetStream(*book.sheet(i), i == 0, strings));

    RecordWriter globals;
    globals.bof(0x0005);
    QByteArray codePage;
    Bytes(codePage).u16(1200);   // UTF-16
    globals.record(kCodePage, codePage);

    QByteArray window;
    Bytes w(window);
    w.u16(0);   // position
    w.u16(0);
    w.u16(0x3A98);   // size
    w.u16(0x2328);
    w.u16(0x0038);   // horizontal and vertical scroll bars, sheet tabs
    w.u16(0);        // active sheet
    w.u16(0);        // first visible tab
    w.u16(1);        // selected sheets
    w.u16(600);      // tab bar width ratio
    globals.record(kWindow1, window);

    QByteArray dateMode;
    Bytes(dateMode).u16(0);   // dates count from 1900
    globals.record(kDateMode, dateMode);

    writeFonts(globals);
    writeFormats(globals);

    std::vector<int> sheetPositionAt;
    for (int i = 0; i < book.sheetCount(); ++i) {
        QByteArray d;
        Bytes b(d);
        b.u32(0);   // stream position of the sheet, filled in below
        b.u16(0);   // visible worksheet
        appendShortString(d, book.sheet(i)->name());
        sheetPositionAt.push_back(int(globals.stream.size()) + 4);
        globals.record(kBoundSheet, d);
    }
    strings.write(globals);
    globals.eof();

    QByteArray stream = globals.stream;
    for (size_t i = 0; i < sheets.size(); ++i) {
        qToLittleEndian(quint32(stream.size()), stream.data() + sheetPositionAt[i]);
        stream.append(sheets[i]);
    }
    return stream;
}
