// Message boxes, dialogs and the main window on a real X display, under the openbox window manager
// and without one (tests/support/gui/on_x_display.sh): where they open, whether X agrees with Qt
// about it, how X stacks them, and whether real key presses (xdotool) reach them.
#include "app/Startup.h"
#include "devices/search/CSearchDeviceThread.h"
#include "support/DeviceSimProcess.h"
#include "ui/LeftWidget.h"
#include "ui/Tolvane.h"
#include "ui/WebEngineSetup.h"
#include "widgets/CMessageBox.h"
#include "widgets/Dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFrame>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

namespace {

bool underWindowManager()
{
    return !qEnvironmentVariableIsEmpty("QUILLMARK_TEST_WINDOW_MANAGER");
}

// Where X shows the window: its absolute position and size, as xwininfo reads them.
QRect xGeometry(const QWidget *window)
{
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window->winId())});
    if (!info.waitForFinished(5000))
        return {};
    const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
    auto field = [&](const char *name) {
        const QRegularExpression pattern(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(name)));
        return pattern.match(text).captured(1).toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                 field("Height"));
}

// A real pointer click or key press, through the X server.
void xdotool(const QStringList &arguments)
{
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
}

// Where a window stands among the screen's windows as X stacks them, the top one first (the order
// xwininfo lists the root window's children in): the index of its top-level ancestor (openbox's
// frame around it, or itself without a window manager).
int stackingIndex(const QWidget *window)
{
    auto xwininfo = [](const QStringList &arguments) {
        QProcess info;
        info.start(QStringLiteral("xwininfo"), arguments);
        info.waitForFinished(5000);
        return QString::fromLocal8Bit(info.readAllStandardOutput());
    };
    const QRegularExpression idPattern(QStringLiteral("^\\s+(0x[0-9a-f]+)"), QRegularExpression::MultilineOption);
    QStringList topLevels;
    for (auto it = idPattern.globalMatch(xwininfo({"-root", "-children"})); it.hasNext();)
        topLevels << it.next().captured(1);
    QString id = QStringLiteral("0x%1").arg(window->winId(), 0, 16);
    for (int depth = 0; depth < 8 && !topLevels.contains(id); ++depth) {
        const QString tree = xwininfo({"-id", id, "-tree"});
        id = QRegularExpression(QStringLiteral("Parent window id: (0x[0-9a-f]+)")).match(tree).captured(1);
    }
    return int(topLevels.indexOf(id));
}

void realKey(const QString &key)
{
    xdotool({"key", key});
}

// Runs check on the message box once it shows; a box nothing answered is closed after a while
// with -1, so a lost click or key fails the test instead of hanging it.
void whenBoxShows(std::function<void(CMessageBox *)> check)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, check] {
        auto *box = qobject_cast<CMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        // The window manager places and focuses it; Qt then knows where it is (it never does
        // when Qt's position is stale: the check below then fails).
        (void)QTest::qWaitFor([box] { return box->isActiveWindow() && xGeometry(box) == box->geometry(); }, 3000);
        QTest::qWait(100);
        check(box);
        QTimer::singleShot(3000, box, [box] { box->done(-1); });
    });
    timer->start();
}

QPushButton *boxButton(CMessageBox *box, const QString &text)
{
    for (QAbstractButton *button : box->findChild<QDialogButtonBox *>("msgbox_buttonbox")->buttons()) {
        if (button->text() == text)
            return qobject_cast<QPushButton *>(button);
    }
    return nullptr;
}

// The owner as the program has it: a frameless main window with a panel on its right.
struct OwnerWindow {
    QWidget window;
    QWidget *rightPanel;

    explicit OwnerWindow(const QRect &geometry)
        : window(nullptr, Qt::Window | Qt::FramelessWindowHint)
    {
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(new QFrame);
        rightPanel = new QFrame;
        rightPanel->setFixedWidth(300);
        layout->addWidget(rightPanel);
        window.setGeometry(geometry);
        window.show();
    }
};

const QRect kScreen(0, 0, 1280, 800);

}   // namespace

class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), kScreen);
    }

    // A box opened from a panel of the window: centred on the whole window, on screen, stacked
    // above it, the window dimmed; X agrees with Qt about where it is.
    void boxOpensAboveItsOwnerWhereQtThinks_data()
    {
        QTest::addColumn<QRect>("owner");
        QTest::newRow("owner in the middle") << QRect(200, 150, 800, 500);
        QTest::newRow("owner against the bottom right") << QRect(900, 560, 800, 500);
        QTest::newRow("owner at the top left") << QRect(0, 0, 700, 400);
    }

    void boxOpensAboveItsOwnerWhereQtThinks()
    {
        QFETCH(QRect, owner);
        OwnerWindow main(owner);
        QVERIFY(QTest::qWaitForWindowExposed(&main.window));
        QTest::qWait(200);
        QRect boxAt, boxInX, coverAt;
        bool coverShown = false, boxAbove = false;
        QString stacking;
        whenBoxShows([&](CMessageBox *box) {
            boxAt = box->geometry();
            boxInX = xGeometry(box);
            coverShown = box->cover() && box->cover()->isVisible();
            if (box->cover())
                coverAt = QRect(box->cover()->mapToGlobal(QPoint(0, 0)), box->cover()->size());
            stacking = QString("box %1, owner %2").arg(stackingIndex(box)).arg(stackingIndex(&main.window));
            boxAbove = stackingIndex(box) >= 0 && stackingIndex(box) < stackingIndex(&main.window);
            QTest::mouseClick(boxButton(box, "OK"), Qt::LeftButton);
        });
        const int answer = CMessageBox::information(main.rightPanel, "Prompt", "Save Success");
        QCOMPARE(boxInX, boxAt);

        QCOMPARE(answer, 0);
        QVERIFY2(boxAbove, qPrintable(stacking));
        QCOMPARE(boxInX, boxAt);
        QVERIFY2(kScreen.contains(boxAt), qPrintable(QString("box at %1,%2").arg(boxAt.x()).arg(boxAt.y())));
        const QRect ownerNow = main.window.frameGeometry();
        if (kScreen.contains(ownerNow))
            QVERIFY((boxAt.center() - ownerNow.center()).manhattanLength() <= 2);
        QVERIFY(coverShown);
        QCOMPARE(coverAt, main.window.geometry());
    }

    // Enter is the first button, Escape the last (the one button of a plain message).
    void keysAnswerTheBox_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("expected");
        QTest::newRow("Enter is Yes") << "Return" << QStringList{"Yes", "No"} << 0;
        QTest::newRow("Escape is No") << "Escape" << QStringList{"Yes", "No"} << 1;
        QTest::newRow("Escape is Cancel of three") << "Escape" << QStringList{"Save", "Discard", "Cancel"} << 2;
        QTest::newRow("Escape closes a message") << "Escape" << QStringList{"OK"} << 0;
        QTest::newRow("Enter closes a message") << "Return" << QStringList{"OK"} << 0;
    }

    void keysAnswerTheBox()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, buttons);
        QFETCH(int, expected);
        OwnerWindow main(QRect(240, 150, 800, 500));
        QVERIFY(QTest::qWaitForWindowExposed(&main.window));
        whenBoxShows([&](CMessageBox *) { realKey(key); });
        const int answer = CMessageBox::question(main.rightPanel, "Prompt", "Reset 2 devices?",
                                                 buttons.value(0), buttons.value(1), buttons.value(2));
        QCOMPARE(answer, expected);
    }

    // A kit dialog opens centred on its owner where X shows it, so a drop-down opens at its box.
    void dialogAndItsDropDownOpenWhereTheyShow()
    {
        OwnerWindow main(QRect(300, 200, 800, 500));
        QVERIFY(QTest::qWaitForWindowExposed(&main.window));
        Dialog dialog(main.rightPanel, "Advance");
        auto *content = new QFrame;
        auto *layout = new QVBoxLayout(content);
        auto *combo = new QComboBox;
        combo->addItems({"DynDNS", "Elive", "No-IP", "Oray"});
        layout->addWidget(combo);
        content->setMinimumSize(320, 200);
        dialog.addContent(content);

        QRect dialogAt, dialogInX, popupAt;
        QPoint comboAt;
        QTimer::singleShot(300, &dialog, [&] {
            (void)QTest::qWaitFor([&] { return dialog.isActiveWindow() && xGeometry(&dialog) == dialog.geometry(); },
                                  3000);
            dialogAt = dialog.geometry();
            dialogInX = xGeometry(&dialog);
            comboAt = combo->mapToGlobal(QPoint(0, 0));
            QTest::mouseClick(combo, Qt::LeftButton);
            (void)QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 3000);
            if (QWidget *popup = QApplication::activePopupWidget())
                popupAt = popup->geometry();
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
            dialog.reject();
        });
        dialog.exec();

        QCOMPARE(dialogInX, dialogAt);
        QVERIFY((dialogAt.center() - main.window.frameGeometry().center()).manhattanLength() <= 2);
        QVERIFY(popupAt.isValid());
        QVERIFY2(qAbs(popupAt.left() - comboAt.x()) <= 4,
                 qPrintable(QString("popup at x %1, box at x %2").arg(popupAt.left()).arg(comboAt.x())));
        QVERIFY(popupAt.top() <= comboAt.y() + combo->height() + 4);
        QVERIFY(popupAt.bottom() >= comboAt.y() - 4);
    }

    // The finished window after a search of the demo fleet, in each language: it fits a
    // 1280x800 screen. With QUILLMARK_SCREENSHOT_DIR set (scripts/screenshots.sh: docs/), the
    // pictures are kept there, so the README's stay those of the window as it is.
    void screenshotsInEveryLanguage_data()
    {
        QTest::addColumn<QString>("solution");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("English") << ""
                                 << "screenshot-main.png";
        QTest::newRow("Simplified Chinese") << "SimpChinese"
                                            << "screenshot-main-zh_CN.png";
        QTest::newRow("Russian") << "Russian"
                                 << "screenshot-main-ru.png";
        QTest::newRow("Traditional Chinese") << "TradChinese"
                                             << "screenshot-main-zh_TW.png";
    }

    void screenshotsInEveryLanguage()
    {
        QFETCH(QString, solution);
        QFETCH(QString, fileName);
        if (!underWindowManager())
            QSKIP("taken under the window manager");
        const QString bin = qEnvironmentVariable("QUILLMARK_BIN");
        DeviceSimProcess sim;
        QVERIFY2(sim.start({"--fleet", qEnvironmentVariable("QUILLMARK_SOURCE_DIR") + "/peers/devicesim/fleets/demo.json"}),
                 qPrintable(sim.errorString()));
        qputenv("QUILLMARK_SEARCHDESTINATIONS", sim.searchDestination().toLatin1());
        QTranslator translator;
        QCOMPARE(loadTranslation(translator, bin, solution), !solution.isEmpty());
        QApplication::installTranslator(&translator);
        qApp->setStyleSheet(loadSkin(bin).styleSheet);

        {
            Tolvane window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            auto *panel = qobject_cast<LeftWidget *>(window.leftPanel());
            panel->searchThread()->nSearchTime = 1500;
            QTest::mouseClick(panel->findChild<QPushButton *>("SearchButton"), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(panel->model()->rowCount() > 20 && !panel->isSearching(), 20000);
            auto *view = panel->findChild<QTableView *>("tableView");
            view->selectRow(0);
            emit view->clicked(view->model()->index(0, 1));
            QTest::qWait(500);
            QVERIFY2(kScreen.contains(window.frameGeometry()),
                     qPrintable(QString("%1x%2 at %3,%4").arg(window.frameGeometry().width()).arg(window.frameGeometry().height()).arg(window.x()).arg(window.y())));

            const QImage shot = window.grab().toImage();
            QCOMPARE(shot.size(), window.size() * window.devicePixelRatio());
            const QString folder = qEnvironmentVariable("QUILLMARK_SCREENSHOT_DIR");
            if (!folder.isEmpty())
                QVERIFY(shot.save(QDir(folder).filePath(fileName)));
        }
        QApplication::removeTranslator(&translator);
        qApp->setStyleSheet(QString());
        QVERIFY(sim.stop());
    }

    // The main window opens centred on the screen, with or without a window manager.
    void mainWindowOpensCentred()
    {
        Tolvane window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(200);
        const QRect at = window.geometry();
        QVERIFY(at.width() >= 800 && at.height() >= 500);
        // Centred (a window manager's border may move it by a pixel), where X shows it.
        QVERIFY2((window.frameGeometry().center() - kScreen.center()).manhattanLength() <= 2,
                 qPrintable(QString("at %1,%2").arg(at.x()).arg(at.y())));
        QCOMPARE(xGeometry(&window), at);
    }
};

// As the program does before its application object.
static const bool webEnginePrepared = [] {
    prepareWebEngine();
    return true;
}();

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
