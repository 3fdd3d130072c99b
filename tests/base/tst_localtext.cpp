// Device texts made safe for a table cell, a log line and a tab-separated line: what is escaped
// and what is kept.
#include "base/LocalText.h"

#include <QtTest>

// One table-driven slot compares escapedDeviceText with the text expected for display.
class TestLocalText : public QObject {
    Q_OBJECT
private slots:
    void deviceTextsAreEscaped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain MAC") << "00:12:34:56:78:9a"
                                   << "00:12:34:56:78:9a";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("tab") << "00:12\t34"
                             << "00:12\\t34";
        QTest::newRow("line breaks") << "a\nb\r\nc"
                                     << "a\\nb\\r\\nc";
        // Other control characters and DEL become \x with two uppercase hex digits, while tab,
        // line feed and carriage return keep their short escapes.
        QTest::newRow("other C0 and DEL") << QString("x\x01y\x1b[2Jz\x7f") << "x\\x01y\\x1B[2Jz\\x7F";
        // Doubling the backslash keeps the text "C:\t" from reading back as an escaped tab.
        QTest::newRow("backslash, so escapes read back") << "C:\\t"
                                                         << "C:\\\\t";
        QTest::newRow("C1 next line") << QString::fromUtf8("a\xc2\x85"
                                                           "b")
                                      << "a\\x85b";
        QTest::newRow("line and paragraph separators")
            << QString::fromUtf8("a\xe2\x80\xa8"
                                 "b\xe2\x80\xa9")
            << "a\\u{2028}b\\u{2029}";
        QTest::newRow("right-to-left override")
            << QString::fromUtf8("IPC\xe2\x80\xae"
                                 "txt.exe")
            << "IPC\\u{202E}txt.exe";
        QTest::newRow("format character beyond the BMP")
            << QString::fromUtf8("v1\xf3\xa0\x80\x81") << "v1\\u{E0001}";
        // The expected text equals the input: letters of other scripts and symbols pass unchanged.
        QTest::newRow("letters of any script are kept")
            << QString::fromUtf8("\xe6\x91\x84\xe5\x83\x8f\xe6\x9c\xba \xc3\xa9t\xc3\xa9 \xf0\x9f\x93\xb7")
            << QString::fromUtf8("\xe6\x91\x84\xe5\x83\x8f\xe6\x9c\xba \xc3\xa9t\xc3\xa9 \xf0\x9f\x93\xb7");
    }

    void deviceTextsAreEscaped()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(escapedDeviceText(text), shown);
    }
};

QTEST_GUILESS_MAIN(TestLocalText)
#include "tst_localtext.moc"
