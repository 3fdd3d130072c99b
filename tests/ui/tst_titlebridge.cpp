// The title bar with the shipped page in a real web engine: the page's buttons reach the
// program, the program reaches the page, and drags on the page move the window.
#include "app/Startup.h"
#include "support/gui/MessageBoxAnswer.h"
#include "support/gui/SendMouse.h"
#include "ui/CMyMainTop.h"
#include "ui/Tolvane.h"
#include "ui/WebEngineSetup.h"

#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>

// As the program does before its application object: the web engine is loaded later, with the
// web title bar's library, and needs what is set up at the application's start.
static const bool webEnginePrepared = [] {
    prepareWebEngine();
    return true;
}();

class TestTitleBridge : public QObject {
    Q_OBJECT

    Tolvane *window = nullptr;
    CMyMainTop *top = nullptr;

    QVariant js(const QString &script)
    {
        QVariant result;
        bool done = false;
        qobject_cast<QWebEngineView *>(top->webView())->page()->runJavaScript(script, [&](const QVariant &value) {
            result = value;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 5000))
            qWarning("script did not answer: %s", qPrintable(script));
        return result;
    }

    // The widget that renders the page and receives its input.
    QWidget *surface() const { return top->webView()->focusProxy(); }

    QPoint buttonCentre(const QString &id)
    {
        const QVariantList box = js(QString("(function(){var r=document.getElementById('%1')"
                                            ".getBoundingClientRect();return [r.left+r.width/2,"
                                            "r.top+r.height/2];})()")
                                        .arg(id))
                                     .toList();
        return box.size() == 2 ? QPoint(box[0].toInt(), box[1].toInt()) : QPoint(-1, -1);
    }

    void sendMouse(QEvent::Type type, const QPoint &global, Qt::MouseButton button,
                   Qt::MouseButtons buttons)
    {
        ::sendMouse(surface(), type, global, button, buttons);
    }

private slots:
    void initTestCase()
    {
        // The web title bar's library lies beside the program, not beside the tests.
        QCoreApplication::addLibraryPath(qEnvironmentVariable("QUILLMARK_BIN"));
    }

    void init()
    {
        window = new Tolvane;
        top = window->mainTop();
        window->move(100, 100);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QSignalSpy settled(top, &CMyMainTop::webTitleBarSettled);
        top->loadPage(titleBarPagePath(qEnvironmentVariable("QUILLMARK_BIN")));
        QVERIFY(settled.wait(20000));
        QVERIFY(settled.first().first().toBool());
        QVERIFY(top->webBarShown() && top->plainBar()->isHidden());
        QTRY_COMPARE_WITH_TIMEOUT(js("document.body.dataset.bridge").toString(), QString("ready"), 10000);
        QTRY_VERIFY(surface());
        // Record every call the program makes into the page.
        js("window.pixCalls=[];var shown=changeMaxNormalPix;"
           "changeMaxNormalPix=function(s){pixCalls.push(s);shown(s);};");
    }

    void cleanup()
    {
        delete window;
        window = nullptr;
    }

    void doubleClicksToggleMaximiseAndTellThePage()
    {
        const QPoint onTitle(300, 20);
        QTest::mouseDClick(surface(), Qt::LeftButton, {}, onTitle);
        QTRY_VERIFY(window->isMaximized());
        QTest::mouseDClick(surface(), Qt::LeftButton, {}, onTitle);
        QTRY_VERIFY(!window->isMaximized());
        QTRY_COMPARE(js("pixCalls.join(',')").toString(), QString("0,1"));
        QCOMPARE(js("document.body.dataset.maxState").toString(), QString("1"));
        QCOMPARE(js("document.getElementById('restoreIcon').classList.contains('hidden')").toBool(), true);
    }

    void pageButtonsReachTheProgram()
    {
        // Maximise and restore.
        QTest::mouseClick(surface(), Qt::LeftButton, {}, buttonCentre("maxnormal"));
        QTRY_VERIFY(window->isMaximized());
        QTRY_COMPARE(js("document.body.dataset.maxState").toString(), QString("0"));
        QTest::mouseClick(surface(), Qt::LeftButton, {}, buttonCentre("maxnormal"));
        QTRY_VERIFY(!window->isMaximized());
        QTRY_COMPARE(js("pixCalls.join(',')").toString(), QString("0,1"));

        // Close asks first; "No" keeps the window as it was.
        const QRect geometry = window->geometry();
        MessageBoxSeen seen;
        answerNextMessageBox("No", &seen);
        QTest::mouseClick(surface(), Qt::LeftButton, {}, buttonCentre("close"));
        QTRY_VERIFY(seen.shown);
        QCOMPARE(seen.text, QString("Are you sure you want to exit?"));
        QTRY_VERIFY(!QApplication::activeModalWidget());   // the question has been answered
        QVERIFY(window->isVisible());
        QCOMPARE(window->geometry(), geometry);

        // Minimise.
        QTest::mouseClick(surface(), Qt::LeftButton, {}, buttonCentre("minimise"));
        QTRY_VERIFY(window->isMinimized());
    }

    void draggingThePageMovesTheWindow()
    {
        const QPoint start = window->pos();
        const QPoint press = surface()->mapToGlobal(QPoint(300, 20));
        sendMouse(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
        for (int dx : {5, 12, 30})
            sendMouse(QEvent::MouseMove, press + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton);
        sendMouse(QEvent::MouseButtonRelease, press + QPoint(30, 0), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(window->pos(), start + QPoint(30, 0));
    }

    void pressOnAPageButtonDoesNotDrag()
    {
        const QPoint start = window->pos();
        const QPoint press = surface()->mapToGlobal(buttonCentre("minimise"));
        sendMouse(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
        QTRY_VERIFY(top->isButtonPressed());
        for (int d : {10, 40, 120})
            sendMouse(QEvent::MouseMove, press + QPoint(-d, d), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(window->pos(), start);
        // Released away from the button: no click, and the next drag works again.
        sendMouse(QEvent::MouseButtonRelease, press + QPoint(-120, 120), Qt::LeftButton, Qt::NoButton);
        QVERIFY(!top->isButtonPressed());
        // A later button's call travels the same channel behind anything the release sent: once
        // the close button's question has come (answered "No"), a minimise would have arrived.
        MessageBoxSeen seen;
        answerNextMessageBox("No", &seen);
        QTest::mouseClick(surface(), Qt::LeftButton, {}, buttonCentre("close"));
        QTRY_VERIFY(seen.shown);
        QVERIFY(!window->isMinimized());
    }
};

QTEST_MAIN(TestTitleBridge)
#include "tst_titlebridge.moc"
