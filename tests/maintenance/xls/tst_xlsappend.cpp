// Appending devices to workbooks made elsewhere keeps everything they hold (formulas, fonts,
// number formats, merged cells, column widths, other sheets and streams), and a workbook the
// export cannot keep whole is refused and left byte-identical. Checked with independent readers:
// xlrd (values, fonts, formats, the records of the stream), LibreOffice (formulas, values) and
// FreeXL (values).
#include "XlsOracles.h"
#include "support/ProcessRun.h"
#include "maintenance/DeviceExport.h"
#include "maintenance/xls/BiffRecordStream.h"
#include "maintenance/xls/CompoundFile.h"
#include "maintenance/xls/XlsBook.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <map>

namespace {

// Two rows for the export. The first fills all six columns. The second has a cloud ID in Chinese
// and Cyrillic and an empty version and date, so it covers non-ASCII text and trailing empty
// cells, which readers leave out or pad.
QVector<DeviceExportRow> twoDevices()
{
    return {
        {"192.168.1.10", "34567", "00:12:31:a0:0b:01", "9f2c41e0aa01b2c3", "V4.02.R11.34500140.12001", "2015-03-07"},
        {"192.168.1.11", "34567", "00:12:31:a0:0b:02", QString::fromUtf8("云台摄像机-Камера"), "", ""},
    };
}

// The columns in the order the tests expect them back from every reader and pass them to the
// command line: IP, port, MAC, cloud ID, version, date.
QStringList columnsOf(const DeviceExportRow &r)
{
    return {r.ip, r.port, r.mac, r.cloudId, r.version, r.date};
}

// Returns an empty array when the file can't be opened, so a missing file compares equal to an
// empty one.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Succeeds only when every byte was written. A short write counts as failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Hex digest used to prove a refused file was left byte-identical.
QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Trailing empty cells don't count (readers differ in how far they pad rows).
QStringList trimmed(QStringList row)
{
    // For example, {"a", "", "b", "", ""} becomes {"a", "", "b"}. Empty cells between values are
    // kept.
    while (!row.isEmpty() && row.last().isEmpty())
        row.removeLast();
    return row;
}

// Start of a flat OpenDocument spreadsheet. It declares the namespaces and the automatic styles
// that the fixture bodies refer to: a 5 cm column (co1), bold text (ceBold), a two-decimal number
// format (ceMoney) and a yellow fill (ceFill). A fixture file is this head, one body and
// kFodsTail.
const char *const kFodsHead = R"fods(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:automatic-styles>
  <number:number-style style:name="N2"><number:number number:decimal-places="2" number:min-integer-digits="1"/></number:number-style>
  <style:style style:name="co1" style:family="table-column"><style:table-column-properties style:column-width="5cm"/></style:style>
  <style:style style:name="ceBold" style:family="table-cell"><style:text-properties fo:font-weight="bold"/></style:style>
  <style:style style:name="ceMoney" style:family="table-cell" style:data-style-name="N2"/>
  <style:style style:name="ceFill" style:family="table-cell"><style:table-cell-properties fo:background-color="#ffff00"/></style:style>
 </office:automatic-styles>
 <office:body><office:spreadsheet>
)fods";
// Closes the spreadsheet, body and document elements opened by kFodsHead.
const char *const kFodsTail = "</office:spreadsheet></office:body></office:document>\n";

// A site list as an installer keeps it: a bold header, a formula, a number format, merged
// cells, a wide first column, and a second sheet.
const char *const kSiteList = R"fods(
  <table:table table:name="Sites">
   <table:table-column table:style-name="co1"/>
   <table:table-column table:number-columns-repeated="5"/>
   <table:table-row>
    <table:table-cell table:style-name="ceBold" office:value-type="string"><text:p>Site</text:p></table:table-cell>
    <table:table-cell table:style-name="ceBold" office:value-type="string"><text:p>Count</text:p></table:table-cell>
    <table:table-cell table:style-name="ceBold" office:value-type="string"><text:p>Twice plus one</text:p></table:table-cell>
    <table:table-cell table:style-name="ceBold" office:value-type="string"><text:p>Price</text:p></table:table-cell>
   </table:table-row>
   <table:table-row>
    <table:table-cell office:value-type="string"><text:p>North</text:p></table:table-cell>
    <table:table-cell office:value-type="float" office:value="5"/>
    <table:table-cell table:formula="of:=[.B2]*2+1" office:value-type="float" office:value="11"/>
    <table:table-cell table:style-name="ceMoney" office:value-type="float" office:value="12.5"/>
   </table:table-row>
   <table:table-row>
    <table:table-cell table:number-columns-spanned="2" table:number-rows-spanned="1" office:value-type="string"><text:p>merged</text:p></table:table-cell>
    <table:covered-table-cell/>
    <table:table-cell table:formula="of:=SUM([.B2])" office:value-type="float" office:value="5"/>
   </table:table-row>
  </table:table>
  <table:table table:name="Notes">
   <table:table-row><table:table-cell office:value-type="string"><text:p>keep me</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="-7"/></table:table-row>
  </table:table>
)fods";

// Sheets whose last used row holds no value: a formula alone, a formatted empty cell, the
// lower part of a merged range.
const char *const kFormulaLast = R"fods(<table:table table:name="S">
  <table:table-row><table:table-cell office:value-type="string"><text:p>a</text:p></table:table-cell></table:table-row>
  <table:table-row><table:table-cell/><table:table-cell table:formula="of:=1+1" office:value-type="float" office:value="2"/></table:table-row>
 </table:table>)fods";
// Rows 1 and 2 are empty (one row element repeated twice). Only row 3 has something, a
// yellow-filled cell in column 1 with no value, so the last used row is 3.
const char *const kFormattedLast = R"fods(<table:table table:name="S">
  <table:table-row><table:table-cell office:value-type="string"><text:p>a</text:p></table:table-cell></table:table-row>
  <table:table-row table:number-rows-repeated="2"><table:table-cell/></table:table-row>
  <table:table-row><table:table-cell/><table:table-cell table:style-name="ceFill"/></table:table-row>
 </table:table>)fods";
// One cell spanning rows 0 to 3. Rows 1 to 3 hold only covered cells, so the merge alone reaches
// down to row 3.
const char *const kMergedLast = R"fods(<table:table table:name="S">
  <table:table-row><table:table-cell table:number-rows-spanned="4" office:value-type="string"><text:p>a</text:p></table:table-cell></table:table-row>
  <table:table-row><table:covered-table-cell/></table:table-row>
  <table:table-row><table:covered-table-cell/></table:table-row>
  <table:table-row><table:covered-table-cell/></table:table-row>
 </table:table>)fods";

// Overwrites bytes already present at at, little-endian. The array is not grown, so the caller
// must have made it large enough.
void put16(QByteArray &b, int at, quint16 v) { qToLittleEndian(v, b.data() + at); }
void put32(QByteArray &b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); }

// Builds a BIFF record: a 2-byte type, a 2-byte data length, then the data. The length is cut to
// 16 bits, so data must stay under 65536 bytes.
QByteArray record(quint16 type, const QByteArray &data)
{
    QByteArray r(4, '\0');
    put16(r, 0, type);
    put16(r, 2, quint16(data.size()));
    return r + data;
}

// Our own two-sheet workbook stream, rewritten the way Excel lays out sheets: each sheet starts
// with an INDEX record locating its DEFCOLWIDTH and the DBCELL record that closes every block
// of up to 32 rows (their ROW records, then their cells).
QByteArray withRowIndex(const XlsBook &book)
{
    // Returns an empty array if the stream can't be split into its globals and sheet substreams.
    // initTestCase checks for that.
    const QByteArray in = book.workbookStream();
    biff::RecordStream records(in);
    QString error;
    if (!records.parseGlobals(&error) || !records.parseSheets(&error))
        return QByteArray();
    const auto &r = records.records();
    // A record's whole bytes, header included, taken from the input stream.
    auto bytesOf = [&](size_t i) { return in.mid(r[i].offset, 4 + r[i].length); };

    QByteArray out;
    // The globals are copied unchanged. Every offset inside them, including the BOUNDSHEET data
    // patched at the end, is therefore the same in out as in in.
    for (int i = records.globals().first; i <= records.globals().last; ++i)
        out += bytesOf(size_t(i));
    std::vector<int> sheetStarts;
    // Substream 0 is the globals, so sheets start at 1. Each sheet's new start is noted before
    // anything of it is written.
    for (size_t s = 1; s < records.substreams().size(); ++s) {
        const biff::Substream &sheet = records.substreams()[s];
        sheetStarts.push_back(int(out.size()));
        // A std::map keeps rows in ascending order, which the blocks and the INDEX first and last
        // rows depend on.
        std::map<int, std::vector<QByteArray>> cells;   // by row
        QByteArray beforeCells, afterCells;
        // Records strictly between the sheet's first and last record are sorted out. Text and
        // number cells are grouped by the row in the first two bytes of their data. DIMENSIONS
        // goes ahead of the cells, and everything else follows them.
        for (int i = sheet.first + 1; i < sheet.last; ++i) {
            if (r[size_t(i)].type == biff::kLabelSst || r[size_t(i)].type == biff::kNumber)
                cells[biff::get16(records.data(i))].push_back(bytesOf(size_t(i)));
            else if (r[size_t(i)].type == biff::kDimensions)
                beforeCells += bytesOf(size_t(i));
            else
                afterCells += bytesOf(size_t(i));
        }
        // The sheet's first record is written unchanged, ahead of the new INDEX.
        out += bytesOf(size_t(sheet.first));
        // One block per 32 used rows, rounded up. For example, 40 rows give (40 + 31) / 32 = 2
        // blocks of 32 and 8, and one row gives 1 block.
        const int blocks = int(cells.size() + 31) / 32;
        const int indexAt = int(out.size());
        // INDEX data is 16 bytes plus 4 per block. Bytes 4 and 8 hold the first used row and one
        // past the last (for rows 0..39: 0 and 40). Byte 12 and the per-block slots from byte 16
        // are stream positions, filled in once the records they locate are written.
        QByteArray index(16 + 4 * blocks, '\0');
        put32(index, 4, cells.empty() ? 0 : quint32(cells.begin()->first));
        put32(index, 8, cells.empty() ? 0 : quint32(cells.rbegin()->first + 1));
        out += record(biff::kIndex, index);
        // At this point out.size() is where DEFCOLWIDTH is about to go. Its position goes into the
        // INDEX field at data byte 12, 4 bytes past the INDEX header.
        put32(out, indexAt + 4 + 12, quint32(out.size()));
        out += record(0x0055, QByteArray::fromHex("0800"));   // DEFCOLWIDTH
        out += beforeCells;
        auto row = cells.begin();
        for (int b = 0; b < blocks; ++b) {
            std::vector<std::pair<int, std::vector<QByteArray>>> block;
            // Takes up to 32 rows from where the previous block stopped. The iterator is shared
            // across blocks, so every row lands in exactly one block.
            for (int n = 0; n < 32 && row != cells.end(); ++n, ++row)
                block.emplace_back(*row);
            // Position of the block's first ROW record. The DBCELL's first field is measured from
            // here.
            const int blockStart = int(out.size());
            // All ROW records of the block come first, one 20-byte record (4 header + 16 data) per
            // row, before any of its cells.
            for (const auto &[number, rowCells] : block) {
                QByteArray d(16, '\0');
                put16(d, 0, quint16(number));
                put16(d, 4, 6);
                put16(d, 6, 255);
                put16(d, 12, 0x0100);
                put16(d, 14, 0x000F);
                out += record(biff::kRow, d);
            }
            QByteArray dbCell(4, '\0');
            QByteArray offsets(2, '\0');
            // The first DBCELL offset spans the ROW records after the first: (n - 1) * 20. For a
            // 32-row block that is 620, and for a one-row block it is 0.
            put16(offsets, 0, quint16((block.size() - 1) * 20));
            // Cells are written row by row. Each row after the first gets a 2-byte offset equal to
            // the byte size of the previous row's cells.
            for (size_t k = 0; k < block.size(); ++k) {
                int bytes = 0;
                for (const QByteArray &c : block[k].second) {
                    out += c;
                    bytes += int(c.size());
                }
                if (k + 1 < block.size()) {
                    QByteArray next(2, '\0');
                    put16(next, 0, quint16(bytes));
                    offsets += next;
                }
            }
            // Distance from the block's first ROW record to this DBCELL, which is the record
            // written next.
            put32(dbCell, 0, quint32(out.size() - blockStart));
            // The DBCELL's stream position goes into INDEX slot b before the DBCELL is appended.
            put32(out, indexAt + 4 + 16 + 4 * b, quint32(out.size()));
            out += record(biff::kDbCell, dbCell + offsets);
        }
        // The non-cell records and the sheet's last record close the sheet, in their original
        // order.
        out += afterCells + bytesOf(size_t(sheet.last));
    }
    // The sheet records point at the sheets' new places.
    int n = 0;
    // BOUNDSHEET records are taken in stream order and matched to sheetStarts in substream order.
    // Their first four data bytes, each sheet's stream position, are overwritten in place.
    for (int i = records.globals().first; i <= records.globals().last; ++i)
        if (r[size_t(i)].type == biff::kBoundSheet)
            put32(out, r[size_t(i)].dataOffset(), quint32(sheetStarts[size_t(n++)]));
    return out;
}

// Our own workbook's stream with an edit applied to one of its records (the first of type).
QByteArray ownBookWith(quint16 type, const std::function<void(QByteArray &stream, const biff::Record &)> &edit)
{
    // Two small sheets made by XlsBook. Each test variant damages exactly one record of this
    // stream.
    XlsBook book;
    book.addSheet(QStringLiteral("Sheet1"))->setText(0, 0, QStringLiteral("user's data"));
    book.addSheet(QStringLiteral("Sheet2"))->setText(0, 0, QStringLiteral("more"));
    QByteArray stream = book.workbookStream();
    biff::RecordStream records(stream);
    QString error;
    // Parse failures are not checked here: the stream comes straight from XlsBook.
    records.parseGlobals(&error);
    records.parseSheets(&error);
    // The record list is copied before editing because an edit may insert bytes and shift every
    // later offset. For the same reason only one record is edited, followed by a break.
    std::vector<biff::Record> list = records.records();
    for (const biff::Record &r : list) {
        // If no record has this type, the stream is returned unchanged. That is how kEof with an
        // empty edit yields an untouched workbook.
        if (r.type == type) {
            edit(stream, r);
            break;
        }
    }
    return stream;
}

}   // namespace

// initTestCase builds every fixture once into work. Each test then appends to a fresh copy or
// writes its own file, so the fixtures themselves are never modified.
class TestXlsAppend : public QObject {
    Q_OBJECT

    QTemporaryDir work;
    // One LibreOffice profile shared by every conversion. The first conversion in initTestCase
    // starts LibreOffice with it, which saveEncryptedWithLibreOffice needs, so the encrypted
    // fixture must be made after that conversion.
    QString profileFolder;

    QString path(const QString &name) const { return work.filePath(name); }
    QString fixture(const QString &name) const { return path(QStringLiteral("fixtures/") + name + QStringLiteral(".xls")); }

    // A copy of a fixture with the two devices appended; empty on failure.
    QString appendedCopy(const QString &name, DeviceExportResult *result = nullptr)
    {
        const QString file = path(name + QStringLiteral("-appended.xls"));
        // QFile::copy does not overwrite an existing file, so a copy left by an earlier call is
        // removed first.
        QFile::remove(file);
        if (!QFile::copy(fixture(name), file))
            return QString();
        // The result is handed back even on refusal, so a caller can report its message and
        // detail.
        const DeviceExportResult r = exportDevices(file, twoDevices());
        if (result)
            *result = r;
        return r.status == DeviceExportResult::Saved ? file : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(work.isValid());
        QVERIFY(QDir(work.path()).mkpath(QStringLiteral("fixtures/profile")));
        profileFolder = path(QStringLiteral("fixtures/profile"));
        // Each fixture name becomes both fixtures/<name>.fods and, after conversion,
        // fixtures/<name>.xls, which fixture() expects.
        const QList<std::pair<QString, const char *>> sources = {
            {QStringLiteral("sites"), kSiteList},
            {QStringLiteral("formula-last"), kFormulaLast},
            {QStringLiteral("formatted-last"), kFormattedLast},
            {QStringLiteral("merged-last"), kMergedLast},
        };
        QStringList fods;
        for (const auto &[name, body] : sources) {
            fods << path(QStringLiteral("fixtures/") + name + QStringLiteral(".fods"));
            QVERIFY(writeFile(fods.last(), QByteArray(kFodsHead) + body + kFodsTail));
        }
        QString error;
        // All four FODS files are converted in one LibreOffice run, with the xls files written
        // beside them.
        QVERIFY2(convertWithLibreOffice(fods, QStringLiteral("xls"), path(QStringLiteral("fixtures")), profileFolder, &error),
                 qPrintable(error));
        for (const auto &[name, body] : sources)
            QVERIFY2(QFile::exists(fixture(name)), qPrintable(name));

        // The site list again, encrypted by LibreOffice with a password.
        QVERIFY2(saveEncryptedWithLibreOffice(fods.first(), fixture(QStringLiteral("encrypted")), QStringLiteral("secret"),
                                              profileFolder, &error),
                 qPrintable(error));

        // A workbook that is not from LibreOffice. Its first sheet has 40 rows of a text and a
        // number, giving two row blocks of 32 and 8. The second sheet has one text at row 2,
        // column 1, giving a single block.
        XlsBook indexed;
        XlsSheet *first = indexed.addSheet(QStringLiteral("Indexed"));
        for (int row = 0; row < 40; ++row) {
            first->setText(row, 0, QStringLiteral("site %1").arg(row));
            first->setNumber(row, 1, row * 1.5);
        }
        indexed.addSheet(QStringLiteral("Second"))->setText(2, 1, QStringLiteral("second sheet"));
        const QByteArray stream = withRowIndex(indexed);
        QVERIFY(!stream.isEmpty());
        // The rewritten stream is packed as the Workbook stream of a compound file.
        QVERIFY(writeFile(fixture(QStringLiteral("indexed")), buildCompoundFile(QStringLiteral("Workbook"), stream)));
        const QJsonObject check = dumpWithXlrd(QStringLiteral("check"), fixture(QStringLiteral("indexed")), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(check.value("problems").toArray().size(), 0);   // the fixture itself is sound
    }

    void officeWorkbookKeepsFormulasAndFormatting()
    {
        QString error;
        // The fixture's cells, fonts, formats, merges, widths and streams as xlrd reads them
        // before the append, for comparison afterwards.
        const QJsonObject before = dumpWithXlrd(QStringLiteral("formats"), fixture(QStringLiteral("sites")), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        DeviceExportResult result;
        const QString file = appendedCopy(QStringLiteral("sites"), &result);
        QVERIFY2(!file.isEmpty(), qPrintable(deviceExportMessage(result) + result.detail));
        // The site list uses rows 0 to 2 (header, North, merged), so the devices start at row 3.
        QCOMPARE(result.firstRow, 3);

        // xlrd: every cell as it was (value, font weight, number format), the devices below
        // them, the merged cells, the column width, the second sheet and the other streams.
        const QJsonObject after = dumpWithXlrd(QStringLiteral("formats"), file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QJsonArray sheetsBefore = before.value("sheets").toArray();
        const QJsonArray sheetsAfter = after.value("sheets").toArray();
        QCOMPARE(sheetsAfter.size(), 2);
        const QJsonObject sites = sheetsAfter[0].toObject();
        const QJsonArray cellsBefore = sheetsBefore[0].toObject().value("cells").toArray();
        const QJsonArray cellsAfter = sites.value("cells").toArray();
        QVERIFY(cellsAfter.size() > cellsBefore.size());
        // Cells are compared by position. The old cells must come first and be unchanged, and the
        // appended ones follow them.
        for (int i = 0; i < cellsBefore.size(); ++i)
            QCOMPARE(cellsAfter[i], cellsBefore[i]);
        // Each cell is [row, column, type, value, font weight, number format]. Cell 0 is the
        // "Site" header, and 700 is the bold weight.
        QCOMPARE(cellsBefore[0].toArray()[4].toInt(), 700);   // the header is bold
        // Cells 0 to 3 are the header. Cells 4 to 7 are row 1 (North, 5, the formula, 12.5). So
        // cell 7 is the price in the two-decimal format, and cell 6 is C2 with 5*2+1 = 11.
        QCOMPARE(cellsBefore[7].toArray()[5].toString(), QStringLiteral("0.00"));
        QCOMPARE(cellsBefore[6].toArray()[3].toDouble(), 11.0);   // the formula's cached value
        QCOMPARE(sites.value("merged"), sheetsBefore[0].toObject().value("merged"));
        QCOMPARE(sites.value("merged").toArray().size(), 1);
        QCOMPARE(sites.value("widths"), sheetsBefore[0].toObject().value("widths"));
        QCOMPARE(sheetsAfter[1], sheetsBefore[1]);
        QJsonObject streamsBefore = before.value("streams").toObject();
        QJsonObject streamsAfter = after.value("streams").toObject();
        QVERIFY(streamsBefore.size() >= 3);   // LibreOffice adds summaries and an Ole stream
        // The Workbook stream must have changed. Every other stream (summaries, Ole) must have the
        // same size and hash as before.
        QVERIFY(streamsAfter.value("Workbook") != streamsBefore.value("Workbook"));
        streamsBefore.remove(QStringLiteral("Workbook"));
        streamsAfter.remove(QStringLiteral("Workbook"));
        QCOMPARE(streamsAfter, streamsBefore);
        // The new cells: texts in the plain cell format (not bold), in rows 3 and 4.
        QVector<QStringList> devices(2);
        for (int i = cellsBefore.size(); i < cellsAfter.size(); ++i) {
            const QJsonArray c = cellsAfter[i].toArray();
            // xlrd type 1 is a text cell, and weight 400 is a regular, non-bold font.
            QVERIFY(c[0].toInt() == 3 || c[0].toInt() == 4);
            QCOMPARE(c[2].toInt(), 1);
            QCOMPARE(c[4].toInt(), 400);
            // Row 3 maps to devices[0] and row 4 to devices[1]. Each row is padded with empty
            // strings up to the cell's column.
            QStringList &row = devices[c[0].toInt() - 3];
            while (row.size() <= c[1].toInt())
                row << QString();
            row[c[1].toInt()] = c[3].toString();
        }
        QCOMPARE(devices[0], columnsOf(twoDevices()[0]));
        // The second device has no version or date, so no cells were written for them. Only its
        // trimmed columns can be compared.
        QCOMPARE(devices[1], trimmed(columnsOf(twoDevices()[1])));

        // LibreOffice: the formulas are still formulas, with their values, and the cells and the
        // second sheet read back as before.
        QTemporaryDir out;
        QVERIFY(convertWithLibreOffice(file, QStringLiteral("fods"), out.path(), profileFolder, &error));
        // LibreOffice names the flat export after the appended copy.
        const QByteArray flat = fileBytes(out.filePath(QStringLiteral("sites-appended.fods")));
        QVERIFY(flat.contains(R"x(table:formula="of:=[.B2]*2+1")x"));
        QVERIFY(flat.contains(R"x(table:formula="of:=SUM([.B2])")x"));
        QVERIFY(flat.contains(R"(fo:font-weight="bold")"));
        QVERIFY(flat.contains(R"(table:number-columns-spanned="2")"));
        const auto csv = readWithLibreOffice({file}, out.filePath(QStringLiteral("csv")), profileFolder, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // readWithLibreOffice keys each sheet as the file's base name, a dash and the sheet name.
        const QVector<QStringList> lo = csv.value(QStringLiteral("sites-appended-Sites"));
        // Five rows: the header, North, the merged row and the two devices.
        QCOMPARE(lo.size(), 5);
        QCOMPARE(trimmed(lo[1]), (QStringList{"North", "5", "11", "12.5"}));
        QCOMPARE(trimmed(lo[2]), (QStringList{"merged", "", "5"}));
        QCOMPARE(trimmed(lo[3]), columnsOf(twoDevices()[0]));
        QCOMPARE(trimmed(lo[4]), trimmed(columnsOf(twoDevices()[1])));
        QCOMPARE(trimmed(csv.value(QStringLiteral("sites-appended-Notes")).value(0)), (QStringList{"keep me", "-7"}));

        // FreeXL reads the new rows and the second sheet too.
        const QVector<ReadSheet> freexl = readWithFreexl(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(freexl.size(), 2);
        QCOMPARE(freexl[0].rows.size(), 5);
        QCOMPARE(trimmed(freexl[0].rows[0]), (QStringList{"Site", "Count", "Twice plus one", "Price"}));
        QCOMPARE(trimmed(freexl[0].rows[3]), columnsOf(twoDevices()[0]));
        QCOMPARE(trimmed(freexl[0].rows[4]), trimmed(columnsOf(twoDevices()[1])));
        // FreeXL marks numbers with "#", so the second sheet's -7 reads "#-7".
        QCOMPARE(trimmed(freexl[1].rows.value(0)), (QStringList{"keep me", "#-7"}));
    }

    void onlyTheRecordsTheRowsNeedChange_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("made by LibreOffice") << QStringLiteral("sites");
        // Runs the check on a workbook whose sheets have INDEX and DBCELL records, so those
        // records must also be rewritten correctly.
        QTest::newRow("with row index blocks") << QStringLiteral("indexed");
    }

    void onlyTheRecordsTheRowsNeedChange()
    {
        // xlrd splits both streams into records: every record of the original is still there
        // byte for byte, but for the few the new rows change; the new ones are the rows' own.
        QFETCH(QString, name);
        const QString file = appendedCopy(name);
        QVERIFY(!file.isEmpty());
        QString error;
        // Each record is [type, data]. The same error string is reused for both dumps and checked
        // afterwards.
        const QJsonArray before = dumpWithXlrd(QStringLiteral("records"), fixture(name), &error).value("records").toArray();
        const QJsonArray after = dumpWithXlrd(QStringLiteral("records"), file, &error).value("records").toArray();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // A record is keyed by its type in hex and its data. Identical records are counted, so a
        // record that appears twice must still appear twice.
        auto keyOf = [](const QJsonValue &r) { return QString::number(r.toArray()[0].toInt(), 16) + u':' + r.toArray()[1].toString(); };
        QHash<QString, int> remaining;   // records of the new stream by type and data, counted
        for (const QJsonValue &r : after)
            ++remaining[keyOf(r)];
        const QSet<int> changeable = {biff::kSst, biff::kContinue, biff::kExtSst, biff::kDimensions, biff::kIndex, biff::kBoundSheet};
        QSet<int> changed;
        // Each original record uses up one matching record of the new stream. One without a match
        // is counted as changed, by type.
        for (const QJsonValue &r : before) {
            auto found = remaining.find(keyOf(r));
            if (found != remaining.end() && found.value() > 0)
                --found.value();
            else
                changed.insert(r.toArray()[0].toInt());
        }
        QStringList unexpected;
        // Only the shared strings and their continuation and index, the dimensions, the row index
        // and the sheet positions may differ from before.
        for (int type : changed - changeable)
            unexpected << QString::number(type, 16);
        QVERIFY2(unexpected.isEmpty(), qPrintable(QStringLiteral("records changed: ") + unexpected.join(u' ')));
        QSet<int> added;
        // Records of the new stream left unmatched are the added ones. They may be changed
        // versions of the changeable types, or new ROW, LABELSST and DBCELL records.
        for (auto r = remaining.cbegin(); r != remaining.cend(); ++r)
            if (r.value() > 0)
                added.insert(r.key().section(u':', 0, 0).toInt(nullptr, 16));
        QSet<int> allowed = changeable + QSet<int>{biff::kRow, biff::kLabelSst, biff::kDbCell};
        QVERIFY((added - allowed).isEmpty());
        // The devices are text, so at least one new text cell must have been added.
        QVERIFY(added.contains(biff::kLabelSst));

        // Every stream position recorded in the stream still points at what it must.
        const QJsonObject check = dumpWithXlrd(QStringLiteral("check"), file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(check.value("problems").toArray(), QJsonArray());
    }

    void indexedWorkbookReadsBack()
    {
        // The sheet split into row blocks gets blocks of its own for the devices; both sheets
        // read back whole with every reader.
        const QString file = appendedCopy(QStringLiteral("indexed"));
        QVERIFY(!file.isEmpty());
        QString error;
        const QVector<ReadSheet> xlrd = readWithXlrd(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QVector<ReadSheet> freexl = readWithFreexl(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QTemporaryDir out;
        const auto lo = readWithLibreOffice({file}, out.path(), profileFolder, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QVector<QStringList> loFirst = lo.value(QStringLiteral("indexed-appended-Indexed"));
        QCOMPARE(xlrd.size(), 2);
        QCOMPARE(freexl.size(), 2);
        // 42 rows: the 40 original ones and the two devices at rows 40 and 41.
        QCOMPARE(xlrd[0].rows.size(), 42);
        QCOMPARE(freexl[0].rows.size(), 42);
        QCOMPARE(loFirst.size(), 42);
        for (int row = 0; row < 40; ++row) {
            const QString site = QStringLiteral("site %1").arg(row);
            // xlrd rows are compared untrimmed because both columns are filled. For example, row 3
            // reads {"site 3", "#4.5"}.
            QCOMPARE(xlrd[0].rows[row], (QStringList{site, QStringLiteral("#") + QString::number(row * 1.5)}));
            QCOMPARE(trimmed(freexl[0].rows[row]), (QStringList{site, QStringLiteral("#") + QString::number(row * 1.5)}));
            QCOMPARE(trimmed(loFirst[row]).value(0), site);
        }
        for (int d = 0; d < 2; ++d) {
            const QStringList expected = trimmed(columnsOf(twoDevices()[d]));
            QCOMPARE(trimmed(xlrd[0].rows[40 + d]), expected);
            QCOMPARE(trimmed(freexl[0].rows[40 + d]), expected);
            QCOMPARE(trimmed(loFirst[40 + d]), expected);
        }
        // The second sheet's only text is at row 2, column 1, so the rows above it are empty and
        // column 0 reads "".
        QCOMPARE(trimmed(xlrd[1].rows.value(2)), (QStringList{"", "second sheet"}));
        QCOMPARE(trimmed(freexl[1].rows.value(2)), (QStringList{"", "second sheet"}));
        QCOMPARE(trimmed(lo.value(QStringLiteral("indexed-appended-Second")).value(2)), (QStringList{"", "second sheet"}));
    }

    void rowsFollowTheLastUsedRow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("firstRow");
        // The text is in row 0 and the formula in row 1, so the devices start at row 2.
        QTest::newRow("a formula alone") << QStringLiteral("formula-last") << 2;
        // Rows 1 and 2 are empty and row 3 holds only a filled cell, so the devices start at 4.
        QTest::newRow("a formatted empty cell") << QStringLiteral("formatted-last") << 4;
        // The merge covers rows 0 to 3, so the devices start at 4.
        QTest::newRow("merged cells reaching down") << QStringLiteral("merged-last") << 4;
    }

    void rowsFollowTheLastUsedRow()
    {
        QFETCH(QString, name);
        QFETCH(int, firstRow);
        DeviceExportResult result;
        const QString file = appendedCopy(name, &result);
        QVERIFY(!file.isEmpty());
        QCOMPARE(result.firstRow, firstRow);
        QString error;
        const QVector<ReadSheet> book = readWithXlrd(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The two devices are the last rows, so the sheet ends at firstRow + 2.
        QCOMPARE(book.value(0).rows.size(), firstRow + 2);
        QCOMPARE(book[0].rows[firstRow], columnsOf(twoDevices()[0]));
        // The text in row 0 must still be the first cell, so the export writes no header of its
        // own above a sheet already in use.
        QCOMPARE(book[0].rows.value(0).value(0), QStringLiteral("a"));   // no header above a used sheet
    }

    void refusalsLeaveTheFileAlone_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("detail");

        // Builds a compound file around ownBookWith's stream with one record edited.
        auto own = [](quint16 type, const std::function<void(QByteArray &, const biff::Record &)> &edit) {
            return buildCompoundFile(QStringLiteral("Workbook"), ownBookWith(type, edit));
        };
        // No record is edited, so this is an intact workbook that the looping and signed variants
        // start from.
        const QByteArray sound = own(biff::kEof, [](QByteArray &, const biff::Record &) {});
        QByteArray loopingFat = sound;
        // Our files end with their one FAT sector: its first entry now makes the stream's
        // first sector follow itself.
        put32(loopingFat, int(sound.size()) - 512, 0);

        CompoundDocument signedBook;
        QString error;
        QVERIFY2(readCompoundFile(sound, &signedBook, &error), qPrintable(error));
        CompoundEntry signature = CompoundEntry::make(QStringLiteral("_signatures"), CompoundEntry::Stream, 0xFFFFFFFF);
        signature.data = QByteArray(600, 's');
        // The new entry's index is the entry count before push_back, so this pointer names it.
        put32(signedBook.entries[1].raw, 72, quint32(signedBook.entries.size()));   // right sibling
        signedBook.entries.push_back(signature);

        QTest::newRow("encrypted by LibreOffice") << fileBytes(fixture(QStringLiteral("encrypted")))
                                                  << int(DeviceExportResult::Protected) << QStringLiteral("FILEPASS");
        QTest::newRow("encrypted (FILEPASS)") << own(biff::kBof, [](QByteArray &s, const biff::Record &r) {
            // A FILEPASS record is inserted right after the first BOF.
            s.insert(r.end(), record(biff::kFilePass, QByteArray::fromHex("000034120000")));
        }) << int(DeviceExportResult::Protected)
                                              << QStringLiteral("FILEPASS");
        QTest::newRow("FAT chain looping") << loopingFat << int(DeviceExportResult::NotAWorkbook) << QStringLiteral("looping");
        QTest::newRow("record past the end") << own(biff::kSst, [](QByteArray &s, const biff::Record &r) {
            // The SST record's length field is set to 0xFFFF, so its data would run past the end
            // of the stream.
            put16(s, r.offset + 2, 0xFFFF);
        }) << int(DeviceExportResult::NotAWorkbook)
                                             << QStringLiteral("past the end");
        QTest::newRow("sheet outside the stream") << own(biff::kBoundSheet, [](QByteArray &s, const biff::Record &r) {
            // The first sheet's stream position is moved far beyond the stream's size.
            put32(s, r.dataOffset(), 0x7FFFFFF0);
        }) << int(DeviceExportResult::NotAWorkbook)
                                                  << QStringLiteral("sheet");
        QTest::newRow("string count beyond the strings") << own(biff::kSst, [](QByteArray &s, const biff::Record &r) {
            // The SST's second count field is raised to 1000, more strings than the table holds.
            put32(s, r.dataOffset() + 4, 1000);
        }) << int(DeviceExportResult::NotAWorkbook) << QStringLiteral("shared string table");
        QTest::newRow("Excel 5.0 workbook (Book stream)")
            << buildCompoundFile(QStringLiteral("Book"), ownBookWith(biff::kEof, [](QByteArray &, const biff::Record &) {}))
            << int(DeviceExportResult::OlderFormat) << QStringLiteral("Book");
        QTest::newRow("BIFF5 in a Workbook stream") << own(biff::kBof, [](QByteArray &s, const biff::Record &r) {
            // The first BOF's version field now reads 0x0500.
            put16(s, r.dataOffset(), 0x0500);
        }) << int(DeviceExportResult::OlderFormat) << QStringLiteral("BIFF");
        QTest::newRow("first sheet a chart") << own(biff::kBoundSheet, [](QByteArray &s, const biff::Record &r) {
            // Changes data byte 5 of the first BOUNDSHEET, the byte this case uses to make the
            // first sheet a chart.
            s[r.dataOffset() + 5] = 2;
        }) << int(DeviceExportResult::NotAWorksheet)
                                             << QStringLiteral("first sheet");
        QTest::newRow("digitally signed") << writeCompoundFile(signedBook) << int(DeviceExportResult::Signed)
                                          << QStringLiteral("signed");
    }

    void refusalsLeaveTheFileAlone()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, status);
        QFETCH(QString, detail);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Data.xls"));
        // Every case writes its bytes to a fresh directory as Data.xls, so the listing check below
        // sees only files left by this export.
        QVERIFY(writeFile(file, contents));
        const QString before = sha256(fileBytes(file));

        const DeviceExportResult result = exportDevices(file, twoDevices());
        // Each refusal must report its own status and name its cause in the detail,
        // case-insensitively.
        QCOMPARE(int(result.status), status);
        QVERIFY2(result.detail.contains(detail, Qt::CaseInsensitive), qPrintable(result.detail));
        QVERIFY(deviceExportMessage(result).contains(QDir::toNativeSeparators(file)));
        // The file must be byte-identical after the refusal.
        QCOMPARE(sha256(fileBytes(file)), before);
        // No other file, hidden ones included, may be left in the directory.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Data.xls")});

        // The command line says why, too.
        const ProcessRun p = runProcess(quillmarkCli(), QStringList{QStringLiteral("xls-append"), file} + columnsOf(twoDevices()[0]));
        QVERIFY(p.finished);
        QCOMPARE(p.exitCode, 1);
        const QString err = QString::fromUtf8(p.err);
        QVERIFY2(err.contains(file) && err.contains(result.detail), qPrintable(err));
        QCOMPARE(sha256(fileBytes(file)), before);
    }
};

QTEST_GUILESS_MAIN(TestXlsAppend)
#include "tst_xlsappend.moc"
