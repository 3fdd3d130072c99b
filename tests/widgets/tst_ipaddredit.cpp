/*
 * Exercises the four-field IP address editor through real focus and key events. init() gives each
 * test (and each data row) a fresh editor that is shown and made active, and cleanup() deletes it.
 * Tests either set text directly or type keys one at a time into whichever field has focus at that
 * moment. They then check the joined address, which field holds focus, cursor positions, the
 * textchanged and textedited signals, and how the four fields share the width.
 */
#include "widgets/CMyIpAddrEdit.h"
#include "widgets/CMyIpPartLineEdit.h"

#include <QSignalSpy>
#include <QTest>

class TestIpAddrEdit : public QObject {
    Q_OBJECT

    CMyIpAddrEdit *edit = nullptr;

    // Focuses octet index with the cursor at its end and nothing selected.
    void focusPart(int index)
    {
        edit->part(index)->setFocus();
        edit->part(index)->deselect();
        // end(false) moves the cursor to the end without selecting, so a typed key goes after the
        // existing digits.
        edit->part(index)->end(false);
    }

    // Returns -1 when none of the four fields has focus.
    int focusedPart() const
    {
        for (int i = 0; i < 4; ++i) {
            if (edit->part(i)->hasFocus())
                return i;
        }
        return -1;
    }

private slots:
    void init()
    {
        edit = new CMyIpAddrEdit;
        edit->resize(160, 24);
        edit->show();
        QApplication::setActiveWindow(edit);
        // Key clicks only move focus as a keyboard would when the window is active; if it never
        // becomes active, the test fails here.
        QVERIFY(QTest::qWaitForWindowActive(edit));
    }

    void cleanup()
    {
        delete edit;
        edit = nullptr;
    }

    void setTextAndText_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Only exactly four dot-separated octets of 0–255 are taken. Anything else clears all
        // fields, and an empty editor reads "..." (four empty parts joined).
        QTest::newRow("address") << "192.168.1.10"
                                 << "192.168.1.10";
        QTest::newRow("extremes") << "0.0.255.255"
                                  << "0.0.255.255";
        QTest::newRow("three parts") << "192.168.1"
                                     << "...";
        QTest::newRow("octet above 255") << "256.1.1.1"
                                         << "...";
        QTest::newRow("empty") << ""
                               << "...";
        QTest::newRow("trailing dot") << "1.2.3.4."
                                      << "...";
        QTest::newRow("trailing text") << "1.2.3.4x"
                                       << "...";
        QTest::newRow("five parts") << "1.2.3.4.5"
                                    << "...";
    }

    void setTextAndText()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // Non-empty text is set first, so a rejected input has to clear it rather than leave it
        // standing.
        edit->setText("9.9.9.9");
        edit->setText(input);
        QCOMPARE(edit->text(), expected);
        // "..." splits into four empty strings, so parts[i] exists in every row.
        const QStringList parts = expected.split('.');
        for (int i = 0; i < 4; ++i)
            QCOMPARE(edit->part(i)->text(), parts[i]);
    }

    void setTextEmitsOncePerChangedField()
    {
        edit->setText("192.168.1.10");
        QSignalSpy changed(edit, &CMyIpAddrEdit::textchanged);
        QSignalSpy edited(edit, &CMyIpAddrEdit::textedited);
        // Only the third and fourth octets change. Each changed field emits textchanged once with
        // the whole address at that moment, so the first carries 7 with the old 10, and setText
        // emits no textedited.
        edit->setText("192.168.7.20");
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(0).at(0).toString(), QString("192.168.7.10"));
        QCOMPARE(changed.at(1).at(0).toString(), QString("192.168.7.20"));
        QCOMPARE(edited.size(), 0);
    }

    void typingAdvances_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("focusAfter");
        QTest::addColumn<QString>("address");
        QTest::newRow("three digits advance") << "192" << 1 << "192...";
        // A field moves on after three digits, or after two whose value is above 25, since no
        // third digit could keep 30x at or under 255.
        QTest::newRow("two digits above 25 advance") << "30" << 1 << "30...";
        // 25 stays, because 250–255 are still possible.
        QTest::newRow("25 waits for a third digit") << "25" << 0 << "25...";
        QTest::newRow("one digit waits") << "7" << 0 << "7...";
        // The 6 is refused because 256 exceeds 255, so the field keeps 25 and keeps focus.
        QTest::newRow("above 255 refused") << "256" << 0 << "25...";
        QTest::newRow("whole address") << "1921681.10" << 3 << "192.168.1.10";
        QTest::newRow("dots after full fields") << "192.168.1.10" << 3 << "192.168.1.10";
        QTest::newRow("dot after two digits above 25") << "127.0.0.150" << 3 << "127.0.0.150";
        // 30 jumps to field 1, and the first dot right after that jump is swallowed; the second
        // dot moves to field 2, where 4 goes.
        QTest::newRow("second dot after a jump moves on") << "30..4" << 2 << "30..4.";
    }

    void typingAdvances()
    {
        QFETCH(QString, keys);
        QFETCH(int, focusAfter);
        QFETCH(QString, address);
        QSignalSpy edited(edit, &CMyIpAddrEdit::textedited);
        focusPart(0);
        // Keys follow the focus jumps the editor makes itself.
        typeIntoFocus(keys);
        QCOMPARE(focusedPart(), focusAfter);
        QCOMPARE(edit->text(), address);
        QVERIFY(!edited.isEmpty());
        QCOMPARE(edited.last().at(0).toString(), address);
    }

    // Typing over an address already shown (the batch boxes are filled): every field keeps
    // exactly what was typed in it, whatever the field held before.
    void typingOverShownAddressKeepsTypedFields_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("address");
        QTest::newRow("loopback over a LAN address") << "192.168.0.15"
                                                     << "127.0.0.150"
                                                     << "127.0.0.150";
        QTest::newRow("full fields and dots") << "10.20.30.40"
                                              << "192.168.100.200"
                                              << "192.168.100.200";
        QTest::newRow("short fields") << "192.168.1.10"
                                      << "10.1.2.3"
                                      << "10.1.2.3";
    }

    void typingOverShownAddressKeepsTypedFields()
    {
        QFETCH(QString, shown);
        QFETCH(QString, keys);
        QFETCH(QString, address);
        edit->setText(shown);
        edit->part(0)->setFocus();
        // With the first field selected, the first key replaces it; later fields must end up with
        // only what is typed into them, not merged with their old digits.
        edit->part(0)->selectAll();
        typeIntoFocus(keys);
        QCOMPARE(edit->text(), address);
    }

    void dotMovesToNextField()
    {
        focusPart(0);
        // 10 is at most 25, so the field does not move on by itself; only the dot moves it.
        QTest::keyClicks(edit->part(0), "10");
        QCOMPARE(focusedPart(), 0);
        QTest::keyClick(edit->part(0), Qt::Key_Period);
        QCOMPARE(focusedPart(), 1);
        QCOMPARE(edit->text(), QString("10..."));

        // In the last field the dot goes nowhere and never enters the text.
        edit->setText("1.2.3.4");
        focusPart(3);
        QTest::keyClick(edit->part(3), Qt::Key_Period);
        QCOMPARE(focusedPart(), 3);
        QCOMPARE(edit->text(), QString("1.2.3.4"));
    }

    void arrowsCrossFieldEdges()
    {
        edit->setText("192.168.1.10");

        // Left at the start of the second field: end of the first.
        focusPart(1);
        edit->part(1)->setCursorPosition(0);
        QTest::keyClick(edit->part(1), Qt::Key_Left);
        QCOMPARE(focusedPart(), 0);
        // 3 is the end of "192".
        QCOMPARE(edit->part(0)->cursorPosition(), 3);

        // Left inside a field only moves the cursor.
        QTest::keyClick(edit->part(0), Qt::Key_Left);
        QCOMPARE(focusedPart(), 0);
        QCOMPARE(edit->part(0)->cursorPosition(), 2);

        // Right at the end of a field: start of the next.
        focusPart(2);
        QTest::keyClick(edit->part(2), Qt::Key_Right);
        QCOMPARE(focusedPart(), 3);
        QCOMPARE(edit->part(3)->cursorPosition(), 0);

        // Right at the end of the last field stays; left at the start of the first stays.
        focusPart(3);
        QTest::keyClick(edit->part(3), Qt::Key_Right);
        QCOMPARE(focusedPart(), 3);
        focusPart(0);
        edit->part(0)->setCursorPosition(0);
        QTest::keyClick(edit->part(0), Qt::Key_Left);
        QCOMPARE(focusedPart(), 0);

        // Out-of-range targets do nothing.
        edit->onKeyPressLeftOrRight(Qt::Key_Right, 4);
        edit->onKeyPressLeftOrRight(Qt::Key_Left, -1);
        QCOMPARE(focusedPart(), 0);
    }

    void everyUserChangeSignalsWholeAddress()
    {
        edit->setText("10.0.0.1");
        QSignalSpy changed(edit, &CMyIpAddrEdit::textchanged);
        QSignalSpy edited(edit, &CMyIpAddrEdit::textedited);
        focusPart(3);
        QTest::keyClick(edit->part(3), Qt::Key_Backspace);
        QTest::keyClicks(edit->part(3), "25");
        // Each key makes one change, and both signals carry the whole address: Backspace leaves
        // the fourth field empty, then 2, then 25.
        const QStringList expected{"10.0.0.", "10.0.0.2", "10.0.0.25"};
        QCOMPARE(changed.size(), 3);
        QCOMPARE(edited.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(changed.at(i).at(0).toString(), expected[i]);
            QCOMPARE(edited.at(i).at(0).toString(), expected[i]);
        }
    }

    void layoutSplitsWidthInFour()
    {
        edit->resize(163, 24);
        // 163/4 is 40 remainder 3: three fields get 40 px and the last takes the rest, 43 px at x
        // 120. QTRY_COMPARE waits for the resize to be laid out.
        QTRY_COMPARE(edit->part(3)->geometry(), QRect(120, 0, 43, 24));
        QCOMPARE(edit->part(0)->geometry(), QRect(0, 0, 40, 24));
        QCOMPARE(edit->part(2)->geometry(), QRect(80, 0, 40, 24));
    }

private:
    // Each key goes where the focus is at that moment, as from a keyboard.
    static void typeIntoFocus(const QString &keys)
    {
        // Each key goes to the widget focused at that moment, so a field switch partway through a
        // string is followed.
        for (QChar key : keys)
            QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TestIpAddrEdit)
#include "tst_ipaddredit.moc"
