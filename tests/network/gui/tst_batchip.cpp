// The batch IP assignment of the device panel against devicesim: consecutive addresses in row
// order around the addresses of unchecked devices, the refusals, and the search that follows.
#include "devices/DeviceRowCells.h"
#include "devices/sdk/NetworkDeviceSdk.h"
#include "devices/search/CSearchDeviceThread.h"
#include "network/gui/ModifyIP.h"
#include "support/DeviceSimProcess.h"
#include "support/gui/MessageBoxAnswer.h"
#include "support/gui/ModifyIPAnswer.h"
#include "support/gui/PanelDriver.h"
#include "ui/LeftWidget.h"
#include "widgets/CMyIpAddrEdit.h"

#include <QPushButton>
#include <QStandardItemModel>
#include <QtTest>

class TestBatchIp : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void consecutiveAddressesAroundUncheckedDevicesThenANewSearch();
    void aRefusedWriteIsReportedAndTheBatchGoesOn();
    void cancelAtThePreviewWritesNothing();
    void refusals_data();
    void refusals();

private:
    void search();
    QString at(int last) const { return sim->rangePrefix() + QStringLiteral(".1.%1").arg(last); }

    std::unique_ptr<DeviceSimProcess> sim;
    std::unique_ptr<LeftWidget> panel;
};

// Five devices at .10 to .14, admin password "secret".
void TestBatchIp::init()
{
    sim = std::make_unique<DeviceSimProcess>();
    sim->setAdminPassword("secret");
    QVERIFY2(sim->start({"--count", "5"}), qPrintable(sim->errorString()));
    SdkSettings settings;
    settings.searchDestinations = SdkSettings::parseDestinations(sim->searchDestination(), 34569);
    setDeviceSdk(std::make_shared<NetworkDeviceSdk>(settings));
    panel = std::make_unique<LeftWidget>();
    panel->searchThread()->nSearchTime = 700;
    panel->RecvpasswordInfo("secret");
    search();
    QCOMPARE(columnTexts(*panel, 1), (QStringList{at(10), at(11), at(12), at(13), at(14)}));
}

void TestBatchIp::cleanup()
{
    panel.reset();
    QVERIFY(sim->stop());
}

void TestBatchIp::search()
{
    panel->on_SearchButton_clicked();
    QTRY_VERIFY_WITH_TIMEOUT(panel->model()->rowCount() > 0, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(panel->searchThread()->isFinished(), 5000);
    QCoreApplication::sendPostedEvents();   // the rows the finished search has queued
}

void TestBatchIp::consecutiveAddressesAroundUncheckedDevicesThenANewSearch()
{
    tickRows(*panel, {0, 1, 3});   // .12 and .14 stay as they are
    whenModifyIPOpens(at(14), "255.255.255.0", at(1));
    const QStringList macs = columnTexts(*panel, COL_MAC);   // the batch searches again after
    MessageBoxSeen question;
    answerNextMessageBox("Write", &question);
    panel->on_AutoconfigIP_clicked();
    // Before anything was written the box showed each device's present and new address.
    QVERIFY(question.buttonFound);
    QCOMPARE(question.buttons, (QStringList{"Write", "Cancel"}));
    const QStringList lines = question.text.split('\n');
    QCOMPARE(lines.value(0), "Write these addresses to 3 devices (mask 255.255.255.0, gateway " + at(1) + ")?");
    QCOMPARE(lines.mid(2), (QStringList{at(10) + " (" + macs[0] + ") -> " + at(15),
                                        at(11) + " (" + macs[1] + ") -> " + at(16),
                                        at(13) + " (" + macs[3] + ") -> " + at(17)}));
    // The devices took .15, .16 and .17 (.14 is held), in row order; the list was searched again.
    QVERIFY(sim->waitForLog(at(10) + ":34567 to " + at(15) + ":"));
    QVERIFY(sim->waitForLog(at(11) + ":34567 to " + at(16) + ":"));
    QVERIFY(sim->waitForLog(at(13) + ":34567 to " + at(17) + ":"));
    QTRY_VERIFY_WITH_TIMEOUT(panel->searchThread()->isFinished() && panel->model()->rowCount() == 5,
                             5000);
    QCOMPARE(columnTexts(*panel, 1), (QStringList{at(12), at(14), at(15), at(16), at(17)}));
}

void TestBatchIp::aRefusedWriteIsReportedAndTheBatchGoesOn()
{
    panel->RecvpasswordInfo("wrong");
    tickRows(*panel, {0, 1});
    whenModifyIPOpens(at(30), "255.255.255.0", at(1));
    {
        MessageBoxCollector boxes;
        panel->on_AutoconfigIP_clicked();
        const QString box = "Prompt|Please check the user name password is correct!";
        QCOMPARE(boxes.seen.size(), 3);
        QVERIFY(boxes.seen[0].startsWith("Prompt|Write these addresses to 2 devices"));
        QCOMPARE(boxes.seen.mid(1), (QStringList{box, box}));
    }
    QVERIFY(sim->waitForLog(at(11) + " NOLOGIN_WRITE from"));
    QTRY_VERIFY_WITH_TIMEOUT(panel->searchThread()->isFinished() && panel->model()->rowCount() == 5,
                             5000);
    QCOMPARE(columnTexts(*panel, 1), (QStringList{at(10), at(11), at(12), at(13), at(14)}));
}

// Cancel at the preview: no device is written, the table stays as it was.
void TestBatchIp::cancelAtThePreviewWritesNothing()
{
    tickRows(*panel, {0, 1});
    const QStringList before = columnTexts(*panel, 1);
    whenModifyIPOpens(at(40), "255.255.255.0", at(1));
    MessageBoxSeen question;
    answerNextMessageBox("Cancel", &question);
    panel->on_AutoconfigIP_clicked();
    QVERIFY(question.buttonFound);
    QVERIFY(question.text.contains(" -> " + at(41)));
    QTest::qWait(300);
    QVERIFY(!sim->log().contains("NOLOGIN_WRITE"));
    QVERIFY(panel->searchThread()->isFinished());
    QCOMPARE(columnTexts(*panel, 1), before);
}

void TestBatchIp::refusals_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("one device") << QList<int>{2} << "20"
                                << QStringList{"Prompt|Need to choose more than two devices!"};
    // .253 and .254 are there, the third would need .255.
    QTest::newRow("no address beyond .254") << QList<int>{0, 1, 2} << "253"
                                            << QStringList{"Prompt|IP address shortage!"};
    QTest::newRow("cancelled") << QList<int>{0, 1} << "" << QStringList();
}

void TestBatchIp::refusals()
{
    QFETCH(QList<int>, rows);
    QFETCH(QString, begin);
    QFETCH(QStringList, boxes);
    tickRows(*panel, rows);
    const QStringList before = columnTexts(*panel, 1);
    const QString untouched = ModifyIP().beginEdit()->text();
    {
        MessageBoxCollector seen;
        whenModifyIPOpens(begin.isEmpty() ? QString() : at(begin.toInt()), "255.255.255.0", at(1));
        panel->on_AutoconfigIP_clicked();
        QCOMPARE(seen.seen, boxes);
    }
    // The batch runs within the click: nothing was written and no new search started, so the
    // table is as it was.
    QVERIFY(!sim->log().contains("NOLOGIN_WRITE"));
    QVERIFY(panel->searchThread()->isFinished());
    QCOMPARE(columnTexts(*panel, 1), before);

    // The dialog keeps what was typed for the next batch (a cancel types nothing).
    auto *dialog = panel->findChild<ModifyIP *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->beginEdit()->text(), begin.isEmpty() ? untouched : at(begin.toInt()));
}

QTEST_MAIN(TestBatchIp)
#include "tst_batchip.moc"
