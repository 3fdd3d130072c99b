#include "support/gui/MessageBoxAnswer.h"
#include "support/gui/SendMouse.h"
#include "widgets/Dialog.h"
#include "widgets/Titlebar.h"

#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>

using MessageFunction = int (*)(QWidget *, const QString &, const QString &, const QString &,
                                const QString &, const QString &);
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
        const int result = function(&parent, "Prompt", "Message text", texts[0], texts[1], texts[2]);

        QVERIFY(seen.shown);
        QVERIFY(seen.buttonFound);
        QCOMPARE(result, expected);
        QCOMPARE(seen.buttons, shownButtons);
        QCOMPARE(seen.title, QString("Prompt"));
        QCOMPARE(seen.text, QString("Message text"));
        QVERIFY(seen.hasIcon);
    }

    void coversParentAndCentresPanel()
    {
        QWidget parent;
        parent.setGeometry(50, 60, 900, 600);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        MessageBoxSeen seen;
        answerNextMessageBox("OK", &seen);
        CMessageBox::information(&parent, "Prompt", "Saved.");

        QCOMPARE(seen.boxGeometry, parent.geometry());
        QVERIFY(seen.frameGeometry.width() >= 250);
        const QRect box = seen.boxGeometry;
        const QRect panel = seen.frameGeometry;
        QCOMPARE(panel.x(), box.x() + (box.width() - panel.width()) / 2);
        QCOMPARE(panel.y(), box.y() + (box.height() - panel.height()) / 2);
    }

    void richTextWrapsPlainTextDoesNot()
    {
        QWidget parent;
        parent.resize(400, 300);
        parent.show();
        const QString words = QString("word ").repeated(60);
        MessageBoxSeen rich;
        answerNextMessageBox("OK", &rich);
        CMessageBox::warning(&parent, "Prompt", "<b>Note</b> " + words);
        QVERIFY(rich.wordWrap);

        MessageBoxSeen plain;
        answerNextMessageBox("OK", &plain);
        CMessageBox::warning(&parent, "Prompt", words);
        QVERIFY(!plain.wordWrap);
    }

    // Only a button answers: Escape must not end the box with the first button's index.
    void escapeDoesNotAnswer()
    {
        QWidget parent;
        parent.resize(400, 300);
        parent.show();
        bool stillOpenAfterEscape = false;
        QTimer::singleShot(100, [&] {
            auto *box = qobject_cast<CMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            QTest::keyClick(box, Qt::Key_Escape);
            stillOpenAfterEscape = box->isVisible();
            answerNextMessageBox("No");
        });
        QCOMPARE(CMessageBox::question(&parent, "", "Exit?", "Yes", "No"), 1);
        QVERIFY(stillOpenAfterEscape);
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
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        // The close picture is built into the program.
        QVERIFY(!QPixmap(":/Tolvane/Res/sys_cls.png").isNull());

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
        QCOMPARE(dialog.pos(), start + QPoint(40, -30));
        sendMouse(titleBar, QEvent::MouseMove, grab + QPoint(90, 90), Qt::NoButton, Qt::NoButton);
        QCOMPARE(dialog.pos(), start + QPoint(40, -30));
    }
};

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
