// The device table sorted, filtered and copied, against a simulated fleet on loopback: the view's
// order and filter never change which device a row, a tick or a feature reaches.
#include "devices/DeviceRowCells.h"
#include "devices/DeviceSortFilter.h"
#include "devices/search/CSearchDeviceThread.h"
#include "support/DeviceSimProcess.h"
#include "support/gui/PanelDriver.h"

#include <QClipboard>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

namespace {

// The password the simulated fleet is started with in initTestCase and the one typed into the
// log-in dialog in the reboot test; if the two differ, those log-ins fail.
const char ADMIN_PASSWORD[] = "Adm1n";

// Reads a column through the sort/filter proxy, so the list follows the view's current order and
// leaves out rows the filter hides; the EditRole text is compared as plain strings.
QStringList viewColumn(const LeftWidget &panel, int column)
{
    const DeviceSortFilter *view = panel.sortFilter();
    QStringList texts;
    for (int row = 0; row < view->rowCount(); ++row)
        texts << view->index(row, column).data(Qt::EditRole).toString();
    return texts;
}

// The view's row that shows the device at address.
QModelIndex viewRowOf(const LeftWidget &panel, const QString &address)
{
    const DeviceSortFilter *view = panel.sortFilter();
    for (int row = 0; row < view->rowCount(); ++row) {
        // Matches on the address text and returns the proxy's COL_NO index for that row, which
        // setData, selection and doubleClicked take as they are.
        if (view->index(row, COL_IP).data(Qt::EditRole).toString() == address)
            return view->index(row, COL_NO);
    }
    // An empty index when no visible row shows the address, for example when the filter hides it.
    return {};
}

}   // namespace

// One simulated fleet, started once, serves every test slot; each slot builds its own panel
// through searchedPanel and drives it only through the proxy, then checks the source rows or the
// simulator's log.
class TestDeviceTable : public QObject {
    Q_OBJECT

    DeviceSimProcess sim;
    // Address text order (.1.10, .1.100, .1.20, .1.9) differs from numeric order (.9, .10, .20,
    // .100), so a sort that compares text would fail the address checks.
    QString a9, a10, a100, a20;

    // Points the search at the simulator, shortens the search wait to 600, clicks Search and waits
    // up to 15 s for four rows and the search's end; on time-out it returns nullptr, so every
    // caller QVERIFYs the result.
    std::unique_ptr<LeftWidget> searchedPanel()
    {
        qputenv("QUILLMARK_SEARCHDESTINATIONS", sim.searchDestination().toLatin1());
        auto panel = std::make_unique<LeftWidget>();
        panel->searchThread()->nSearchTime = 600;
        auto *button = panel->findChild<QPushButton *>(QStringLiteral("SearchButton"));
        QTest::mouseClick(button, Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return panel->model()->rowCount() == 4 && !panel->isSearching(); }, 15000))
            return nullptr;
        return panel;
    }

private slots:
    void initTestCase()
    {
        const QString p = sim.rangePrefix();
        a9 = p + ".1.9";
        a10 = p + ".1.10";
        a100 = p + ".1.100";
        a20 = p + ".1.20";
        // The fleet lists devices out of address order (.10, .9, .100, .20), and the MACs and
        // build dates are not in order either, so each sort must really reorder rows.
        const QByteArray fleet = QStringLiteral(
                                     "{\"devices\":[{\"address\":\"%1\",\"mac\":\"00:12:34:56:00:0a\",\"serialNo\":\"AAA\",\"buildTime\":\"2018-11-30\"},"
                                     "{\"address\":\"%2\",\"mac\":\"00:12:34:56:00:09\",\"serialNo\":\"BBB\",\"buildTime\":\"2012-06-21\"},"
                                     "{\"address\":\"%3\",\"mac\":\"00:12:34:56:00:64\",\"serialNo\":\"CCC\",\"buildTime\":\"2020-02-29\"},"
                                     "{\"address\":\"%4\",\"mac\":\"00:12:34:56:00:14\",\"serialNo\":\"DDD\",\"buildTime\":\"2015-03-07\"}],"
                                     "\"password\":\"%5\"}")
                                     .arg(a10, a9, a100, a20, QLatin1String(ADMIN_PASSWORD))
                                     .toUtf8();
        QVERIFY2(sim.startWithFleet(fleet), qPrintable(sim.errorString()));
    }
    // Stops the simulator once, after every slot has run.
    void cleanupTestCase() { QVERIFY(sim.stop()); }

    void sortsAddressesNumericallyAndDatesAsDates()
    {
        auto panel = searchedPanel();
        QVERIFY(panel);
        auto *view = panel->findChild<QTableView *>(QStringLiteral("tableView"));
        // Ascending must come out numeric: .9 before .10 before .20 before .100.
        view->sortByColumn(COL_IP, Qt::AscendingOrder);
        QCOMPARE(viewColumn(*panel, COL_IP), QStringList({a9, a10, a20, a100}));
        view->sortByColumn(COL_IP, Qt::DescendingOrder);
        QCOMPARE(viewColumn(*panel, COL_IP), QStringList({a100, a20, a10, a9}));
        view->sortByColumn(COL_DATE, Qt::AscendingOrder);
        QCOMPARE(viewColumn(*panel, COL_DATE), QStringList({"2012-06-21", "2015-03-07", "2018-11-30", "2020-02-29"}));
        view->sortByColumn(COL_MAC, Qt::AscendingOrder);
        // Only the first value is checked: MAC 00:12:34:56:00:09 is the one given to a9.
        QCOMPARE(viewColumn(*panel, COL_MAC).first(), QStringLiteral("00:12:34:56:00:09"));
        // The rows themselves keep the search's order.
        QCOMPARE(columnTexts(*panel, COL_IP), QStringList({a9, a10, a20, a100}));
    }

    void filterThenTickKeepsTheDeviceTicked()
    {
        auto panel = searchedPanel();
        QVERIFY(panel);
        auto *filter = panel->findChild<QLineEdit *>(QStringLiteral("filterLine"));
        QVERIFY(filter);
        filter->setText(QStringLiteral("ccc"));   // the cloud ID, any case
        QCOMPARE(viewColumn(*panel, COL_IP), QStringList({a100}));
        // Tick the one row the view shows, as a click on its box does.
        QVERIFY(panel->sortFilter()->setData(panel->sortFilter()->index(0, COL_NO), Qt::Checked, Qt::CheckStateRole));
        // Once the filter is cleared, checkedRows and cell work on source rows, so finding a100
        // there shows the tick set on proxy row 0 reached that device's row.
        filter->clear();
        QCOMPARE(panel->sortFilter()->rowCount(), 4);
        const QList<int> ticked = panel->checkedRows();
        QCOMPARE(ticked.size(), 1);
        QCOMPARE(cell(*panel, ticked.first(), COL_IP), a100);
        // The filter matches address, MAC, version and date too, not the port.
        filter->setText(QStringLiteral("00:0a"));
        QCOMPARE(viewColumn(*panel, COL_IP), QStringList({a10}));
        filter->setText(QStringLiteral("2015-03"));
        QCOMPARE(viewColumn(*panel, COL_IP), QStringList({a20}));
        // Every row shows port 34567, so no row matching confirms the port column is left out of
        // the filter.
        filter->setText(QStringLiteral("34567"));
        QCOMPARE(panel->sortFilter()->rowCount(), 0);
    }

    void copiesSelectedRowsInTheViewsOrder()
    {
        auto panel = searchedPanel();
        QVERIFY(panel);
        auto *view = panel->findChild<QTableView *>(QStringLiteral("tableView"));
        // a9 is selected before a100, but under the descending sort a100 comes first; the expected
        // line order proves the copy follows the view, not the selection order or the source
        // order.
        view->sortByColumn(COL_IP, Qt::DescendingOrder);
        view->selectionModel()->select(viewRowOf(*panel, a9), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view->selectionModel()->select(viewRowOf(*panel, a100), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        panel->copySelectedRows();
        const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].split(QLatin1Char('\t')).value(COL_IP), a100);
        QCOMPARE(lines[1].split(QLatin1Char('\t')).value(COL_IP), a9);
        QCOMPARE(lines[1].split(QLatin1Char('\t')).value(COL_MAC), QStringLiteral("00:12:34:56:00:09"));
        // One tab-separated field per table column.
        QCOMPARE(lines[1].split(QLatin1Char('\t')).size(), int(DEVICE_COLUMN_COUNT));
    }

    void rebootOfTickedRowsUnderASortReachesThoseDevices()
    {
        auto panel = searchedPanel();
        QVERIFY(panel);
        auto *view = panel->findChild<QTableView *>(QStringLiteral("tableView"));
        view->sortByColumn(COL_IP, Qt::DescendingOrder);   // .100, .20, .10, .9
        // Log in to .20 and .9 by double-clicking their rows in the view.
        for (const QString &address : {a20, a9}) {
            // The handler is registered before each double-click and fills and accepts the log-in
            // dialog that the double-click opens.
            whenLoginDialogOpens([](LoginDlg *dialog) {
                fillLoginDialog(dialog, QString(), QString(), QStringLiteral("admin"), QLatin1String(ADMIN_PASSWORD));
                pressDialogButton(dialog, "okButton");
            });
            emit view->doubleClicked(viewRowOf(*panel, address));
            // Waits for the device's log-in line, so the second log-in starts only after the first
            // has been handled.
            QVERIFY(sim.waitForLog(address + QStringLiteral(" LOGIN user=admin")));
        }
        // Tick them in the view: view rows 1 and 3 are source rows 2 and 0.
        for (const QString &address : {a20, a9})
            QVERIFY(panel->sortFilter()->setData(viewRowOf(*panel, address), Qt::Checked, Qt::CheckStateRole));
        // The log length before the click, so the checks below look only at lines the reboot
        // produced.
        const qsizetype mark = sim.log().size();
        {
            // Scoped so the collector records only the boxes raised by the Reboot click: the
            // question for two devices, then one summary with two successes.
            MessageBoxCollector boxes;
            QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("RebootButton")), Qt::LeftButton);
            QCOMPARE(boxes.seen.size(), 2);
            QVERIFY(boxes.seen[0].startsWith("Prompt|Reboot 2 devices?"));
            QCOMPARE(boxes.seen[1].count(": Reboot Success"), 2);
        }
        const QString log = sim.log().mid(mark);
        QVERIFY2(log.contains(a20 + QStringLiteral(" REBOOT")) && log.contains(a9 + QStringLiteral(" REBOOT")), qPrintable(log));
        // The unticked devices must not reboot, which would happen if view rows were used as
        // source rows.
        QVERIFY2(!log.contains(a10 + QStringLiteral(" REBOOT")) && !log.contains(a100 + QStringLiteral(" REBOOT")),
                 qPrintable(log));
    }
};

// QTEST_MAIN supplies main(), which runs every private slot in turn.
QTEST_MAIN(TestDeviceTable)
#include "tst_devicetable.moc"
