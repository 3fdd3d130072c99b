// The address plan dialog of the device panel against devicesim: planned addresses around the
// listed devices and around an address that answers the probe (a probe table here; the real
// probe in a network namespace is commission_netns.sh), edits checked as typed, nothing written
// before the confirmation, the outcome and verify columns, and an unusable plan file.
#include "devices/search/CSearchDeviceThread.h"
#include "network/gui/CommissionPanel.h"
#include "support/DeviceSimProcess.h"
#include "support/gui/MessageBoxAnswer.h"
#include "ui/LeftWidget.h"
#include "widgets/Titlebar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

// One devicesim process with four devices serves every test in this class, started in initTestCase
// and stopped in cleanupTestCase; each test builds its own searched panel and swaps in its own
// probe and dialog runner.
class TestCommissionDialog : public QObject {
    Q_OBJECT

    DeviceSimProcess sim;
    // Joins the simulator's range prefix and the given tail, so at("2.1") is the prefix followed
    // by ".2.1".
    QString at(const char *rest) const { return sim.rangePrefix() + QLatin1Char('.') + QLatin1String(rest); }

    std::unique_ptr<LeftWidget> searchedPanel()
    {
        // The search destination goes into the environment before the panel exists, so the panel's
        // own search button reaches the simulator.
        qputenv("QUILLMARK_SEARCHDESTINATIONS", sim.searchDestination().toLatin1());
        auto panel = std::make_unique<LeftWidget>();
        panel->searchThread()->nSearchTime = 600;
        auto *button = panel->findChild<QPushButton *>(QStringLiteral("SearchButton"));
        QTest::mouseClick(button, Qt::LeftButton);
        // Four rows matches the "--count 4" fleet; on a 15 second timeout the caller gets nullptr
        // and its QVERIFY(panel) fails.
        if (!QTest::qWaitFor([&] { return panel->model()->rowCount() == 4 && !panel->isSearching(); }, 15000))
            return nullptr;
        const Ipv4Word answering = [&] { Ipv4Word a = 0; parseIpv4(at("2.2"), &a); return a; }();
        // Replaces the network probe: only the address at("2.2") answers, every other one reports
        // NoAnswer. The parsed word is captured by value, so the lambda does not depend on the
        // local.
        panel->commissionPanel()->services.probe = [answering](Ipv4Word address) {
            return address == answering ? PingOutcome::Answered : PingOutcome::NoAnswer;
        };
        return panel;
    }

    // Texts of one column over every table row, top to bottom, as the QCOMPAREs below expect.
    QStringList column(CommissionDialog &dialog, int column)
    {
        QStringList texts;
        for (int row = 0; row < dialog.table()->rowCount(); ++row)
            texts << dialog.table()->item(row, column)->text();
        return texts;
    }

private slots:
    void initTestCase()
    {
        // Device 3 saves its new address for its next restart: it will not come back there.
        QVERIFY2(sim.start({"--count", "4", "--set", "3:{\"restartToApply\":true}"}), qPrintable(sim.errorString()));
    }
    void cleanupTestCase() { QVERIFY(sim.stop()); }

    void planEditConfirmApplyVerify()
    {
        auto panel = searchedPanel();
        QVERIFY(panel);
        // Rows 0, 1 and 3 are ticked; row 2 stays unticked, so its address at("1.12") counts as
        // held by a device.
        for (int row = 0; row < 4; ++row)
            panel->model()->item(row, 0)->setCheckState(row == 2 ? Qt::Unchecked : Qt::Checked);
        bool ran = false;
        // The panel calls this in place of showing the dialog, so the whole plan, edit and apply
        // sequence runs inside the button click below; ran shows it was reached.
        panel->commissionPanel()->runDialog = [&](CommissionDialog &dialog) {
            ran = true;
            QVERIFY(!dialog.applyButton()->isEnabled());
            dialog.startEdit()->setText(at("2.1"));
            dialog.maskEdit()->setText(QStringLiteral("255.255.0.0"));
            dialog.gatewayEdit()->setText(at("0.254"));
            // Planning from .2.1 under a /16 mask gives the three ticked rows consecutive
            // addresses, skipping .2.2 because the probe says it answers.
            QTest::mouseClick(dialog.planButton(), Qt::LeftButton);
            // .2.2 answers the probe: passed over.
            QCOMPARE(column(dialog, CommissionDialog::PlannedColumn), QStringList({at("2.1"), at("2.3"), at("2.4")}));
            QCOMPARE(column(dialog, CommissionDialog::CheckColumn), QStringList({"free", "free", "free"}));
            QVERIFY(dialog.applyButton()->isEnabled());

            // An edit onto the unticked device's address is refused and the cell goes back.
            dialog.table()->item(0, CommissionDialog::PlannedColumn)->setText(at("1.12"));
            QCOMPARE(dialog.table()->item(0, CommissionDialog::PlannedColumn)->text(), at("2.1"));
            QCOMPARE(dialog.messageLine()->text(),
                     at("1.12") + QStringLiteral(" is held by the device 00:12:34:56:00:02"));
            // So is one onto another row's planned address, and one that answers the probe
            // blocks Apply until it is changed.
            dialog.table()->item(0, CommissionDialog::PlannedColumn)->setText(at("2.3"));
            QCOMPARE(dialog.table()->item(0, CommissionDialog::PlannedColumn)->text(), at("2.1"));
            // An address that answers the probe stays in the cell but marks the check column and
            // disables Apply; changing it to .2.9 enables Apply again.
            dialog.table()->item(0, CommissionDialog::PlannedColumn)->setText(at("2.2"));
            QCOMPARE(dialog.table()->item(0, CommissionDialog::CheckColumn)->text(),
                     at("2.2") + QStringLiteral(" answers on the network: in use"));
            QVERIFY(!dialog.applyButton()->isEnabled());
            dialog.table()->item(0, CommissionDialog::PlannedColumn)->setText(at("2.9"));
            QVERIFY(dialog.applyButton()->isEnabled());

            // Nothing is written until the confirmation says so.
            MessageBoxSeen seen;
            // Cancel at the confirmation: the log and the outcome column prove nothing was sent.
            answerNextMessageBox(QStringLiteral("Cancel"), &seen);
            QTest::mouseClick(dialog.applyButton(), Qt::LeftButton);
            QCOMPARE(seen.text, QStringLiteral("Write the planned addresses to 3 devices?"));
            QVERIFY(!sim.log().contains(QStringLiteral("NOLOGIN_WRITE")));
            QCOMPARE(column(dialog, CommissionDialog::OutcomeColumn), QStringList({"", "", ""}));

            // With Write, the third row is device 3 with restartToApply, so it reports saved and
            // still answers at its old address .1.13; that is why only 2 of 3 verify.
            answerNextMessageBox(QStringLiteral("Write"));
            QTest::mouseClick(dialog.applyButton(), Qt::LeftButton);
            QCOMPARE(column(dialog, CommissionDialog::OutcomeColumn),
                     QStringList({"written", "written", "saved; takes effect after a restart"}));
            QCOMPARE(column(dialog, CommissionDialog::VerifyColumn),
                     QStringList({"answers", "answers", "answers at " + at("1.13")}));
            QCOMPARE(dialog.messageLine()->text(), QStringLiteral("2 of 3 devices answer at their planned address."));
            QVERIFY(!dialog.applyButton()->isEnabled());
        };
        // runDialog is invoked within this click, so ran and the simulator log can be checked
        // right after it returns.
        QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("AddressPlanButton")), Qt::LeftButton);
        QVERIFY(ran);
        // Row 0 was the device at .1.10 and went to the edited .2.9, not to the planned .2.1.
        QVERIFY(sim.log().contains(QStringLiteral("moved from %1:34567 to %2:34567").arg(at("1.10"), at("2.9"))));
        QVERIFY(!sim.log().contains(at("1.12") + QStringLiteral(" NOLOGIN_WRITE")));
    }

    // Every address answering the probe leaves too few free ones; the message says why.
    void shortageSaysWhy()
    {
        auto panel = searchedPanel();
        QVERIFY(panel);
        // Every address answers, so no start address leaves enough free ones.
        panel->commissionPanel()->services.probe = [](Ipv4Word) { return PingOutcome::Answered; };
        // Only two rows are ticked, yet the shortage still occurs, because none of the probed
        // addresses is free.
        for (int row = 0; row < 4; ++row)
            panel->model()->item(row, 0)->setCheckState(row < 2 ? Qt::Checked : Qt::Unchecked);
        QString message;
        panel->commissionPanel()->runDialog = [&](CommissionDialog &dialog) {
            // The kit's title bar, as the other dialogs have, and a tooltip saying what Check checks.
            auto *title = dialog.findChild<C_Title *>();
            QVERIFY(title);
            QCOMPARE(title->titleLabel()->text(), QStringLiteral("Address plan"));
            QVERIFY(dialog.table()->horizontalHeaderItem(CommissionDialog::CheckColumn)->toolTip().contains("probe"));
            dialog.startEdit()->setText(at("3.1"));
            dialog.maskEdit()->setText(QStringLiteral("255.255.255.0"));
            dialog.gatewayEdit()->setText(at("3.254"));
            QTest::mouseClick(dialog.planButton(), Qt::LeftButton);
            // The message is copied while the dialog is alive and compared after the click
            // returns.
            message = dialog.messageLine()->text();
            QVERIFY(!dialog.applyButton()->isEnabled());
        };
        QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("AddressPlanButton")), Qt::LeftButton);
        // The range .3.1 to .3.253 covers the 253 addresses passed over.
        QCOMPARE(message, "The subnet has too few free addresses from the start address on. 253 addresses answered "
                          "the probe and were passed over ("
                              + at("3.1") + " to " + at("3.253")
                              + "): other hosts use them, or something on the network answers for every address.");
    }

    void unusablePlanFileWritesNothing()
    {
        auto panel = searchedPanel();
        QVERIFY(panel);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plan.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("MAC,IP,Mask,Gateway\n00:12:34:56:00:02,10.9.0.5,255.255.255.0,10.9.0.1\n"
                   "00:12:34:56:00:02,10.9.0.6,255.255.255.0,10.9.0.1\n");
        file.close();
        // Only log text written after this mark is checked, so writes from earlier tests do not
        // count.
        const qsizetype mark = sim.log().size();
        bool ran = false;
        panel->commissionPanel()->runDialog = [&](CommissionDialog &) { ran = true; };
        MessageBoxSeen seen;
        answerNextMessageBox(QStringLiteral("OK"), &seen);
        // A rejected file returns false, shows one box, which is answered OK, and never reaches
        // runDialog.
        QVERIFY(!panel->commissionPanel()->importPlanFile(path, QString()));
        QVERIFY(!ran);
        QVERIFY2(seen.text.endsWith(QStringLiteral("Line 3: MAC 00:12:34:56:00:02 is already planned on line 2")),
                 qPrintable(seen.text));
        QVERIFY(!sim.log().mid(mark).contains(QStringLiteral("NOLOGIN_WRITE")));
    }
};

QTEST_MAIN(TestCommissionDialog)
#include "tst_commissiondialog.moc"
