// The device table filling while a search runs, against a simulated fleet of 1,000 devices on
// loopback: how soon the first row shows after the first answer, the final table against a
// waited search, Stop, ticks that follow their device, and row colours under a sort.
#include "devices/DeviceRowCells.h"
#include "devices/DeviceSortFilter.h"
#include "devices/sdk/NetworkDeviceSdk.h"
#include "devices/search/CSearchDeviceThread.h"
#include "devices/search/SearchResults.h"
#include "support/DeviceSimProcess.h"
#include "support/gui/PanelDriver.h"

#include <QHeaderView>
#include <QImage>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableView>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// The network SDK, noting when the first answer of a search reached it.
class FirstAnswerClock : public NetworkDeviceSdk {
public:
    std::atomic<Clock::rep> firstAnswer{0};   // 0 until an answer arrived

    uint8_t SdkScanLanWatched(void *buffer, int size, int *bytesWritten, int timeoutMs,
                              const std::vector<uint32_t> &rangeAddresses,
                              const SdkScanWatch &watch) override
    {
        SdkScanWatch timed = watch;
        timed.onAnswer = [this, &watch](const SDK_CONFIG_NET_COMMON_V2 &answer) {
            Clock::rep none = 0;
            firstAnswer.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
            if (watch.onAnswer)
                watch.onAnswer(answer);
        };
        return NetworkDeviceSdk::SdkScanLanWatched(buffer, size, bytesWritten, timeoutMs,
                                                   rangeAddresses, timed);
    }
};

QPushButton *searchButton(LeftWidget &panel)
{
    return panel.findChild<QPushButton *>(QStringLiteral("SearchButton"));
}

// The seconds the Search button says are left, or -1 when it does not show a wait.
int secondsShown(LeftWidget &panel)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Stop \\((\\d+) s\\)$")).match(searchButton(panel)->text());
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Every row's number, record and address order agree.
bool rowsConsistent(LeftWidget &panel)
{
    uint32_t lastKey = 0;
    for (int row = 0; row < panel.model()->rowCount(); ++row) {
        const DEV_INFO *record = panel.rowRecord(row);
        if (!record || record->nIndex != row || cell(panel, row, COL_NO) != QString::number(row + 1))
            return false;
        const uint32_t key = searchOrderKey(record->NetCommon.HostIP);
        if (key < lastKey)
            return false;
        lastKey = key;
    }
    return true;
}

}   // namespace

class TestLiveSearch : public QObject {
    Q_OBJECT
    DeviceSimProcess sim;
    std::shared_ptr<FirstAnswerClock> sdk;

private slots:
    void initTestCase()
    {
        // The answers trickle in over a second, as from a large site.
        QVERIFY2(sim.start({"--count", "1000", "--search-rate", "0", "--search-spread-ms", "1000"}),
                 qPrintable(sim.errorString()));
        qputenv("QUILLMARK_SEARCHDESTINATIONS", sim.searchDestination().toLatin1());
        sdk = std::make_shared<FirstAnswerClock>();
        setDeviceSdk(sdk);
    }

    void aThousandDevicesFillTheTableAsTheyAnswer()
    {
        const int waitMs = 3000;
        LeftWidget panel;
        panel.show();
        panel.searchThread()->nSearchTime = waitMs;
        sdk->firstAnswer = 0;
        Clock::time_point firstRow{};
        int partialTables = 0;   // rows shown while the search was still running, short of all
        connect(panel.model(), &QAbstractItemModel::rowsInserted, &panel, [&] {
            if (firstRow == Clock::time_point{})
                firstRow = Clock::now();
        });
        const Clock::time_point pressed = Clock::now();
        QTest::mouseClick(searchButton(panel), Qt::LeftButton);
        QVERIFY(panel.isSearching());
        QCOMPARE(secondsShown(panel), 3);
        QVERIFY(QTest::qWaitFor([&] {
            const int rows = panel.model()->rowCount();
            partialTables += panel.isSearching() && rows > 0 && rows < 1000;
            return !panel.isSearching();
        },
                                30000));
        QCOMPARE(panel.model()->rowCount(), 1000);
        QVERIFY(partialTables > 0);
        QCOMPARE(searchButton(panel)->text(), QStringLiteral("Search"));

        const Clock::time_point firstAnswer{Clock::duration(sdk->firstAnswer.load())};
        QVERIFY(firstAnswer != Clock::time_point{} && firstRow != Clock::time_point{});
        const double answerToRow = msSince(firstAnswer, firstRow);
        std::printf("first answer %.1f ms after Search; first row %.1f ms after it "
                    "(%.4f of the %d ms wait; goal 100 ms)\n",
                    msSince(pressed, firstAnswer), answerToRow, answerToRow / waitMs, waitMs);
        QVERIFY2(msSince(pressed, firstRow) < waitMs / 2.0,
                 qPrintable(QStringLiteral("the first row came %1 ms after Search")
                                .arg(msSince(pressed, firstRow))));

        // The table equals the list of a search that waits the whole time.
        bool capReached = true;
        const std::vector<SDK_CONFIG_NET_COMMON_V2> waited = searchLan(waitMs, &capReached);
        QVERIFY(!capReached);
        QCOMPARE(int(waited.size()), 1000);
        for (int row = 0; row < 1000; ++row) {
            QList<QString> expected = searchRowCells(waited[size_t(row)], row);
            expected[COL_TYPE] = QStringLiteral("Native");
            for (int column = 0; column < DEVICE_COLUMN_COUNT; ++column)
                QCOMPARE(cell(panel, row, column), expected.value(column));
            QCOMPARE(panel.rowRecord(row)->nIndex, row);
            QCOMPARE(QByteArray(panel.rowRecord(row)->NetCommon.Mac), QByteArray(waited[size_t(row)].Mac));
            // Unsorted, the view shows the rows as they are.
            QCOMPARE(panel.sortFilter()->index(row, COL_IP).data().toString(), cell(panel, row, COL_IP));
        }
    }

    // Stop ends the search at once and keeps the rows found; ticks stay with their devices.
    void stopEndsTheSearchEarlyAndKeepsTheRows()
    {
        // A fleet of its own whose answers trickle in over ten seconds.
        DeviceSimProcess slow;
        QVERIFY2(slow.start({"--count", "1000", "--search-rate", "0", "--search-spread-ms", "10000"}),
                 qPrintable(slow.errorString()));
        qputenv("QUILLMARK_SEARCHDESTINATIONS", slow.searchDestination().toLatin1());
        setDeviceSdk(std::make_shared<NetworkDeviceSdk>());
        const auto restore = qScopeGuard([&] {
            qputenv("QUILLMARK_SEARCHDESTINATIONS", sim.searchDestination().toLatin1());
            setDeviceSdk(sdk);
        });
        const int waitMs = 20000;
        LeftWidget panel;
        panel.show();
        panel.searchThread()->nSearchTime = waitMs;
        QTest::mouseClick(searchButton(panel), Qt::LeftButton);
        QCOMPARE(secondsShown(panel), 20);
        QVERIFY(QTest::qWaitFor([&] { return panel.model()->rowCount() >= 20; }, 10000));
        // Tick the device in the last row: rows arriving later go before it and move it down.
        const int tickedRow = panel.model()->rowCount() - 1;
        const QByteArray tickedMac(panel.rowRecord(tickedRow)->NetCommon.Mac);
        tickRows(panel, {tickedRow});
        QVERIFY(QTest::qWaitFor([&] { return secondsShown(panel) >= 0 && secondsShown(panel) < 20; }, 5000));
        QVERIFY(panel.isSearching());

        const int rowsAtStop = panel.model()->rowCount();
        const Clock::time_point stopped = Clock::now();
        QTest::mouseClick(searchButton(panel), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !panel.isSearching(); }, waitMs));
        const double stopMs = msSince(stopped, Clock::now());
        std::printf("the search ended %.1f ms after Stop (%.4f of the %d ms wait), %d rows kept\n",
                    stopMs, stopMs / waitMs, waitMs, panel.model()->rowCount());
        QVERIFY2(stopMs < waitMs / 10.0, qPrintable(QString::number(stopMs)));
        QVERIFY(panel.model()->rowCount() >= rowsAtStop);
        QVERIFY(panel.model()->rowCount() < 1000);
        QVERIFY(rowsConsistent(panel));
        QCOMPARE(searchButton(panel)->text(), QStringLiteral("Search"));
        QVERIFY(searchButton(panel)->isEnabled());
        const QList<int> checked = panel.checkedRows();
        QCOMPARE(checked.size(), 1);
        QCOMPARE(QByteArray(panel.rowRecord(checked[0])->NetCommon.Mac), tickedMac);

        // Nothing more arrives once stopped: the search thread has ended, and whatever it sent
        // before is taken in.
        const int kept = panel.model()->rowCount();
        QVERIFY(panel.searchThread()->wait(5000));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(panel.model()->rowCount(), kept);
    }

    // A log-in by double-click during the search ends it first, and logs in to the device that
    // was clicked even though rows arriving before it moved it.
    void doubleClickDuringTheSearchLogsInToTheClickedDevice()
    {
        LeftWidget panel;
        panel.show();
        panel.searchThread()->nSearchTime = 20000;
        QTest::mouseClick(searchButton(panel), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return panel.model()->rowCount() >= 5; }, 10000));
        auto *view = panel.findChild<QTableView *>(QStringLiteral("tableView"));
        const QModelIndex clicked = panel.sortFilter()->index(panel.sortFilter()->rowCount() - 1, COL_IP);
        const QString address = clicked.data().toString();
        whenLoginDialogOpens([](LoginDlg *dialog) {
            fillLoginDialog(dialog, QString(), QString(), "guest", "guest");
            pressDialogButton(dialog, "okButton");
        });
        emit view->doubleClicked(clicked);
        QVERIFY(!panel.isSearching());
        QVERIFY(rowsConsistent(panel));
        const int row = columnTexts(panel, COL_IP).indexOf(address);
        QVERIFY(row >= 0);
        QCOMPARE(cell(panel, row, COL_STATUS), QStringLiteral("Login Success"));
        QVERIFY(panel.rowRecord(row)->lLoginID > 0);
        QCOMPARE(QString::fromLatin1(panel.rowRecord(row)->szIP), address);
        int loggedIn = 0;
        for (int r = 0; r < panel.model()->rowCount(); ++r)
            loggedIn += panel.rowRecord(r)->lLoginID > 0;
        QCOMPARE(loggedIn, 1);
    }

    // Rows alternate their backgrounds as the view shows them, sorted and filtered.
    void rowColoursFollowTheViewUnderSortAndFilter()
    {
        LeftWidget panel;
        panel.resize(1200, 600);
        panel.show();
        panel.searchThread()->nSearchTime = 1500;
        QTest::mouseClick(searchButton(panel), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !panel.isSearching(); }, 30000));
        auto *view = panel.findChild<QTableView *>(QStringLiteral("tableView"));
        view->clearSelection();
        const QColor evenRows("#ffffff"), oddRows("#eef3f8");   // the skin's table colours
        const auto paintedColours = [&] {
            const QImage shot = view->viewport()->grab().toImage();
            QList<QColor> colours;
            for (int row = 0; row < 4; ++row)
                colours << shot.pixelColor(view->columnViewportPosition(COL_STATUS) + 2,
                                           view->rowViewportPosition(row) + 2);
            return colours;
        };
        const QList<QColor> alternating{evenRows, oddRows, evenRows, oddRows};
        QCOMPARE(paintedColours(), alternating);
        view->sortByColumn(COL_IP, Qt::DescendingOrder);
        QCOMPARE(paintedColours(), alternating);
        // The address of device 5 and those it begins: 127.X.1.15 and 127.X.1.150 to 159.
        panel.findChild<QLineEdit *>(QStringLiteral("filterLine"))->setText(sim.deviceAddress(5));
        QVERIFY(panel.sortFilter()->rowCount() >= 4);
        QVERIFY(panel.sortFilter()->rowCount() < panel.model()->rowCount());
        QCOMPARE(paintedColours(), alternating);
    }

    void cleanupTestCase()
    {
        setDeviceSdk(nullptr);
        QVERIFY(sim.stop());
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TestLiveSearch test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_livesearch.moc"
