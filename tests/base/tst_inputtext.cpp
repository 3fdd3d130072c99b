// The one strict reading of numbers typed by a person, and how a value is quoted in a message.
#include "base/InputText.h"

#include <QtTest>

// Every row goes through both parseWholeNumber and wholeNumberProblem, which must agree: parsing
// succeeds exactly when the problem text is empty.
class TestInputText : public QObject {
    Q_OBJECT
private slots:
    void wholeNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hex");   // NumberBase::DecimalOrHex
        QTest::addColumn<quint64>("max");
        // The problem is the wording that follows the quoted value in a message; the command-line
        // tests show it after texts such as "PORT '70000'".
        QTest::addColumn<QString>("problem");   // empty: accepted
        QTest::addColumn<quint64>("value");
        QTest::newRow("decimal") << "34567" << false << quint64(65535) << "" << quint64(34567);
        QTest::newRow("zero") << "0" << false << quint64(10) << "" << quint64(0);
        // A leading zero does not switch to another base: "010" reads as ten.
        QTest::newRow("leading zeros are decimal") << "010" << false << quint64(100) << "" << quint64(10);
        QTest::newRow("at the maximum") << "65535" << false << quint64(65535) << "" << quint64(65535);
        QTest::newRow("over the maximum") << "65536" << false << quint64(65535) << "is out of range (0 to 65535)"
                                          << quint64(0);
        // Twenty nines have no more digits than the largest 64-bit value but exceed it, so the
        // text is a number out of range.
        QTest::newRow("over 64 bits") << "99999999999999999999" << false << quint64(UINT64_MAX)
                                      << "is out of range (0 to 18446744073709551615)" << quint64(0);
        // Twenty-one digits are refused as not a number even though their value is 1; the largest
        // 64-bit value, 18446744073709551615, has twenty digits.
        QTest::newRow("21 digits") << "000000000000000000001" << false << quint64(10) << "is not a number" << quint64(0);
        QTest::newRow("empty") << "" << false << quint64(10) << "is not a number" << quint64(0);
        QTest::newRow("leading blank") << " 1" << false << quint64(10) << "is not a number" << quint64(0);
        QTest::newRow("trailing blank") << "1 " << false << quint64(10) << "is not a number" << quint64(0);
        QTest::newRow("plus") << "+1" << false << quint64(10) << "is not a number" << quint64(0);
        QTest::newRow("minus") << "-1" << false << quint64(10) << "is not a number" << quint64(0);
        QTest::newRow("exponent") << "1e3" << false << quint64(10000) << "is not a number" << quint64(0);
        // Only ASCII digits count; a digit from another script is not a number.
        QTest::newRow("Arabic-Indic digit") << QString(QChar(0x0661)) << false << quint64(10) << "is not a number"
                                            << quint64(0);
        // Without DecimalOrHex the 0x prefix is just a character that is not a digit.
        QTest::newRow("hex where decimal") << "0x10" << false << quint64(100) << "is not a number" << quint64(0);
        QTest::newRow("hex") << "0x34770000" << true << quint64(UINT32_MAX) << "" << quint64(0x34770000);
        // The prefix and the hex digits may each be upper or lower case.
        QTest::newRow("hex capital") << "0XfF" << true << quint64(UINT32_MAX) << "" << quint64(255);
        QTest::newRow("decimal where hex allowed") << "16" << true << quint64(UINT32_MAX) << "" << quint64(16);
        QTest::newRow("hex without digits") << "0x" << true << quint64(UINT32_MAX) << "is not a number" << quint64(0);
        QTest::newRow("hex with blank") << "0x 10" << true << quint64(UINT32_MAX) << "is not a number" << quint64(0);
        // When hex is allowed, the range in the message is written in hex with the 0x prefix.
        QTest::newRow("hex over 32 bits") << "0x100000000" << true << quint64(UINT32_MAX)
                                          << "is out of range (0x0 to 0xffffffff)" << quint64(0);
    }

    void wholeNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, hex);
        QFETCH(quint64, max);
        QFETCH(QString, problem);
        QFETCH(quint64, value);
        const NumberBase base = hex ? NumberBase::DecimalOrHex : NumberBase::Decimal;
        // read starts at 12345 so that the refused rows can show parseWholeNumber leaves its
        // output unchanged.
        uint64_t read = 12345;
        QCOMPARE(parseWholeNumber(text, base, 0, max, &read), problem.isEmpty());
        QCOMPARE(wholeNumberProblem(text, base, 0, max), problem);
        if (problem.isEmpty())
            QCOMPARE(quint64(read), value);
        else
            QCOMPARE(read, uint64_t(12345));   // left as it was
    }

    void belowTheMinimum()
    {
        uint64_t read = 0;
        QVERIFY(!parseWholeNumber("0", NumberBase::Decimal, 1, 65535, &read));
        // The minimum appears in the range text, here 1 instead of 0.
        QCOMPARE(wholeNumberProblem("0", NumberBase::Decimal, 1, 65535), QString("is out of range (1 to 65535)"));
    }

    void quoting()
    {
        // The value is wrapped in single quotes, which keeps a leading blank visible in the
        // message.
        QCOMPARE(quotedInput(" 0x10"), QString("' 0x10'"));
        QCOMPARE(quotedInput(""), QString("''"));
        // The line break, the escape character, the quote and the backslash each become \x and two
        // lowercase hex digits, so the quoted text stays on one line and its closing quote cannot
        // be confused with one inside; the printable "[2J" after the escape character is kept.
        QCOMPARE(quotedInput("a\nb\x1b[2Jc'\\"), QString("'a\\x0ab\\x1b[2Jc\\x27\\x5c'"));
        // Letters outside ASCII are kept as they are.
        QCOMPARE(quotedInput(QString::fromUtf8("été")), QString::fromUtf8("'été'"));
        QCOMPARE(quotedInput(QString(QChar(0xDCFF))), QString("'\\xff'"));   // a raw byte of argv
    }
};

QTEST_GUILESS_MAIN(TestInputText)
#include "tst_inputtext.moc"
