/*
 * Checks CMessageBox's static helpers (information, warning, critical, question) and the frameless
 * Dialog with its C_Title bar. Each helper call runs modally and blocks, so a test first arms
 * answerNextMessageBox with the text of the button to press, or arms a timer. The answer helper
 * records in MessageBoxSeen what the box showed: title, text, buttons, icon, geometries and
 * wrapping. The tests then compare the returned button index and these records. The Dialog tests
 * check the title bar, rejecting through its close button, and dragging it with synthesized mouse
 * events.
 */
#include "support/gui/MessageBoxAnswer.h"
#include "support/gui/SendMouse.h"
#include "widgets/Dialog.h"
#include "widgets/Titlebar.h"

#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>

using MessageFunction = int (*)(QWidget *, const QString &, const QString &, const QString &,
                                const QString &, const QString &);
// One type for all four helpers' signature, so a data row can pick which one to call;
// Q_DECLARE_METATYPE lets a QTest column hold it.
Q_DECLARE_METATYPE(MessageFunction)

class TestMessageBox : public QObject {
    Q_OBJECT
private slots:
    void returnsIndexOfClickedButton_data()
    {
        QTest::addColumn<MessageFunction>("function");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("click");
        QTest::addColumn<QStringList>("shownButtons");
        QTest::addColumn<int>("expected");

        const MessageFunction info = &CMessageBox::information;
        const MessageFunction warn = &CMessageBox::warning;
        const MessageFunction crit = &CMessageBox::critical;
        const MessageFunction ask = &CMessageBox::question;
        // An empty first text is shown as OK.
        QTest::newRow("empty first text is OK") << info << QStringList{"", "", ""} << "OK"
                                                << QStringList{"OK"} << 0;
        QTest::newRow("critical OK") << crit << QStringList{"OK", "", ""} << "OK"
                                     << QStringList{"OK"} << 0;
        QTest::newRow("question yes") << ask << QStringList{"Yes", "No", ""} << "Yes"
                                      << QStringList{"Yes", "No"} << 0;
        QTest::newRow("question no") << ask << QStringList{"Yes", "No", ""} << "No"
                                     << QStringList{"Yes", "No"} << 1;
        QTest::newRow("third of three") << warn << QStringList{"Retry", "Skip", "Stop"} << "Stop"
                                        << QStringList{"Retry", "Skip", "Stop"} << 2;
        // Empty texts leave no button, and the returned index counts shown buttons only, so C
        // after an empty second text is index 1.
        QTest::newRow("empty second, third given") << warn << QStringList{"A", "", "C"} << "C"
                                                   << QStringList{"A", "C"} << 1;
    }

    void returnsIndexOfClickedButton()
    {
        QFETCH(MessageFunction, function);
        QFETCH(QStringList, texts);
        QFETCH(QString, click);
        QFETCH(QStringList, shownButtons);
        QFETCH(int, expected);

        QWidget parent;
        parent.setGeometry(100, 100, 640, 400);
        parent.show();
        MessageBoxSeen seen;
        answerNextMessageBox(click, &seen);
        // Blocks until the armed answer presses a button.
        const int result = function(&parent, "Prompt", "Message text", texts[0], texts[1], texts[2]);

        QVERIFY(seen.shown);
        QVERIFY(seen.buttonFound);
        QCOMPARE(result, expected);
        QCOMPARE(seen.buttons, shownButtons);
        QCOMPARE(seen.title, QString("Prompt"));
        QCOMPARE(seen.text, QString("Message text"));
        QVERIFY(seen.hasIcon);
    }

    // The box belongs to the window of the widget it is opened from: the cover dims that whole
    // window, the panel is centred on it and stays on the screen.
    void coversOwnerWindowAndCentresPanel_data()
    {
        QTest::addColumn<QRect>("owner");
        QTest::newRow("inside the screen") << QRect(50, 60, 600, 400);
        QTest::newRow("past the right edge") << QRect(500, 100, 600, 400);
    }

    void coversOwnerWindowAndCentresPanel()
    {
        QFETCH(QRect, owner);
        QWidget window;
        window.setGeometry(owner);
        auto *panel = new QWidget(&window);
        // The box is opened from the panel, yet it has to cover the whole window rather than the
        // panel's rectangle.
        panel->setGeometry(400, 0, 200, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        MessageBoxSeen seen;
        answerNextMessageBox("OK", &seen);
        CMessageBox::information(panel, "Prompt", "Saved.");

        QCOMPARE(seen.boxGeometry, window.geometry());
        const QRect screen = window.screen()->availableGeometry();
        const QRect box = seen.frameGeometry;
        QVERIFY(box.width() >= 250);
        QVERIFY(screen.contains(box));
        // Centring is only checked when the window's frame fits on screen. In the
        // past-the-right-edge row the panel is kept on screen instead, and only containment holds.
        // The 2 px tolerance allows for halving odd sizes.
        if (screen.contains(window.frameGeometry()))
            QVERIFY((box.center() - window.frameGeometry().center()).manhattanLength() <= 2);
        // The cover is a child of the window named msgboxex_cover and must be gone once the box
        // closes.
        QVERIFY(!window.findChild<QWidget *>("msgboxex_cover"));   // gone with the box
    }

    // A short plain text stays on one line; a long one (plain or rich) wraps and the box fits
    // on the screen.
    void longTextsWrap_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wraps");
        QTest::newRow("short plain") << "Save Success" << false;
        // Explicit newlines with short lines still count as not wrapping.
        QTest::newRow("list of lines") << "Reboot 2 devices?\n\n10.0.0.1 (00:11)\n10.0.0.2 (00:12)" << false;
        QTest::newRow("long plain") << QString("word ").repeated(60) << true;
        QTest::newRow("rich") << "<b>Note</b> " + QString("word ").repeated(60) << true;
    }

    void longTextsWrap()
    {
        QFETCH(QString, text);
        QFETCH(bool, wraps);
        QWidget parent;
        parent.resize(400, 300);
        parent.show();
        MessageBoxSeen seen;
        answerNextMessageBox("OK", &seen);
        CMessageBox::warning(&parent, "Prompt", text);
        QCOMPARE(seen.wordWrap, wraps);
        QVERIFY(parent.screen()->availableGeometry().contains(seen.frameGeometry));
        // Even wrapped text keeps the frame no wider than 700 px.
        QVERIFY(seen.frameGeometry.width() <= 700);
    }

    // Escape gives the cautious answer: a question's last button, a message's first; never
    // the action a message offers beside OK.
    void escapeGivesTheCautiousAnswer_data()
    {
        QTest::addColumn<MessageFunction>("function");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("expected");
        QTest::newRow("question: No") << MessageFunction(&CMessageBox::question)
                                      << QStringList{"Yes", "No", ""} << 1;
        QTest::newRow("question: Cancel of three") << MessageFunction(&CMessageBox::question)
                                                   << QStringList{"Save", "Discard", "Cancel"} << 2;
        QTest::newRow("message: OK") << MessageFunction(&CMessageBox::information)
                                     << QStringList{"", "", ""} << 0;
        // Escape on a critical box offering OK and an action must return 0 (OK), never 1.
        QTest::newRow("changed key: OK, not accept") << MessageFunction(&CMessageBox::critical)
                                                     << QStringList{"OK", "Accept the new key", ""} << 0;
    }

    void escapeGivesTheCautiousAnswer()
    {
        QFETCH(MessageFunction, function);
        QFETCH(QStringList, texts);
        QFETCH(int, expected);
        QWidget parent;
        parent.resize(400, 300);
        parent.show();
        // The timer fires inside the box's modal loop, when activeModalWidget() is the box.
        QTimer::singleShot(100, [&] {
            auto *box = qobject_cast<CMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            QTest::keyClick(box, Qt::Key_Escape);
        });
        QCOMPARE(function(&parent, "Prompt", "Text", texts[0], texts[1], texts[2]), expected);
    }

    void dialogCloseButtonRejects()
    {
        Dialog dialog(nullptr, "Login");
        auto *content = new QFrame;
        content->setMinimumSize(200, 100);
        dialog.addContent(content);

        const auto *titleBar = dialog.findChild<C_Title *>();
        QVERIFY(titleBar);
        QCOMPARE(titleBar->height(), 30);
        QCOMPARE(titleBar->titleLabel()->text(), QString("Login"));
        // The dialog is frameless, so the title bar's own close button is how the user closes it.
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        // The close picture is built into the program.
        QVERIFY(!QPixmap(":/Tolvane/Res/sys_cls.png").isNull());

        // The click is scheduled before exec(), because exec() blocks until the dialog ends.
        QTimer::singleShot(50, [&] { QTest::mouseClick(titleBar->closeButton(), Qt::LeftButton); });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    }

    // Without a window manager's interactive move (offscreen here) the dialog follows the mouse.
    void draggingTitleBarMovesDialog()
    {
        Dialog dialog(nullptr, "Login");
        dialog.addContent(new QFrame);
        dialog.move(200, 150);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *titleBar = dialog.findChild<C_Title *>();
        const QPoint start = dialog.pos();
        const QPoint grab = titleBar->mapToGlobal(QPoint(20, 10));
        sendMouse(titleBar, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
        sendMouse(titleBar, QEvent::MouseMove, grab + QPoint(15, 4), Qt::NoButton, Qt::LeftButton);
        sendMouse(titleBar, QEvent::MouseMove, grab + QPoint(40, -30), Qt::NoButton, Qt::LeftButton);
        sendMouse(titleBar, QEvent::MouseButtonRelease, grab + QPoint(40, -30), Qt::LeftButton, Qt::NoButton);
        // The dialog moves by the total offset from the press point, (40, -30), not by the moves
        // added up.
        QCOMPARE(dialog.pos(), start + QPoint(40, -30));
        // Once the button is released, moving the mouse no longer moves the dialog.
        sendMouse(titleBar, QEvent::MouseMove, grab + QPoint(90, 90), Qt::NoButton, Qt::NoButton);
        QCOMPARE(dialog.pos(), start + QPoint(40, -30));
    }
};

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
