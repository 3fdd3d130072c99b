// CSV reading and writing: the reader against a table of texts, the writer read back by
// Python's csv module (an independent reader) and by our own reader.
#include "base/CsvText.h"
#include "maintenance/DeviceCsvExport.h"
#include "support/ProcessRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

// Every slot calls readCsv directly, and writtenTextReadsBackElsewhere also writes a file through
// exportDevicesCsv and runs /usr/bin/python3, so that slot needs Python on the machine.
class TestCsvText : public QObject {
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void limits();
    void writtenTextReadsBackElsewhere();
};

void TestCsvText::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // An expected text that begins with '!' is a refusal: the line readCsv reports, a colon, then
    // its problem text, rebuilt in read() with "!%1:%2".
    QTest::addColumn<QString>("expected");   // records joined by " / ", fields by "|"; or "!line:problem"

    QTest::newRow("plain, LF") << QByteArray("a,b\n1,2\n") << "a|b / 1|2";
    QTest::newRow("CRLF, no final line end") << QByteArray("a,b\r\n1,2") << "a|b / 1|2";
    // The row checks that the byte-order mark at the start does not end up inside the first header
    // field.
    QTest::newRow("BOM dropped") << QByteArray("\xEF\xBB\xBFMAC,IP\r\n") << "MAC|IP";
    // With semicolons between the fields, a comma is ordinary text, so "1,5" stays one field.
    QTest::newRow("semicolons") << QByteArray("a;b;c\n1,5;2;3\n") << "a|b|c / 1,5|2|3";
    QTest::newRow("quotes, separators, doubled quotes")
        << QByteArray("n,note\n1,\"Yard, \"\"north\"\" gate\"\n") << "n|note / 1|Yard, \"north\" gate";
    QTest::newRow("line break inside quotes; lines counted on")
        << QByteArray("a,b\n\"x\ny\",2\n3,\"4") << "!4:a quote is left open";
    // The empty line adds no record, while ",," is a record of three empty fields, shown as "||".
    QTest::newRow("empty fields, blank lines skipped") << QByteArray("a,,b\n\n,,\n") << "a||b / ||";
    QTest::newRow("UTF-8 text") << QByteArray("名前,x\n") << "名前|x";
    QTest::newRow("quote inside an unquoted field") << QByteArray("a,b\n1,x\"y\n") << "!2:a quote inside a field that does not begin with one";
    QTest::newRow("text after the closing quote") << QByteArray("a\n\"x\"y\n") << "!2:text after the closing quote of a field";
    // Only the third line holds bytes that are not UTF-8, and the problem is reported on that
    // line.
    QTest::newRow("not UTF-8 on line 3") << QByteArray("a\nb\n\xFF\xFE\n") << "!3:the text is not UTF-8";
    QTest::newRow("lone carriage return") << QByteArray("a\rb\n") << "!1:a carriage return outside quotes that does not end the line";
}

void TestCsvText::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    const CsvTable table = readCsv(bytes);
    if (expected.startsWith(QLatin1Char('!'))) {
        // A refused table keeps no records at all, not even the ones read before the problem line.
        QVERIFY(!table.ok);
        QVERIFY(table.records.isEmpty());
        QCOMPARE(QStringLiteral("!%1:%2").arg(table.problemLine).arg(table.problem), expected);
        return;
    }
    QVERIFY2(table.ok, qPrintable(table.problem));
    QStringList records;
    for (const CsvRecord &record : table.records)
        records << record.fields.join(QLatin1Char('|'));
    QCOMPARE(records.join(QLatin1String(" / ")), expected);
}

void TestCsvText::limits()
{
    // Each limit is small enough for a few bytes to cross it; the first call shows that three
    // records of two fields, exactly at the limits, still pass.
    CsvLimits limits;
    limits.maxRecords = 3;
    limits.maxFields = 2;
    limits.maxFieldChars = 4;
    limits.maxBytes = 64;
    QVERIFY(readCsv("a,b\nc,d\ne,f\n", limits).ok);
    const struct {
        QByteArray bytes;
        int line;
        const char *problem;
    } cases[] = {
        {"a,b\nc,d\ne,f\ng,h\n", 4, "the file has more than 3 lines"},
        {"a,b\nc,d,e\n", 2, "a line has more than 2 fields"},
        {"a,b\nc,\"de\nfgh\"\n", 3, "a field is longer than 4 characters"},
        {QByteArray(65, 'a'), 0, "the file is larger than 64 bytes"},
    };
    for (const auto &c : cases) {
        const CsvTable table = readCsv(c.bytes, limits);
        QVERIFY(!table.ok);
        QCOMPARE(table.problemLine, c.line);
        QCOMPARE(table.problem, QString::fromLatin1(c.problem));
    }
}

void TestCsvText::writtenTextReadsBackElsewhere()
{
    // Rows that give six values leave the last field (RTSP) empty, as the trailing "" in the
    // expected records shows; the texts hold a separator, quotes, a leading blank, a line break
    // and leading "=", "-" and "@".
    const QVector<DeviceExportRow> rows = {
        {"10.0.0.9", "34567", "00:12:34:56:00:09", "a,b", "V1 \"beta\"", "2020-02-29"},
        {"10.0.0.10", "1", "00:12:34:56:00:0a", " lead", "=cmd|' /C calc'!A0", "line\nbreak"},
        {"10.0.0.11", "2", "", "", "-2+3", "@SUM(A1)", "rtsp://10.0.0.11:554/main rtsp://10.0.0.11:554/sub"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("devices.csv"));
    const DeviceCsvResult saved = exportDevicesCsv(path, rows);
    QVERIFY2(saved.saved, qPrintable(saved.error));

    // Python's csv module, the way a spreadsheet script reads it.
    const ProcessRun python = runProcess(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import csv,json,sys; print(json.dumps(list(csv.reader(open(sys.argv[1], "
                        "newline='', encoding='utf-8')))))"),
         path});
    QVERIFY2(python.succeeded(), python.err.constData());
    const QJsonArray records = QJsonDocument::fromJson(python.out).array();
    // The header plus the three device rows.
    QCOMPARE(records.size(), 4);
    QCOMPARE(records[0].toArray().toVariantList(),
             QVariantList({"IP Address", "Port", "Mac Address", "CloudID", "Version", "Date", "RTSP"}));
    QCOMPARE(records[1].toArray().toVariantList(),
             QVariantList({"10.0.0.9", "34567", "00:12:34:56:00:09", "a,b", "V1 \"beta\"", "2020-02-29", ""}));
    // Texts a spreadsheet would run as formulas begin with an apostrophe.
    QCOMPARE(records[2].toArray().toVariantList(),
             QVariantList({"10.0.0.10", "1", "00:12:34:56:00:0a", " lead", "'=cmd|' /C calc'!A0", "line\nbreak", ""}));
    QCOMPARE(records[3].toArray().toVariantList(), QVariantList({"10.0.0.11", "2", "", "", "'-2+3", "'@SUM(A1)",
                                                                 "rtsp://10.0.0.11:554/main rtsp://10.0.0.11:554/sub"}));

    // Our reader agrees, record lines included.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const CsvTable table = readCsv(file.readAll());
    QVERIFY(table.ok);
    QCOMPARE(table.records.size(), 4);
    QCOMPARE(table.records[3].line, 5);   // the line break inside row 2's date moved it on
    QCOMPARE(table.records[2].fields[5], QStringLiteral("line\nbreak"));
}

QTEST_GUILESS_MAIN(TestCsvText)
#include "tst_csvtext.moc"
