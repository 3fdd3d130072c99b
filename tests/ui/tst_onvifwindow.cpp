// ONVIF-only devices of a simulated fleet in the window (the device panel and the network panel
// wired as the main window wires them), against devicesim on loopback: the log-in that makes
// them tickable (one device, then the site password for all), the plain-HTTP mark, their RTSP
// addresses, snapshot and clock in the network panel, Modify, and a batch of devices of ours
// and ONVIF devices upgraded, re-addressed and rebooted together.
#include "base/CsvText.h"
#include "devices/DeviceRowCells.h"
#include "devices/DeviceSortFilter.h"
#include "devices/sdk/DeviceSdk.h"
#include "devices/search/CSearchDeviceThread.h"
#include "maintenance/DeviceCsvExport.h"
#include "network/gui/ModifyIP.h"
#include "devices/DeviceKind.h"
#include "network/gui/NetParamWidget.h"
#include "network/gui/OnvifAdvanceDlg.h"
#include "network/gui/OnvifDeviceView.h"
#include "support/DeviceSimProcess.h"
#include "support/ScopedEnvironment.h"
#include "support/gui/MessageBoxAnswer.h"
#include "support/gui/ModifyIPAnswer.h"
#include "support/gui/PanelDriver.h"
#include "upgrade/UpgradeTestSupport.h"
#include "upgrade/UpgradeWorker.h"
#include "widgets/CMyIpAddrEdit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kPassword = QStringLiteral("S1te-Pw");

// The two panels side by side, wired as the main window wires them.
struct Window {
    QWidget frame;
    LeftWidget *left;
    NetParamWidget *net;

    Window()
    {
        auto *layout = new QHBoxLayout(&frame);
        layout->setContentsMargins(0, 0, 0, 0);
        left = new LeftWidget(&frame);
        left->searchThread()->nSearchTime = 1500;
        net = new NetParamWidget(&frame);
        net->setDeviceTable(left);
        layout->addWidget(left);
        layout->addWidget(net);
        QObject::connect(left, &LeftWidget::sendDevInfoSignal, net, &NetParamWidget::RecvDevInfoSlots, Qt::DirectConnection);
        QObject::connect(left, &LeftWidget::sendloginSignal, net, &NetParamWidget::RecvLoginInfo, Qt::DirectConnection);
        QObject::connect(net, &NetParamWidget::sendUpdateDataSingal, left, &LeftWidget::updateNetParam, Qt::DirectConnection);
        QObject::connect(net, &NetParamWidget::sendpasswordSignal, left, &LeftWidget::RecvpasswordInfo, Qt::DirectConnection);
        frame.resize(1280, 640);
    }
};

bool search(LeftWidget &panel, int expectedRows)
{
    QTest::mouseClick(panel.findChild<QPushButton *>(QStringLiteral("SearchButton")), Qt::LeftButton);
    return QTest::qWaitFor([&] { return panel.model()->rowCount() == expectedRows && !panel.isSearching(); }, 15000);
}

int rowOfAddress(const LeftWidget &panel, const QString &address)
{
    for (int row = 0; row < panel.model()->rowCount(); ++row)
        if (cell(panel, row, COL_IP) == address)
            return row;
    return -1;
}

// Double-clicks row and answers the log-in box with password (and the site option).
void loginOnvifByDoubleClick(LeftWidget &panel, int row, const QString &password, bool wholeSite)
{
    whenLoginDialogOpens([=](LoginDlg *dialog) {
        fillLoginDialog(dialog, QString(), QString(), QStringLiteral("admin"), password);
        auto *option = dialog->findChild<QCheckBox *>(QStringLiteral("sitePasswordOption"));
        QVERIFY(option);
        option->setChecked(wholeSite);
        pressDialogButton(dialog, "okButton");
    });
    auto *view = panel.findChild<QTableView *>(QStringLiteral("tableView"));
    emit view->doubleClicked(panel.sortFilter()->mapFromSource(panel.model()->index(row, COL_IP)));
}

bool checkable(const LeftWidget &panel, int row)
{
    return panel.model()->item(row, COL_NO)->isCheckable();
}

void click(QWidget *widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton);
}


}   // namespace

class TestOnvifWindow : public QObject {
    Q_OBJECT
    DeviceSimProcess sim;
    std::unique_ptr<ScopedEnvironment> searchDestinations, onvifDestination;
    QString ours, plain, secure;   // the devices' addresses: ours, ONVIF-only over http, and over https

private slots:
    void initTestCase()
    {
        // One device of ours and two that only speak ONVIF (one also over https), answering the
        // WS-Discovery probe on a socket of the simulator's own loopback range.
        const QString prefix = sim.rangePrefix();
        ours = prefix + ".1.10";
        plain = prefix + ".1.50";
        secure = prefix + ".1.51";
        const QString discovery = prefix + ".0.1:3702";
        const QByteArray fleet = QStringLiteral(
                                     "{\"onvif\": true, \"password\": \"%1\", \"searchSpreadMs\": 0, \"discovery\": \"%2\","
                                     " \"defaults\": {\"httpPort\": 8080, \"rebootMs\": 400, \"burnMs\": 300, \"statusLingerMs\": 100},"
                                     " \"devices\": [{\"address\": \"%3\"},"
                                     " {\"address\": \"%4\", \"hostName\": \"Cam-Lobby\", \"onvif\": {\"only\": true}, \"mac\": \"00:12:34:77:00:50\"},"
                                     " {\"address\": \"%5\", \"hostName\": \"Cam-Yard\", \"onvif\": {\"only\": true, \"httpsPort\": 8443},"
                                     " \"mac\": \"00:12:34:77:00:51\"}]}")
                                     .arg(kPassword, discovery, ours, plain, secure)
                                     .toUtf8();
        QVERIFY2(sim.startWithFleet(fleet), qPrintable(sim.errorString()));
        searchDestinations = std::make_unique<ScopedEnvironment>("QUILLMARK_SEARCHDESTINATIONS",
                                                                 sim.searchDestination().toLatin1());
        onvifDestination = std::make_unique<ScopedEnvironment>("QUILLMARK_ONVIFDESTINATION", discovery.toLatin1());
    }

    // An ONVIF-only row cannot be ticked before a log-in; a wrong password says so and leaves it
    // so; the log-in box's site password then logs in every ONVIF row at once, off the
    // user-interface thread, and each shows its MAC, version and port. The plain-HTTP row is
    // marked, the https one not. The network panel shows the double-clicked device with its RTSP
    // addresses (copyable) and snapshot, and sets its clock from this PC.
    void sitePasswordMakesOnvifRowsTickable()
    {
        Window window;
        LeftWidget &panel = *window.left;
        window.frame.show();
        QVERIFY(search(panel, 3));
        const int plainRow = rowOfAddress(panel, plain), secureRow = rowOfAddress(panel, secure);
        QVERIFY(plainRow >= 0 && secureRow >= 0);
        QCOMPARE(cell(panel, plainRow, COL_TYPE), QStringLiteral("ONVIF"));
        QVERIFY(!checkable(panel, plainRow) && !checkable(panel, secureRow));
        click(panel.findChild<QPushButton *>(QStringLiteral("selectAllButton")));
        QCOMPARE(panel.checkedRows(), QList<int>{rowOfAddress(panel, ours)});

        loginOnvifByDoubleClick(panel, plainRow, QStringLiteral("wrong"), false);
        QTRY_COMPARE_WITH_TIMEOUT(cell(panel, plainRow, COL_STATUS), QStringLiteral("Password is error"), 10000);
        QVERIFY(!checkable(panel, plainRow));
        QCOMPARE(cell(panel, plainRow, COL_MAC), QString());

        QSignalSpy mediaShown(window.net->findChild<OnvifDeviceView *>(), &OnvifDeviceView::mediaShown);
        loginOnvifByDoubleClick(panel, plainRow, kPassword, true);
        // The log-in runs in the background: the window keeps answering meanwhile.
        QCOMPARE(cell(panel, plainRow, COL_STATUS), QStringLiteral("Logging in..."));
        QTRY_COMPARE_WITH_TIMEOUT(cell(panel, plainRow, COL_STATUS), QStringLiteral("Login Success"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(cell(panel, secureRow, COL_STATUS), QStringLiteral("Login Success"), 10000);
        QCOMPARE(cell(panel, plainRow, COL_MAC), QStringLiteral("00:12:34:77:00:50"));
        QCOMPARE(cell(panel, secureRow, COL_MAC), QStringLiteral("00:12:34:77:00:51"));
        QVERIFY(!cell(panel, plainRow, COL_VERSION).isEmpty());
        QCOMPARE(cell(panel, plainRow, COL_PORT), QStringLiteral("8080"));
        QCOMPARE(cell(panel, secureRow, COL_PORT), QStringLiteral("8080"));   // where it was found; it moved to https
        QCOMPARE(cell(panel, plainRow, COL_TYPE), QStringLiteral("ONVIF; plain HTTP"));
        QVERIFY(panel.model()->item(plainRow, COL_TYPE)->toolTip().contains(QStringLiteral("plain HTTP")));
        QCOMPARE(cell(panel, secureRow, COL_TYPE), QStringLiteral("ONVIF"));
        click(panel.findChild<QPushButton *>(QStringLiteral("selectAllButton")));
        QCOMPARE(panel.checkedRows().size(), 3);
        QVERIFY(!sim.log().contains(kPassword));

        // The double-clicked device is in the network panel.
        auto *netPanel = window.net;
        QCOMPARE(netPanel->findChild<QLineEdit *>(QStringLiteral("IpAddressLine"))->text(), plain);
        QCOMPARE(netPanel->findChild<QLineEdit *>(QStringLiteral("MacAddressLine"))->text(),
                 QStringLiteral("00:12:34:77:00:50"));
        QTRY_COMPARE_WITH_TIMEOUT(mediaShown.count(), 1, 10000);
        auto *view = netPanel->findChild<OnvifDeviceView *>();
        QVERIFY(view->isVisible());
        const QStringList streams = view->streamsText().split(QLatin1Char('\n'));
        QCOMPARE(streams.size(), 2);
        QVERIFY2(streams[0].startsWith(QStringLiteral("rtsp://") + plain + QLatin1Char(':')), qPrintable(streams[0]));
        click(netPanel->findChild<QPushButton *>(QStringLiteral("copyStreamsButton")));
        QCOMPARE(QApplication::clipboard()->text(), view->streamsText());
        const QPixmap snapshot = netPanel->findChild<QLabel *>(QStringLiteral("snapshotLabel"))->pixmap();
        QVERIFY(!snapshot.isNull());
        QVERIFY(sim.log().contains(plain + " ONVIF snapshot user=admin"));

        // Selecting the https device shows it instead; a device of ours hides the ONVIF part.
        auto *table = panel.findChild<QTableView *>(QStringLiteral("tableView"));
        emit table->clicked(panel.sortFilter()->mapFromSource(panel.model()->index(secureRow, COL_IP)));
        QTRY_COMPARE_WITH_TIMEOUT(mediaShown.count(), 2, 10000);
        QVERIFY(view->streamsText().startsWith(QStringLiteral("rtsp://") + secure));
        emit table->clicked(panel.sortFilter()->mapFromSource(panel.model()->index(rowOfAddress(panel, ours), COL_IP)));
        QVERIFY(!view->isVisible());

        // The CSV export lists each ONVIF device's RTSP addresses in a column of its own.
        QTemporaryDir dir;
        const DeviceCsvResult exported = exportDeviceTableCsv(dir.filePath(QStringLiteral("devices.csv")), panel);
        QVERIFY2(exported.saved, qPrintable(exported.error));
        QFile csv(exported.path);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const CsvTable exportedTable = readCsv(csv.readAll());
        QVERIFY(exportedTable.ok && exportedTable.records.size() == 4);
        const auto rtspOf = [&](int row) { return exportedTable.records[1 + row].fields.last(); };
        QCOMPARE(exportedTable.records[0].fields.last(), QStringLiteral("RTSP"));
        QCOMPARE(rtspOf(rowOfAddress(panel, ours)), QString());
        QCOMPARE(rtspOf(plainRow).split(QLatin1Char(' ')).size(), 2);
        QVERIFY(rtspOf(secureRow).startsWith(QStringLiteral("rtsp://") + secure));

        // "Set time from this PC" for the plain device.
        emit table->clicked(panel.sortFilter()->mapFromSource(panel.model()->index(plainRow, COL_IP)));
        QSignalSpy timeSet(view, &OnvifDeviceView::timeSet);
        {
            MessageBoxCollector boxes;
            auto *setTime = netPanel->findChild<QPushButton *>(QStringLiteral("setTimeButton"));
            QCOMPARE(setTime->text(), QStringLiteral("Set time from this PC"));
            click(setTime);
            QTRY_COMPARE_WITH_TIMEOUT(timeSet.count(), 1, 10000);
            QCOMPARE(timeSet.first().first().toInt(), 1);
            QTRY_COMPARE(boxes.seen, QStringList{"Prompt|The device clock now shows this PC's time."});
        }
        QVERIFY(sim.log().contains(plain + " ONVIF SetSystemDateAndTime"));

        // Advance: DNS, NTP and the host name are written; what ONVIF lacks is greyed and says why.
        QStringList lacking;
        auto fill = QObject::connect(netPanel, &NetParamWidget::onvifAdvanceOpened, [&](QDialog *dialog) {
            QTimer::singleShot(0, dialog, [&, dialog] {
                auto *advance = static_cast<OnvifAdvanceDlg *>(dialog);
                for (const char *name : {"phoneGroup", "ddnsGroup", "wifiGroup"}) {
                    auto *group = advance->findChild<QCheckBox *>(QLatin1String(name));
                    if (group && !group->isEnabled())
                        lacking << group->toolTip();
                }
                advance->dnsEdit(0)->setText(QStringLiteral("9.9.9.9"));
                advance->dnsEdit(1)->setText(QStringLiteral("1.0.0.1"));
                advance->ntpEdit()->setText(QStringLiteral("10.0.0.123 ntp.example.net"));
                advance->hostnameEdit()->setText(QStringLiteral("Cam-Lobby-2"));
                click(advance->findChild<QPushButton *>(QStringLiteral("saveButton")));
            });
        });
        {
            MessageBoxCollector boxes;
            click(netPanel->findChild<QPushButton *>(QStringLiteral("AdvanceButton")));
            QTRY_COMPARE_WITH_TIMEOUT(boxes.seen, QStringList{"Prompt|Save Success"}, 10000);
        }
        QObject::disconnect(fill);
        QCOMPARE(lacking, QStringList(3, onvifLacksText()));
        // Read back from the device when Advance opens again.
        OnvifAdvanced shown;
        auto readBack = QObject::connect(netPanel, &NetParamWidget::onvifAdvanceOpened, [&](QDialog *dialog) {
            QTimer::singleShot(0, dialog, [&, dialog] {
                auto *advance = static_cast<OnvifAdvanceDlg *>(dialog);
                shown.dns = QStringList{advance->dnsEdit(0)->text(), advance->dnsEdit(1)->text()};
                shown.ntp = QStringList{advance->ntpEdit()->text()};
                shown.hostname = advance->hostnameEdit()->text();
                click(advance->findChild<QPushButton *>(QStringLiteral("cancelButton")));
            });
        });
        click(netPanel->findChild<QPushButton *>(QStringLiteral("AdvanceButton")));
        QTRY_COMPARE_WITH_TIMEOUT(shown.hostname, QStringLiteral("Cam-Lobby-2"), 10000);
        QObject::disconnect(readBack);
        QCOMPARE(shown.dns, (QStringList{"9.9.9.9", "1.0.0.1"}));
        QCOMPARE(shown.ntp, QStringList{"10.0.0.123 ntp.example.net"});
    }

    // One batch over a device of ours and both ONVIF devices: an upgrade from a file, new
    // addresses (the new search logs the ONVIF rows in again with the site password), Modify of
    // one ONVIF device in the network panel, then a reboot of all. The window is photographed
    // for the README on the way (QUILLMARK_SCREENSHOT names the file).
    void mixedBatchFromTheWindow()
    {
        QTemporaryDir dir;
        const QString program = makeProgram(dir.path(), "", "SkipCheck", 100 * 1024, "V7.7.R01");
        Window window;
        LeftWidget &panel = *window.left;
        window.frame.show();
        QVERIFY(search(panel, 3));
        loginByDoubleClickOurs(panel, rowOfAddress(panel, ours));
        loginOnvifByDoubleClick(panel, rowOfAddress(panel, plain), kPassword, true);
        QTRY_VERIFY_WITH_TIMEOUT(checkable(panel, rowOfAddress(panel, plain)) && checkable(panel, rowOfAddress(panel, secure)),
                                 10000);

        // Upgrade: every row takes the file; the ONVIF rows show their new version.
        tickRows(panel, {0, 1, 2});
        panel.findChild<QLineEdit *>(QStringLiteral("FileLine"))->setText(program);
        click(panel.findChild<QPushButton *>(QStringLiteral("UpgradeButton")));
        QVERIFY(QTest::qWaitFor([&] { return !panel.upgradeWorker().busy(); }, 60000));
        for (int row = 0; row < 3; ++row)
            QTRY_COMPARE_WITH_TIMEOUT(cell(panel, row, COL_STATUS), QStringLiteral("Upgrade Success"), 20000);
        QCOMPARE(sim.log().count(QStringLiteral("ONVIF firmware upload of")), 2);
        QTRY_COMPARE(cell(panel, rowOfAddress(panel, plain), COL_VERSION), QStringLiteral("V7.7.R01"));

        // New addresses for all three in one batch; the search that follows finds them there and
        // logs the ONVIF rows in again with the site password.
        const QString prefix = sim.rangePrefix();
        window.net->findChild<QLineEdit *>(QStringLiteral("AdminPswLine"))->setText(kPassword);
        tickRows(panel, {0, 1, 2});
        whenModifyIPOpens(prefix + ".2.10", QStringLiteral("255.255.0.0"), prefix + ".0.254");
        answerNextMessageBox(QStringLiteral("Write"));   // the batch's preview
        panel.on_AutoconfigIP_clicked();
        QVERIFY(QTest::qWaitFor([&] { return panel.model()->rowCount() == 3 && !panel.isSearching(); }, 15000));
        const QString newPlain = prefix + ".2.11", newSecure = prefix + ".2.12";
        QTRY_VERIFY_WITH_TIMEOUT(rowOfAddress(panel, prefix + ".2.10") >= 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(rowOfAddress(panel, newPlain) >= 0 && rowOfAddress(panel, newSecure) >= 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(checkable(panel, rowOfAddress(panel, newPlain))
                                     && checkable(panel, rowOfAddress(panel, newSecure)),
                                 10000);
        QCOMPARE(cell(panel, rowOfAddress(panel, newPlain), COL_MAC), QStringLiteral("00:12:34:77:00:50"));

        // Modify in the network panel moves one ONVIF device on its own; its row follows.
        const int plainRow = rowOfAddress(panel, newPlain);
        auto *table = panel.findChild<QTableView *>(QStringLiteral("tableView"));
        emit table->clicked(panel.sortFilter()->mapFromSource(panel.model()->index(plainRow, COL_IP)));
        QSignalSpy mediaShown(window.net->findChild<OnvifDeviceView *>(), &OnvifDeviceView::mediaShown);
        QTRY_COMPARE_WITH_TIMEOUT(mediaShown.count(), 1, 10000);
        const QString moved = prefix + ".2.40";
        window.net->findChild<QLineEdit *>(QStringLiteral("IpAddressLine"))->setText(moved);
        {
            MessageBoxCollector boxes;
            click(window.net->findChild<QPushButton *>(QStringLiteral("ModifyINetButton")));
            QTRY_COMPARE_WITH_TIMEOUT(boxes.seen, QStringList{"Prompt|Save Success"}, 10000);
        }
        QCOMPARE(cell(panel, plainRow, COL_IP), moved);
        // The panel reads the streams again: they name the new address.
        QTRY_COMPARE_WITH_TIMEOUT(mediaShown.count(), 2, 10000);
        QVERIFY2(window.net->findChild<OnvifDeviceView *>()->streamsText().startsWith(QStringLiteral("rtsp://") + moved + ':'),
                 qPrintable(window.net->findChild<OnvifDeviceView *>()->streamsText()));
        tickRows(panel, {0, 1, 2});
        QVERIFY(sim.log().contains(newPlain + " ONVIF SetNetworkInterfaces"));

        const QString screenshot = qEnvironmentVariable("QUILLMARK_SCREENSHOT", dir.filePath(QStringLiteral("window.png")));
        QVERIFY(window.frame.grab().save(screenshot, "PNG"));
        QVERIFY(QImage(screenshot).width() >= 1000);

        // A reboot of all three (ours needs a session of its own again after its move).
        loginByDoubleClickOurs(panel, rowOfAddress(panel, prefix + ".2.10"));
        tickRows(panel, {0, 1, 2});
        const qsizetype mark = sim.log().size();
        {
            MessageBoxCollector boxes;
            click(panel.findChild<QPushButton *>(QStringLiteral("RebootButton")));
            // The question naming the three, then one box with every outcome.
            QTRY_COMPARE_WITH_TIMEOUT(boxes.seen.size(), 2, 20000);
            QVERIFY(boxes.seen[0].startsWith(QStringLiteral("Prompt|Reboot 3 devices?")));
            QCOMPARE(boxes.seen[1].count(QStringLiteral(": Reboot Success")), 3);
        }
        QVERIFY(sim.waitForLog(moved + " ONVIF SystemReboot"));
        QVERIFY(sim.waitForLog(newSecure + " ONVIF SystemReboot"));
        QVERIFY(sim.log().mid(mark).contains(prefix + ".2.10 REBOOT"));
        // Back for the next test.
        QTRY_COMPARE_WITH_TIMEOUT(sim.log().mid(mark).count(QStringLiteral(" up at ")), 3, 10000);
    }

    // ResetConfig over ticked ONVIF devices asks Soft or Hard; Cancel sends nothing, Hard resets
    // the network settings too.
    void resetAsksSoftOrHardForOnvifDevices()
    {
        Window window;
        LeftWidget &panel = *window.left;
        window.frame.show();
        QVERIFY(search(panel, 3));
        int onvifRow = -1;
        for (int row = 0; row < 3; ++row)
            if (cell(panel, row, COL_TYPE) == QLatin1String("ONVIF"))
                onvifRow = row;
        QVERIFY(onvifRow >= 0);
        const QString address = cell(panel, onvifRow, COL_IP);
        loginOnvifByDoubleClick(panel, onvifRow, kPassword, false);
        QTRY_VERIFY_WITH_TIMEOUT(checkable(panel, onvifRow), 10000);
        tickRows(panel, {onvifRow});
        const qsizetype mark = sim.log().size();
        QList<MessageBoxSeen> asked;   // the reset's question, then how far
        answerMessageBoxes({QStringLiteral("Reset"), QStringLiteral("Cancel")}, &asked);
        click(panel.findChild<QPushButton *>(QStringLiteral("ResetButton")));
        QTRY_COMPARE(asked.size(), 2);
        QCOMPARE(asked[1].buttons, (QStringList{"Soft", "Hard", "Cancel"}));
        QTest::qWait(300);
        QVERIFY(!sim.log().mid(mark).contains(QStringLiteral("SetSystemFactoryDefault")));

        answerMessageBoxes({QStringLiteral("Reset"), QStringLiteral("Hard")});
        click(panel.findChild<QPushButton *>(QStringLiteral("ResetButton")));
        QVERIFY(sim.waitForLog(address + " ONVIF SetSystemFactoryDefault", 10000));
        QVERIFY(sim.waitForLog(QStringLiteral("ONVIF hard factory default"), 10000));
    }

private:
    void loginByDoubleClickOurs(LeftWidget &panel, int row)
    {
        whenLoginDialogOpens([=](LoginDlg *dialog) {
            fillLoginDialog(dialog, QString(), QString(), QStringLiteral("admin"), kPassword);
            pressDialogButton(dialog, "okButton");
        });
        auto *view = panel.findChild<QTableView *>(QStringLiteral("tableView"));
        emit view->doubleClicked(panel.sortFilter()->mapFromSource(panel.model()->index(row, COL_IP)));
        QCOMPARE(cell(panel, row, COL_STATUS), QStringLiteral("Login Success"));
    }
};

QTEST_MAIN(TestOnvifWindow)
#include "tst_onvifwindow.moc"
