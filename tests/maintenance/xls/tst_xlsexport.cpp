// Export of the device list to Excel 97-2003 workbooks, checked with independent readers
// (xlrd and LibreOffice) rather than with our own reader.
#include "XlsOracles.h"
#include "support/ProcessRun.h"
#include "maintenance/xls/CompoundFile.h"
#include "maintenance/DeviceExport.h"
#include "maintenance/xls/XlsBook.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QVector<DeviceExportRow> sampleDevices()
{
    // Three devices whose fields follow the order used by columnsOf: IP, port, MAC, cloud ID,
    // version, date. The second device has an empty version and date and a cloud ID that mixes
    // Chinese and Cyrillic, so both trailing-cell handling and two-byte text are exercised.
    return {
        {"192.168.1.10", "34567", "00:12:31:a0:0b:01", "9f2c41e0aa01b2c3", "V4.02.R11.34500140.12001", "2015-03-07"},
        {"192.168.1.11", "34567", "00:12:31:a0:0b:02", QString::fromUtf8("云台摄像机-Камера"), "", ""},
        {"10.1.2.3", "80", "00:12:31:a0:0b:03", QString::fromUtf8("正體中文ёЁ"), "V4.03.R11", "2016-11-30"},
    };
}

// Many distinct texts, so the shared string table spans several CONTINUE records, and a few
// texts long enough to be split across records: two-byte (Chinese), four-byte (surrogate
// pairs, at both parities) and one-byte characters.
QVector<DeviceExportRow> longTable(int count)
{
    QVector<DeviceExportRow> rows;
    // Each camera character is a surrogate pair, so 3999 of them take 7998 UTF-16 code units.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\xB7").repeated(3999);   // camera symbol
    for (int i = 0; i < count; ++i) {
        DeviceExportRow r{QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg(i / 256 % 256).arg(i % 256),
                          QString::number(34567 + i % 7), QStringLiteral("00:12:31:%1").arg(i, 6, 16, QLatin1Char('0')),
                          QString::fromUtf8("设备%1号").arg(i), QStringLiteral("V4.%1").arg(i % 3 ? i : 0),
                          QStringLiteral("2016-01-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0'))};
        // The first few rows replace the cloud ID with the long texts. Row 1 holds 2666 × 3 = 7998
        // Chinese characters, which is 15996 bytes at two bytes each and so just under the
        // 16000-byte cell limit checked in cellTextLimitIsInBytes.
        if (i == 1)
            r.cloudId = QString::fromUtf8("摄像机").repeated(2666);
        if (i == 2)
            r.cloudId = emoji;
        // The single leading Chinese character shifts every surrogate pair in this row by one code
        // unit relative to row 2. A split at a record boundary can therefore fall inside a pair.
        if (i == 3)
            r.cloudId = QString::fromUtf8("中") + emoji;
        // These are Latin-1 characters, so the one-byte count is twice the two-byte limit in
        // kMaxTextLength, and the row must still be accepted.
        if (i == 4)
            r.cloudId = QString::fromUtf8("é").repeated(2 * XlsSheet::kMaxTextLength);
        rows.append(r);
    }
    return rows;
}

QStringList columnsOf(const DeviceExportRow &r)
{
    // The column order must match deviceExportHeaders(), because expectedSheet puts these lists
    // under that header.
    return {r.ip, r.port, r.mac, r.cloudId, r.version, r.date};
}

// Rows as an exported sheet should read: the header, then the devices of every export.
QVector<QStringList> expectedSheet(const QVector<QVector<DeviceExportRow>> &exports)
{
    // The header appears once, even when several exports are listed. Appending to an existing
    // sheet must not repeat it.
    QVector<QStringList> rows{deviceExportHeaders()};
    for (const auto &e : exports)
        for (const DeviceExportRow &r : e)
            rows.append(columnsOf(r));
    return rows;
}

// Readers differ in how far they pad rows with empty cells; trailing empty cells don't count.
QVector<QStringList> trimmed(QVector<QStringList> rows)
{
    // Only the tail is trimmed. For example, ["a", "", "b", "", ""] becomes ["a", "", "b"], so an
    // empty cell between values still counts.
    for (QStringList &r : rows)
        while (!r.isEmpty() && r.last().isEmpty())
            r.removeLast();
    return rows;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened yields an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Succeeds only if every byte was written. An empty array writes 0 bytes and returns true,
    // which leaves an empty file; emptyFileBecomesWorkbook relies on this.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A workbook as LibreOffice writes it: two sheets, text (Cyrillic, Chinese), numbers, a date, a
// date and time and a time, with gaps.
const char *const kOfficeSheets = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:automatic-styles>
  <number:date-style style:name="N1"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
  <number:date-style style:name="N2"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/><number:text> </number:text><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:date-style>
  <number:time-style style:name="N3"><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:time-style>
  <style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>
  <style:style style:name="ce2" style:family="table-cell" style:data-style-name="N2"/>
  <style:style style:name="ce3" style:family="table-cell" style:data-style-name="N3"/>
 </office:automatic-styles>
 <office:body><office:spreadsheet>
  <table:table table:name="Devices">
   <table:table-row><table:table-cell office:value-type="string"><text:p>Site</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Count</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Installed</text:p></table:table-cell></table:table-row>
   <table:table-row><table:table-cell office:value-type="string"><text:p>Склад Ω</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="42"/><table:table-cell table:style-name="ce1" office:value-type="date" office:date-value="2024-02-29"/></table:table-row>
   <table:table-row><table:table-cell office:value-type="string"><text:p>仓库</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="3.25"/><table:table-cell/></table:table-row>
   <table:table-row/>
   <table:table-row><table:table-cell office:value-type="string"><text:p>last</text:p></table:table-cell><table:table-cell/><table:table-cell table:style-name="ce2" office:value-type="date" office:date-value="2023-06-01T08:30:15"/><table:table-cell/><table:table-cell/><table:table-cell/><table:table-cell/><table:table-cell office:value-type="float" office:value="123456789.5"/></table:table-row>
  </table:table>
  <table:table table:name="Notes ёж">
   <table:table-row><table:table-cell/><table:table-cell office:value-type="string"><text:p>keep me</text:p></table:table-cell></table:table-row>
   <table:table-row><table:table-cell office:value-type="float" office:value="-7"/><table:table-cell table:style-name="ce3" office:value-type="time" office:time-value="PT13H45M30S"/></table:table-row>
  </table:table>
 </office:spreadsheet></office:body></office:document>
)";

}   // namespace

// Test functions run in declaration order after initTestCase. They share the work folder and the
// LibreOffice-made workbook, while tests that need an untouched file make their own QTemporaryDir.
class TestXlsExport : public QObject {
    Q_OBJECT

    QTemporaryDir work;
    // Stays empty until initTestCase succeeds. appendToOfficeBook and libreOfficeReadsWhatWeWrite
    // copy this file and never write to it.
    QString officeBook;   // made by LibreOffice in initTestCase

    // Every path built here lies inside the temporary folder, which is removed with the test
    // object.
    QString path(const QString &name) const { return work.filePath(name); }

    // Exports the sample devices twice into a new file; returns its path.
    QString exportSampleTwice(const QString &name)
    {
        // Both exports go to the same path. The second one must read back and append to what the
        // first wrote.
        const QString file = path(name);
        const DeviceExportResult first = exportDevices(file, sampleDevices());
        const DeviceExportResult second = exportDevices(file, sampleDevices());
        // An empty path signals failure, so callers check isEmpty before using the result.
        if (first.status != DeviceExportResult::Saved || second.status != DeviceExportResult::Saved)
            return QString();
        return file;
    }

    QString appendToOfficeBook(const QString &name)
    {
        const QString file = path(name);
        // QFile::copy does not overwrite an existing target, so any leftover file is removed
        // first.
        QFile::remove(file);
        // Appends the sample devices to a copy of the LibreOffice workbook. On failure the
        // original file is still intact.
        if (!QFile::copy(officeBook, file) || exportDevices(file, sampleDevices()).status != DeviceExportResult::Saved)
            return QString();
        return file;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(work.isValid());
        // The profile folder is passed to every LibreOffice call in this class, here and in
        // libreOfficeReadsWhatWeWrite.
        QVERIFY(QDir(work.path()).mkpath(QStringLiteral("office/profile")));
        const QString fods = path(QStringLiteral("office/Site list.fods"));
        // The flat XML text is written byte for byte, and LibreOffice converts it to .xls in the
        // office folder.
        QVERIFY(writeFile(fods, kOfficeSheets));
        QString error;
        QVERIFY2(convertWithLibreOffice(fods, QStringLiteral("xls"), path(QStringLiteral("office")),
                                        path(QStringLiteral("office/profile")), &error),
                 qPrintable(error));
        // The converted file takes the base name of the input with the xls extension, as the check
        // on the next line requires.
        officeBook = path(QStringLiteral("office/Site list.xls"));
        QVERIFY(QFile::exists(officeBook));
    }

    void exportingTwiceKeepsOneHeader()
    {
        // The folder name is not ASCII, so reopening the file for the second export must pass
        // the path through correctly.
        QVERIFY(QDir(work.path()).mkpath(QString::fromUtf8("设备")));
        const QString file = path(QString::fromUtf8("设备/Data.xls"));

        // In a new file the header takes row 0, so the devices start at row 1.
        DeviceExportResult result = exportDevices(file, sampleDevices());
        QCOMPARE(result.status, DeviceExportResult::Saved);
        QCOMPARE(result.firstRow, 1);
        QCOMPARE(deviceExportMessage(result), QStringLiteral("Export Data Successful"));
        QString error;
        QVector<ReadSheet> book = readWithXlrd(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(book.size(), 1);
        QCOMPARE(book[0].name, QStringLiteral("Sheet1"));
        QCOMPARE(trimmed(book[0].rows), trimmed(expectedSheet({sampleDevices()})));

        result = exportDevices(file, sampleDevices());
        QCOMPARE(result.status, DeviceExportResult::Saved);
        // Row 4 follows the header and the three devices of the first export. This shows that the
        // second export found the existing rows and added no second header.
        QCOMPARE(result.firstRow, 4);
        book = readWithXlrd(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(book.size(), 1);
        QCOMPARE(trimmed(book[0].rows), trimmed(expectedSheet({sampleDevices(), sampleDevices()})));
        // The device without a version has no HW and date cells at all.
        QCOMPARE(book[0].rows[2].size(), 4);
    }

    void emptyTableCreatesNoFile()
    {
        const QString file = path(QStringLiteral("empty.xls"));
        // Exporting zero rows counts as success with the normal message, but no file is created.
        const DeviceExportResult result = exportDevices(file, {});
        QCOMPARE(result.status, DeviceExportResult::NothingToExport);
        QVERIFY(result.succeeded());
        QCOMPARE(deviceExportMessage(result), QStringLiteral("Export Data Successful"));
        QVERIFY(!QFile::exists(file));
    }

    void emptyFileBecomesWorkbook()
    {
        // An empty file holds nothing to keep (a file made ready by hand, say).
        const QString file = path(QStringLiteral("made-by-touch.xls"));
        QVERIFY(writeFile(file, QByteArray()));
        QCOMPARE(exportDevices(file, sampleDevices()).status, DeviceExportResult::Saved);
        QString error;
        const QVector<ReadSheet> book = readWithXlrd(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(trimmed(book.value(0).rows), trimmed(expectedSheet({sampleDevices()})));
    }

    void loneSurrogateIsReplaced()
    {
        // Readers reject unpaired UTF-16 surrogates; one must not make the file unreadable.
        QVector<DeviceExportRow> rows = sampleDevices();
        // 0xD83D is a high surrogate with no low surrogate after it.
        rows[0].cloudId = QStringLiteral("ab") + QChar(0xD83D) + QStringLiteral("cd");
        const QString file = path(QStringLiteral("surrogate.xls"));
        QCOMPARE(exportDevices(file, rows).status, DeviceExportResult::Saved);
        // The second export reads back the text written by the first, so the replaced character
        // must also survive a round trip through the exporter's own reader.
        QCOMPARE(exportDevices(file, rows).status, DeviceExportResult::Saved);
        QString error;
        const QVector<ReadSheet> book = readWithXlrd(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QString replaced = QStringLiteral("ab") + QChar(QChar::ReplacementCharacter) + QStringLiteral("cd");
        // Row 1 is the first device of the first export. Row 4 is the first device of the second
        // export, placed after the header and three devices.
        QCOMPARE(book.value(0).rows.value(1).value(3), replaced);
        QCOMPARE(book.value(0).rows.value(4).value(3), replaced);
    }

    void officeWorkbookKeepsEveryCell()
    {
        QString error;
        const QVector<ReadSheet> before = readWithXlrd(officeBook, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(before.size(), 2);
        // This checks that the value is still typed as a date after the append.
        QCOMPARE(before[0].rows.value(1).value(2), QStringLiteral("@45351"));   // read as a date

        // No header is expected below LibreOffice's data. The expected rows are xlrd's reading of
        // the unchanged book followed by the plain device columns.
        const QString file = appendToOfficeBook(QStringLiteral("office-appended.xls"));
        QVERIFY(!file.isEmpty());
        const QVector<ReadSheet> after = readWithXlrd(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(after.size(), 2);
        QCOMPARE(after[0].name, before[0].name);
        QCOMPARE(after[1].name, before[1].name);

        // The devices follow the last used row, without a header; nothing else changes.
        QVector<QStringList> expected = before[0].rows;
        for (const DeviceExportRow &r : sampleDevices())
            expected.append(columnsOf(r));
        QCOMPARE(trimmed(after[0].rows), trimmed(expected));
        // The second sheet gets no devices and must read back identical.
        QCOMPARE(trimmed(after[1].rows), trimmed(before[1].rows));
    }

    void longTableSurvivesContinueRecords()
    {
        const QString file = path(QStringLiteral("long.xls"));
        // 2500 rows give 2500 distinct texts per column group, far more than one record holds.
        const QVector<DeviceExportRow> rows = longTable(2500);
        QCOMPARE(exportDevices(file, rows).status, DeviceExportResult::Saved);
        // The second export must parse the shared string table of the first, including text split
        // across CONTINUE records, to find where to append.
        QCOMPARE(exportDevices(file, rows).status, DeviceExportResult::Saved);   // reads our own file back
        QString error;
        const QVector<ReadSheet> book = readWithXlrd(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(book.size(), 1);
        const QVector<QStringList> expected = trimmed(expectedSheet({rows, rows}));
        const QVector<QStringList> actual = trimmed(book[0].rows);
        QCOMPARE(actual.size(), expected.size());
        // Rows are compared one at a time, so a failure names the first row that differs.
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(actual[i] == expected[i], qPrintable(QStringLiteral("row %1 differs").arg(i)));
    }

    void failuresLeaveFileUnchanged_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QVector<DeviceExportRow>>("rows");
        QTest::addColumn<int>("status");

        // This is a valid one-sheet workbook whose cell must remain after a refused export.
        const QByteArray workbook = [] {
            XlsBook book;
            book.addSheet(QStringLiteral("Sheet1"))->setText(0, 0, QStringLiteral("user's data"));
            return buildCompoundFile(QStringLiteral("Workbook"), book.workbookStream());
        }();
        const QByteArray fullSheet = [] {
            XlsBook book;
            // The only cell sits in the last row a sheet allows, so there is no room to append a
            // single device.
            book.addSheet(QStringLiteral("Sheet1"))->setText(XlsSheet::kMaxRows - 1, 0, QStringLiteral("last row"));
            return buildCompoundFile(QStringLiteral("Workbook"), book.workbookStream());
        }();
        // The same workbook marked as protected with a password (a FILEPASS record after BOF).
        const QByteArray protectedBook = [] {
            XlsBook book;
            book.addSheet(QStringLiteral("Sheet1"))->setText(0, 0, QStringLiteral("user's data"));
            QByteArray stream = book.workbookStream();
            stream.insert(20, QByteArray::fromHex("2f000600000034120000"));
            return buildCompoundFile(QStringLiteral("Workbook"), stream);
        }();
        QVector<DeviceExportRow> tooLong = sampleDevices();
        // This is one two-byte character more than kMaxTextLength, which is rejected as
        // RowRejected without touching the stored workbook.
        tooLong[1].cloudId = QString(XlsSheet::kMaxTextLength + 1, QChar(0x6587));

        // These are the failure cases: plain text, a compound file whose only stream is not named
        // Workbook, a workbook cut in half, a password-protected book, a full sheet, and a row too
        // long for a cell. The status is stored and compared as int.
        QTest::newRow("text file") << QByteArray("IP,Port\n192.168.1.10,34567\n") << sampleDevices()
                                   << int(DeviceExportResult::NotAWorkbook);
        QTest::newRow("compound file without a workbook")
            << buildCompoundFile(QStringLiteral("Contents"), QByteArray(5000, 'a')) << sampleDevices()
            << int(DeviceExportResult::NotAWorkbook);
        QTest::newRow("truncated workbook") << workbook.left(workbook.size() / 2) << sampleDevices()
                                            << int(DeviceExportResult::NotAWorkbook);
        QTest::newRow("protected with a password") << protectedBook << sampleDevices()
                                                   << int(DeviceExportResult::Protected);
        QTest::newRow("sheet full") << fullSheet << sampleDevices() << int(DeviceExportResult::SheetFull);
        QTest::newRow("text too long for a cell") << workbook << tooLong << int(DeviceExportResult::RowRejected);
    }

    // A cell takes 16000 bytes of text: as many Latin-1 characters, half as many others; the
    // message for a longer text says so and names its row.
    void cellTextLimitIsInBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("saved");
        // 0xE9 is a Latin-1 character, so 16000 of them take exactly 16000 bytes. 8000 Chinese
        // characters also reach 16000 bytes at two bytes each.
        QTest::newRow("16000 Latin-1 characters") << QString(16000, QChar(0xe9)) << true;
        QTest::newRow("16001 Latin-1 characters") << QString(16001, QLatin1Char('a')) << false;
        QTest::newRow("8000 Chinese characters") << QString(8000, QChar(0x6587)) << true;
        QTest::newRow("8001 Chinese characters") << QString(8001, QChar(0x6587)) << false;
    }

    void cellTextLimitIsInBytes()
    {
        QFETCH(QString, text);
        QFETCH(bool, saved);
        // Each data row gets a fresh folder, so each export starts from a file that does not
        // exist.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Data.xls"));
        QVector<DeviceExportRow> rows = sampleDevices();
        // rows[1] is the second device, and the message for a rejected text names row 2.
        rows[1].cloudId = text;
        const DeviceExportResult result = exportDevices(file, rows);
        QCOMPARE(result.succeeded(), saved);
        if (saved)
            return;
        // The message carries the path in native separators, so on Windows it shows backslashes.
        QCOMPARE(deviceExportMessage(result),
                 QStringLiteral("Cannot export to %1: row 2 holds a text too long for a cell, which takes 16000 bytes "
                                "(as many characters of Western European text, half as many of other scripts). The "
                                "file was left unchanged.")
                     .arg(QDir::toNativeSeparators(file)));
    }

    void failuresLeaveFileUnchanged()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QVector<DeviceExportRow>, rows);
        QFETCH(int, status);

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Data.xls"));
        // The contents are written before the export, and fileBytes compares the file against them
        // afterwards.
        QVERIFY(writeFile(file, contents));

        const DeviceExportResult result = exportDevices(file, rows);
        QCOMPARE(int(result.status), status);
        QVERIFY(!result.succeeded());
        const QString message = deviceExportMessage(result);
        QVERIFY2(message.contains(QDir::toNativeSeparators(file)), qPrintable(message));
        // The bytes must be identical, not just readable. Listing the folder with hidden files
        // included also shows that no temporary or side file was left behind.
        QCOMPARE(fileBytes(file), contents);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Data.xls")});
    }

    void unwritablePlacesAreReported()
    {
        // A folder where the file should be, and a file in a folder that does not exist.
        QTemporaryDir dir;
        // A folder with the file's name is reported as NotAWorkbook rather than as a failure to
        // save.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Data.xls")));
        DeviceExportResult result = exportDevices(dir.filePath(QStringLiteral("Data.xls")), sampleDevices());
        QCOMPARE(result.status, DeviceExportResult::NotAWorkbook);

        const QString missing = dir.filePath(QStringLiteral("no such folder/Data.xls"));
        result = exportDevices(missing, sampleDevices());
        // The parent folder is missing, so saving fails. The result carries a non-empty detail,
        // and no file appears.
        QCOMPARE(result.status, DeviceExportResult::SaveFailed);
        QVERIFY(deviceExportMessage(result).contains(QDir::toNativeSeparators(missing)));
        QVERIFY(!result.detail.isEmpty());
        QVERIFY(!QFile::exists(missing));
    }

    void cliAppendsLikeTheExport()
    {
        const QString viaCli = path(QStringLiteral("cli.xls"));
        const QString viaExport = path(QStringLiteral("cli-reference.xls"));
        // For each device the CLI appends one row to one file while exportDevices appends the same
        // row to another. Both files grow through the same series of appends.
        for (const DeviceExportRow &r : sampleDevices()) {
            const ProcessRun p = runProcess(quillmarkCli(), QStringList{QStringLiteral("xls-append"), viaCli} + columnsOf(r));
            QVERIFY(p.finished);
            QCOMPARE(p.exitCode, 0);
            QCOMPARE(exportDevices(viaExport, {r}).status, DeviceExportResult::Saved);
        }
        // Byte equality shows that the CLI and the export produce the very same workbook after
        // three appends.
        QCOMPARE(fileBytes(viaCli), fileBytes(viaExport));

        // A file that is not a workbook: refused, named, untouched.
        const QString notes = path(QStringLiteral("notes.xls"));
        QVERIFY(writeFile(notes, "not a workbook"));
        ProcessRun p = runProcess(quillmarkCli(), QStringList{QStringLiteral("xls-append"), notes} + columnsOf(sampleDevices()[0]));
        QVERIFY(p.finished);
        // A file that is not a workbook gives exit code 1, an error naming the path, and unchanged
        // bytes.
        QCOMPARE(p.exitCode, 1);
        QVERIFY(QString::fromUtf8(p.err).contains(notes));
        QCOMPARE(fileBytes(notes), QByteArray("not a workbook"));

        // With only one value after the path, the CLI exits with 2, which is distinct from the
        // refusal code 1.
        p = runProcess(quillmarkCli(), {QStringLiteral("xls-append"), notes, QStringLiteral("1.2.3.4")});
        QVERIFY(p.finished);
        QCOMPARE(p.exitCode, 2);
    }

    void compoundFileReadsBack_data()
    {
        QTest::addColumn<int>("size");
        // Sizes below 4096 read back padded with zeros to 4096 bytes. A size of 4097 gets no
        // padding.
        QTest::newRow("short stream, padded") << 10;
        QTest::newRow("one sector over the padding") << 4097;
        // More FAT sectors than the header lists: needs DIFAT sectors.
        QTest::newRow("large stream") << 109 * 128 * 512 + 1;
    }

    void compoundFileReadsBack()
    {
        QFETCH(int, size);
        QByteArray stream(size, '\0');
        for (int i = 0; i < size; ++i)
            stream[i] = char((i * 7 + i / 512) & 0xFF);
        const QString file = path(QStringLiteral("stream.cfb"));
        QVERIFY(writeFile(file, buildCompoundFile(QStringLiteral("Workbook"), stream)));
        QString error;
        const QJsonObject read = streamWithXlrd(file, QStringLiteral("Workbook"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // For size 10 the expected stream is 10 pattern bytes plus 4086 zeros, 4096 bytes in all.
        // For size 4097, std::max gives 0 and nothing is added.
        const QByteArray expected = stream + QByteArray(std::max(0, 4096 - size), '\0');
        QCOMPARE(read.value("size").toInt(), expected.size());
        QCOMPARE(read.value("sha1").toString(),
                 QString::fromLatin1(QCryptographicHash::hash(expected, QCryptographicHash::Sha1).toHex()));
    }

    void libreOfficeReadsWhatWeWrite()
    {
        // One LibreOffice run for every file (it takes seconds to start).
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("csv")));
        const QString twice = exportSampleTwice(QStringLiteral("lo-twice.xls"));
        // An empty result from either helper is only checked after all files are made.
        const QString appended = appendToOfficeBook(QStringLiteral("lo-appended.xls"));
        const QString original = path(QStringLiteral("lo-original.xls"));
        QFile::remove(original);
        // An untouched copy of the LibreOffice workbook is read in the same run. The appended file
        // is then compared with LibreOffice's own reading of the original rather than with xlrd's.
        QVERIFY(QFile::copy(officeBook, original));
        const QString longFile = path(QStringLiteral("lo-long.xls"));
        const QVector<DeviceExportRow> rows = longTable(300);
        QCOMPARE(exportDevices(longFile, rows).status, DeviceExportResult::Saved);
        QVERIFY(!twice.isEmpty() && !appended.isEmpty());

        QString error;
        // Results are keyed by the file's base name, a hyphen and the sheet name, such as
        // "lo-twice-Sheet1".
        const auto sheets = readWithLibreOffice({twice, appended, original, longFile}, dir.filePath(QStringLiteral("csv")),
                                                path(QStringLiteral("office/profile")), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        QCOMPARE(trimmed(sheets.value(QStringLiteral("lo-twice-Sheet1"))),
                 trimmed(expectedSheet({sampleDevices(), sampleDevices()})));
        // Only one export is made here, so the sheet holds one header and the 300 rows.
        QCOMPARE(trimmed(sheets.value(QStringLiteral("lo-long-Sheet1"))), trimmed(expectedSheet({rows})));

        QVector<QStringList> expected = sheets.value(QStringLiteral("lo-original-Devices"));
        QVERIFY(!expected.isEmpty());
        for (const DeviceExportRow &r : sampleDevices())
            expected.append(columnsOf(r));
        QCOMPARE(trimmed(sheets.value(QStringLiteral("lo-appended-Devices"))), trimmed(expected));
        const QString notes = QString::fromUtf8("Notes ёж");
        // The original's Notes sheet must not be empty, so the equality check after it cannot pass
        // on two missing entries.
        QVERIFY(!sheets.value(QStringLiteral("lo-original-") + notes).isEmpty());
        QCOMPARE(sheets.value(QStringLiteral("lo-appended-") + notes), sheets.value(QStringLiteral("lo-original-") + notes));
    }
};

// The tests need no GUI application object. The moc include below supplies the meta-object code
// for the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TestXlsExport)
#include "tst_xlsexport.moc"
