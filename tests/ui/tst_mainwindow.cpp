#include "support/gui/MessageBoxAnswer.h"
#include "support/gui/SendMouse.h"
#include "app/Startup.h"
#include "ui/CMoveWndHander.h"
#include "ui/CMyMainTop.h"
#include "ui/Tolvane.h"
#include "ui/WebEngineSetup.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

namespace {
// A left-button drag through the given global positions.
void drag(QWidget *target, const QList<QPoint> &path)
{
    sendMouse(target, QEvent::MouseButtonPress, path.first(), Qt::LeftButton, Qt::LeftButton);
    for (qsizetype i = 1; i < path.size(); ++i)
        sendMouse(target, QEvent::MouseMove, path[i], Qt::NoButton, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, path.last(), Qt::LeftButton, Qt::NoButton);
}

// Whether the web engine's library is mapped into this process.
bool webEngineLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

// Notes, at a widget's first paint, whether the web engine was loaded by then.
class FirstPaint : public QObject {
public:
    bool seen = false;
    bool engineLoaded = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !seen) {
            seen = true;
            engineLoaded = webEngineLoaded();
        }
        return false;
    }
};
}   // namespace

// As the program does before its application object: the web engine is loaded later, with the
// web title bar's library, and needs what is set up at the application's start.
static const bool webEnginePrepared = [] {
    prepareWebEngine();
    return true;
}();

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The web title bar's library lies beside the program, not beside the tests.
        QCoreApplication::addLibraryPath(qEnvironmentVariable("QUILLMARK_BIN"));
    }

    // The window is drawn with its plain title bar before the web engine is loaded into the
    // program; then the web title bar takes over.
    void windowIsDrawnBeforeTheWebEngineLoads()
    {
        QVERIFY(!webEngineLoaded());
        Tolvane window;
        CMyMainTop *top = window.mainTop();
        FirstPaint firstPaint;
        top->plainBar()->installEventFilter(&firstPaint);
        QSignalSpy settled(top, &CMyMainTop::webTitleBarSettled);
        window.show();
        top->loadPageWhenShown(qEnvironmentVariable("QUILLMARK_BIN") + "/skin/default/logo.html");
        QVERIFY(!webEngineLoaded());
        QVERIFY(settled.wait(30000));
        QVERIFY(firstPaint.seen);
        QVERIFY(!firstPaint.engineLoaded);
        QCOMPARE(settled.first().first().toBool(), true);
        QVERIFY(webEngineLoaded());
        QVERIFY(top->webBarShown() && top->plainBar()->isHidden());
    }

    void buildsFramelessWindowWithPanels()
    {
        Tolvane window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // 800 x 500, unless the panels' controls need more room.
        QCOMPARE(window.size(), QSize(800, 500).expandedTo(window.minimumSizeHint()));
        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(window.mainTop()->height(), 45);
        QCOMPARE(window.mainTop()->titleLabel()->objectName(), QString("TitleName"));
        QCOMPARE(window.mainTop()->titleLabel()->geometry(), QRect(40, 0, 200, 32));

        // The device panel on the left takes what the 300-pixel network panel leaves.
        QWidget *left = window.leftPanel();
        QWidget *right = window.netParamPanel();
        QCOMPARE(right->width(), 300);
        QCOMPARE(left->geometry().right() + 1, right->geometry().left());
        QCOMPARE(left->width() + right->width(), window.width() - 2);
        QCOMPARE(left->mapTo(&window, QPoint(0, 0)), QPoint(1, 46));

        // The grey 1-pixel border.
        const QImage image = window.grab().toImage();
        const QColor grey(105, 105, 105);
        const int w = window.width(), h = window.height();
        for (QPoint p : {QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, h - 1), QPoint(w / 2, 0)})
            QCOMPARE(image.pixelColor(p), grey);
    }

    // With the program's font, in the platform's own look (no skin) and in the skin's: the
    // window is no wider than a 1280-pixel screen, so its close button is on it when the window
    // sits at the screen's left edge.
    void windowFitsA1280PixelScreen_data()
    {
        QTest::addColumn<bool>("skinned");
        QTest::newRow("without its skin") << false;
        QTest::newRow("with its skin") << true;
    }
    void windowFitsA1280PixelScreen()
    {
        QFETCH(bool, skinned);
        const QFont font = QGuiApplication::font();
        prepareApplication(qEnvironmentVariable("QUILLMARK_BIN"));
        if (skinned) {
            const Skin skin = loadSkin(qEnvironmentVariable("QUILLMARK_BIN"));
            QVERIFY(!skin.styleSheet.isEmpty());
            qApp->setStyleSheet(skin.styleSheet);
        }
        int width = 0;
        int closeRight = 0;
        {
            Tolvane window;
            window.move(0, 0);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            width = window.frameGeometry().width();
            const QWidget *close = window.mainTop()->plainBar()->findChild<QToolButton *>("PlainCloseButton");
            closeRight = close->mapTo(&window, QPoint(close->width(), 0)).x();
        }
        qApp->setStyleSheet(QString());
        QGuiApplication::setFont(font);
        QVERIFY2(width <= 1280, qPrintable(QStringLiteral("%1 pixels wide").arg(width)));
        QVERIFY2(closeRight <= 1280, qPrintable(QStringLiteral("the close button ends at %1").arg(closeRight)));
    }

    void dragOffsetsSumToMouseMovement_data()
    {
        QTest::addColumn<QList<QPoint>>("path");
        QTest::addColumn<QPoint>("total");
        QTest::newRow("30 to the right in steps") << QList<QPoint>{{100, 100}, {107, 100}, {118, 100}, {130, 100}}
                                                  << QPoint(30, 0);
        QTest::newRow("there and back") << QList<QPoint>{{200, 200}, {260, 150}, {180, 260}, {190, 230}}
                                        << QPoint(-10, 30);
        QTest::newRow("press without move") << QList<QPoint>{{50, 50}} << QPoint(0, 0);
    }

    void dragOffsetsSumToMouseMovement()
    {
        QFETCH(QList<QPoint>, path);
        QFETCH(QPoint, total);
        Tolvane window;
        window.move(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint start = window.pos();

        CMoveWndHander hander;
        hander.resize(400, 45);
        connect(&hander, &CMoveWndHander::toMove, &window, &Tolvane::onHanderMove);
        QSignalSpy moves(&hander, &CMoveWndHander::toMove);
        drag(&hander, path);

        QPoint sum;
        for (const QList<QVariant> &move : moves)
            sum += QPoint(move.at(0).toInt(), move.at(1).toInt());
        QCOMPARE(sum, total);
        QCOMPARE(moves.size(), path.size() - 1);
        QCOMPARE(window.pos(), start + total);

        // Moves after the release, and drags with another button, report nothing.
        moves.clear();
        sendMouse(&hander, QEvent::MouseMove, QPoint(500, 500), Qt::NoButton, Qt::NoButton);
        sendMouse(&hander, QEvent::MouseButtonPress, QPoint(10, 10), Qt::RightButton, Qt::RightButton);
        sendMouse(&hander, QEvent::MouseMove, QPoint(90, 90), Qt::NoButton, Qt::RightButton);
        QCOMPARE(moves.size(), 0);
    }

    void noMoveWhileMaximised()
    {
        Tolvane window;
        window.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.isMaximized());
        const QRect before = window.geometry();
        window.onHanderMove(40, 25);
        QCOMPARE(window.geometry(), before);
    }

    // The bar the window opens with: its buttons and a double click work the window, a drag on
    // it moves the window; the web engine is not started until a page is asked for.
    void plainTitleBarWorksTheWindow()
    {
        Tolvane window;
        window.move(100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CMyMainTop *top = window.mainTop();
        QVERIFY(!top->webView());
        QVERIFY(top->plainBar()->isVisible());
        auto button = [&](const char *name) { return top->plainBar()->findChild<QToolButton *>(name); };

        QTest::mouseClick(button("PlainMaxButton"), Qt::LeftButton);
        QTRY_VERIFY(window.isMaximized());
        QTest::mouseClick(button("PlainMaxButton"), Qt::LeftButton);
        QTRY_VERIFY(!window.isMaximized());
        QTest::mouseDClick(top->plainBar(), Qt::LeftButton, {}, QPoint(300, 20));
        QTRY_VERIFY(window.isMaximized());
        QTest::mouseDClick(top->plainBar(), Qt::LeftButton, {}, QPoint(300, 20));
        QTRY_VERIFY(!window.isMaximized());

        const QPoint start = window.pos();
        const QPoint press = top->plainBar()->mapToGlobal(QPoint(300, 20));
        drag(top->plainBar(), {press, press + QPoint(7, 3), press + QPoint(25, 10)});
        QCOMPARE(window.pos(), start + QPoint(25, 10));

        MessageBoxSeen seen;
        answerNextMessageBox("No", &seen);
        QTest::mouseClick(button("PlainCloseButton"), Qt::LeftButton);
        QCOMPARE(seen.text, QString("Are you sure you want to exit?"));
        QVERIFY(window.isVisible());

        QTest::mouseClick(button("PlainMinButton"), Qt::LeftButton);
        QTRY_VERIFY(window.isMinimized());
    }

    // A page that cannot load leaves the plain bar in place.
    void missingPageKeepsThePlainBar()
    {
        Tolvane window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CMyMainTop *top = window.mainTop();
        QSignalSpy settled(top, &CMyMainTop::webTitleBarSettled);
        QTemporaryDir empty;
        top->loadPage(empty.filePath("logo.html"));
        QVERIFY(settled.wait(20000));
        QCOMPARE(settled.first().first().toBool(), false);
        QVERIFY(top->plainBar()->isVisible());
        QVERIFY(!top->webBarShown());
    }

    void exitQuestion_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("No changes nothing") << "No" << false;
        QTest::newRow("Yes closes all windows") << "Yes" << true;
    }

    void exitQuestion()
    {
        QFETCH(QString, answer);
        QFETCH(bool, closes);
        Tolvane window;
        window.move(120, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget other;
        other.show();
        const QRect geometry = window.geometry();

        MessageBoxSeen seen;
        answerNextMessageBox(answer, &seen);
        window.mainTop()->onClose();

        QCOMPARE(seen.text, QString("Are you sure you want to exit?"));
        QCOMPARE(seen.buttons, (QStringList{"Yes", "No"}));
        QCOMPARE(seen.boxGeometry, geometry);
        QCOMPARE(window.isVisible(), !closes);
        QCOMPARE(other.isVisible(), !closes);
        QCOMPARE(window.geometry(), geometry);
        QCOMPARE(window.windowState(), Qt::WindowNoState);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
