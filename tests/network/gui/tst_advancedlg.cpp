// The advanced settings dialog and the network panel's Advance button against devicesim: what
// the dialog shows for each device's abilities, the DDNS types and the "Elive" layout, Save
// writing only what changed (the simulator's log is the witness), the restart question, failed
// reads, refused values, SameToPC, Register and the WiFi settings.
#include "RecordingSdk.h"
#include "devices/DeviceRowCells.h"
#include "network/gui/CAdvanceDlg.h"
#include "network/gui/NetParamWidget.h"
#include "network/gui/SysNetWifiDlg.h"
#include "network/settings/AdvancedRecords.h"
#include "network/settings/AdvancedSettings.h"
#include "network/settings/SettingsCopy.h"
#include "network/settings/SettingsTestSupport.h"
#include "support/DeviceSimProcess.h"
#include "support/FakeDeviceTable.h"
#include "support/gui/FindWidget.h"
#include "support/gui/MessageBoxAnswer.h"
#include "support/gui/ModalDialog.h"
#include "support/gui/PanelDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The admin password set on the simulator in initTestCase and used for every login the tests make.
const char kPassword[] = "secret";

// Every device offers everything, WiFi included, and was built on 2012-06-22 unless said:
// 0 only DDNS; 1 and 12 plain; 2 DNS and DDNS writes need a restart; 3-7 one failed read each
// (9, 43, 60, 15, 38); 8 the WiFi read fails; 9 built 2012-06-21; 10 DDNS entries in another
// order than the types; 11 for the panel; 13 the DHCP read fails; 14 every write fails.
const QStringList kFleet = {
    "--count",
    "15",
    "--search-spread-ms",
    "0",
    "--reboot-ms",
    "300",
    "--set",
    R"(*:{"abilities":{"ddns":true,"dns":true,"mobilePort":true,"wifi":true},"buildTime":"2012-06-22"})",
    "--set",
    R"(0:{"abilities":{"dns":false,"mobilePort":false,"wifi":false}})",
    "--set",
    R"(2:{"restartWrites":[43,38]})",
    "--set",
    R"(3:{"faults":{"failReads":[9]}})",
    "--set",
    R"(4:{"faults":{"failReads":[43]}})",
    "--set",
    R"(5:{"faults":{"failReads":[60]}})",
    "--set",
    R"(6:{"faults":{"failReads":[15]}})",
    "--set",
    R"(7:{"faults":{"failReads":[38]}})",
    "--set",
    R"(8:{"faults":{"failReads":[66]}})",
    "--set",
    R"(9:{"buildTime":"2012-06-21 23:59:59"})",
    "--set",
    R"(10:{"ddns":{"types":["CN99","Elive"],"entries":[{"type":"Elive","online":true,"server":"e.example","port":15000},{"type":"CN99","domain":"cn.example"}]}})",
    "--set",
    R"(13:{"faults":{"failReads":[37]}})",
    "--set",
    R"(14:{"faults":{"failWrites":[43,60,38,66,37]}})",
};

// Takes the place of the desktop's handler for "http" URLs (set in
// registerOpensOnlyConfiguredHosts), so Register records the URL instead of opening a browser; the
// slot is found by the name "openUrl", so renaming it breaks that hookup.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QStringList urls;
public slots:
    void openUrl(const QUrl &url) { urls << url.toString(); }
};

// The form's widgets, found by their object names.
struct AdvanceForm {
    // Each member below looks its widget up when the form is built, in declaration order and after
    // dialog, which must therefore stay the first member; a fresh AdvanceForm(&dialog) thus always
    // finds the dialog's current children.
    explicit AdvanceForm(QWidget *dialog) : dialog(dialog) {}
    QWidget *dialog;
    QGroupBox *groupDNS = findWidget<QGroupBox>(*dialog, "groupDNS");
    QGroupBox *groupPhone = findWidget<QGroupBox>(*dialog, "groupPhone");
    QGroupBox *groupDDNS = findWidget<QGroupBox>(*dialog, "groupDDNS");
    QGroupBox *groupWifi = findWidget<QGroupBox>(*dialog, "groupWifi");
    QLabel *labelDNS1 = findWidget<QLabel>(*dialog, "labelDNS1");
    QLabel *labelDNS2 = findWidget<QLabel>(*dialog, "labelDNS2");
    QLabel *labelWifi = findWidget<QLabel>(*dialog, "labelWifi");
    QLabel *IsOnlineLabel = findWidget<QLabel>(*dialog, "IsOnlineLabel");
    QLabel *ServerNameLabel = findWidget<QLabel>(*dialog, "ServerNameLabel");
    QLabel *ServerPortLabel = findWidget<QLabel>(*dialog, "ServerPortLabel");
    QLabel *DomainLabel = findWidget<QLabel>(*dialog, "DomainLabel");
    QLabel *DDNSNameLabel = findWidget<QLabel>(*dialog, "DDNSNameLabel");
    QLabel *PasswordLabel = findWidget<QLabel>(*dialog, "PasswordLabel");
    QLineEdit *DNS1Line = findWidget<QLineEdit>(*dialog, "DNS1Line");
    QLineEdit *DNS2Line = findWidget<QLineEdit>(*dialog, "DNS2Line");
    QLineEdit *phonePortLine = findWidget<QLineEdit>(*dialog, "phonePortLine");
    QLineEdit *DomainLine = findWidget<QLineEdit>(*dialog, "DomainLine");
    QLineEdit *DDNSNameLine = findWidget<QLineEdit>(*dialog, "DDNSNameLine");
    QLineEdit *PasswordLine = findWidget<QLineEdit>(*dialog, "PasswordLine");
    QLineEdit *ServerNameLine = findWidget<QLineEdit>(*dialog, "ServerNameLine");
    QLineEdit *ServerPortLine = findWidget<QLineEdit>(*dialog, "ServerPortLine");
    QCheckBox *PhoneEnable = findWidget<QCheckBox>(*dialog, "PhoneEnable");
    QCheckBox *DDNSEnableCheck = findWidget<QCheckBox>(*dialog, "DDNSEnableCheck");
    QCheckBox *IsOnlineCheck = findWidget<QCheckBox>(*dialog, "IsOnlineCheck");
    QComboBox *DDNSTypeCombo = findWidget<QComboBox>(*dialog, "DDNSTypeCombo");
    QPushButton *SamePCButton = findWidget<QPushButton>(*dialog, "SamePCButton");
    QPushButton *RegsiterButton = findWidget<QPushButton>(*dialog, "RegsiterButton");
    QPushButton *SettingsButton = findWidget<QPushButton>(*dialog, "SettingsButton");
    QPushButton *SaveButton = findWidget<QPushButton>(*dialog, "SaveButton");
    QPushButton *CancelAdButton = findWidget<QPushButton>(*dialog, "CancelAdButton");
};

// The form's widgets, found by their object names.
struct WifiForm {
    // Same pattern for the WiFi dialog: dialog first, the lookups after it.
    explicit WifiForm(QWidget *dialog) : dialog(dialog) {}
    QWidget *dialog;
    QCheckBox *EnableCheck = findWidget<QCheckBox>(*dialog, "EnableCheck");
    QCheckBox *DHCPCheck = findWidget<QCheckBox>(*dialog, "DHCPCheck");
    QLineEdit *SSIDLine = findWidget<QLineEdit>(*dialog, "SSIDLine");
    QPushButton *OkButton = findWidget<QPushButton>(*dialog, "OkButton");
    QPushButton *WifiCancelBtn = findWidget<QPushButton>(*dialog, "WifiCancelBtn");
};

// isHidden is true only for a widget hidden in its own right, so the layout can be checked on a
// dialog that was never shown, where isVisible would be false for everything.
bool hidden(QWidget *w)
{
    return w->isHidden();
}

void chooseType(CAdvanceDlg &dialog, int index)
{
    // setCurrentIndex alone does not emit activated, which QComboBox emits for user choices;
    // emitting it runs the dialog's type change as a user pick would.
    AdvanceForm(&dialog).DDNSTypeCombo->setCurrentIndex(index);
    emit AdvanceForm(&dialog).DDNSTypeCombo->activated(index);
}

// Clicks a button as the user would, on its window as shown.
void press(QPushButton *button)
{
    QWidget *window = button->window();
    // isVisible is false for every child of a window not shown, so the window is shown first; only
    // then does the check below catch a button the layout hid.
    if (!window->isVisible()) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    // A failed QVERIFY returns from press only: the click is not made, and the calling test goes
    // on already marked failed.
    QVERIFY(button->isVisible() && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

// Presses Save and answers the box that says what was written; returns that box's text.
QString saveAndRead(CAdvanceDlg &dialog)
{
    MessageBoxSeen told;
    // Arranged before the click, as the box opens within it and would otherwise wait for an
    // answer.
    answerNextMessageBox(QStringLiteral("OK"), &told);
    press(AdvanceForm(&dialog).SaveButton);
    return told.text;
}

void writeFile(const QString &path, const QByteArray &text)
{
    // The file is closed when QFile goes out of scope; an open that fails fails the test.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

}   // namespace

class TestAdvanceDlg : public QObject {
    Q_OBJECT
    DeviceSimProcess sim;
    // Handed to the code under test through setDeviceSdk, so its calls list shows what the dialogs
    // asked of the devices.
    std::shared_ptr<RecordingSdk> sdk;
    // device() appends here; cleanup() logs each one out after every test.
    QList<int> sessions;   // logged in by a test, logged out at its end

    QString address(int index) const { return sim.deviceAddress(index); }
    // Logs in to the simulator device at index with kPassword; only a positive lLoginID is kept,
    // so a failed login leaves nothing to log out.
    DEV_INFO device(int index)
    {
        const DEV_INFO info = loggedInDevice(address(index), kPassword);
        if (info.lLoginID > 0)
            sessions << info.lLoginID;
        return info;
    }
    // The command numbers of the CONFIG_SET requests the simulator log shows for this device after
    // position mark; tests take mark = sim.log().size() just before acting, so earlier writes
    // never count.
    QList<int> writes(int index, qsizetype mark) const
    {
        return configRequests(sim.log(), address(index), "CONFIG_SET", mark);
    }

private slots:
    void initTestCase()
    {
        sim.setAdminPassword(kPassword);
        // If the simulator cannot start, initTestCase fails and QTest runs none of the tests, all
        // of which need it.
        QVERIFY2(sim.start(kFleet), qPrintable(sim.errorString()));
        SdkSettings settings;
        settings.searchDestinations = SdkSettings::parseDestinations(sim.searchDestination(), 34569);
        sdk = std::make_shared<RecordingSdk>(settings);
        setDeviceSdk(sdk);
        registerDevInfoMetaType();
    }
    // Runs after each test function, a failed one too, so sessions from device() never reach the
    // next test; tests that restart a device empty sessions themselves first.
    void cleanup()
    {
        for (int session : sessions)
            sdk->SdkLogout(session);
        sessions.clear();
    }
    void cleanupTestCase() { QVERIFY(sim.stop()); }

    // Device 0 has only DDNS: the DNS group stays but shows nothing, the mobile group is hidden
    // whole, and the WiFi group stays without its label and button.
    void onlyDdnsShowsEmptyFramesAndHidesTheMobileGroup()
    {
        CAdvanceDlg dialog;
        dialog.setDevInfo(device(0));
        QVERIFY(dialog.loadConfig());
        const AdvanceForm ui(&dialog);
        QVERIFY(!hidden(ui.groupDNS));
        for (QWidget *w : {static_cast<QWidget *>(ui.labelDNS1), static_cast<QWidget *>(ui.DNS1Line),
                           static_cast<QWidget *>(ui.labelDNS2), static_cast<QWidget *>(ui.DNS2Line),
                           static_cast<QWidget *>(ui.SamePCButton)})
            QVERIFY2(hidden(w), qPrintable(w->objectName()));
        QVERIFY(hidden(ui.groupPhone));
        QVERIFY(hidden(ui.PhoneEnable) && hidden(ui.phonePortLine));
        QVERIFY(!hidden(ui.groupWifi));
        QVERIFY(hidden(ui.labelWifi) && hidden(ui.SettingsButton));
        QVERIFY(!hidden(ui.groupDDNS));
        // Five DDNS types with the one at index 4 last; later tests choose it by that index.
        QCOMPARE(ui.DDNSTypeCombo->count(), 5);
        QCOMPARE(ui.DDNSTypeCombo->itemText(4), QString("Elive"));
        QCOMPARE(dialog.windowTitle(), QString());   // the title is in the dialog's title bar
        QCOMPARE(ui.PasswordLine->echoMode(), QLineEdit::Password);
    }

    // Device 12 has every ability; type 0 shows domain, user name and password, while index 4
    // shows online state, server and port instead.
    void eliveShowsOnlineStateServerAndPort()
    {
        CAdvanceDlg dialog;
        dialog.setDevInfo(device(12));
        QVERIFY(dialog.loadConfig());
        const AdvanceForm ui(&dialog);
        QVERIFY(!hidden(ui.groupPhone) && !hidden(ui.DNS1Line) && !hidden(ui.SettingsButton));
        // Type 0 (CN99): domain, user name and password.
        QVERIFY(!hidden(ui.DomainLine) && !hidden(ui.DDNSNameLine) && !hidden(ui.PasswordLine));
        QVERIFY(hidden(ui.IsOnlineCheck) && hidden(ui.ServerNameLine) && hidden(ui.ServerPortLine));
        chooseType(dialog, 4);
        for (QWidget *w : {static_cast<QWidget *>(ui.IsOnlineLabel), static_cast<QWidget *>(ui.IsOnlineCheck),
                           static_cast<QWidget *>(ui.ServerNameLabel), static_cast<QWidget *>(ui.ServerNameLine),
                           static_cast<QWidget *>(ui.ServerPortLabel), static_cast<QWidget *>(ui.ServerPortLine)})
            QVERIFY2(!hidden(w), qPrintable(w->objectName()));
        for (QWidget *w : {static_cast<QWidget *>(ui.DomainLabel), static_cast<QWidget *>(ui.DomainLine),
                           static_cast<QWidget *>(ui.DDNSNameLabel), static_cast<QWidget *>(ui.DDNSNameLine),
                           static_cast<QWidget *>(ui.PasswordLabel), static_cast<QWidget *>(ui.PasswordLine)})
            QVERIFY2(hidden(w), qPrintable(w->objectName()));
        // The online state, server and port shown are what device 12 reports for that entry.
        QVERIFY(ui.IsOnlineCheck->isChecked());
        QCOMPARE(ui.ServerNameLine->text(), QString("elive.example.com"));
        QCOMPARE(ui.ServerPortLine->text(), QString("15000"));
        // The enable rule: the fields follow the check box.
        ui.DDNSEnableCheck->setChecked(false);
        // DomainLine is hidden in this layout yet still follows the check box: enabling does not
        // depend on which fields are shown.
        QVERIFY(!ui.ServerPortLine->isEnabled() && !ui.DomainLine->isEnabled());
        ui.DDNSEnableCheck->setChecked(true);
        QVERIFY(ui.ServerPortLine->isEnabled() && ui.PasswordLine->isEnabled());
    }

    // The layout follows the type shown, wherever its entry sits in the record.
    void layoutFollowsTheTypeNotTheEntryPosition()
    {
        // Device 10 lists its index-1 entry first, but the combo follows the types' order, so
        // index 0 still shows the other entry's domain and index 1 its server.
        CAdvanceDlg dialog;
        dialog.setDevInfo(device(10));
        QVERIFY(dialog.loadConfig());
        const AdvanceForm ui(&dialog);
        QCOMPARE(ui.DDNSTypeCombo->currentText(), QString("CN99"));
        QVERIFY(!hidden(ui.DomainLine) && hidden(ui.ServerPortLine));
        QCOMPARE(ui.DomainLine->text(), QString("cn.example"));
        chooseType(dialog, 1);
        QVERIFY(hidden(ui.DomainLine) && !hidden(ui.ServerPortLine));
        QCOMPARE(ui.ServerNameLine->text(), QString("e.example"));
    }

    void switchingTypesKeepsEditsAndSaveWritesDdnsOnce()
    {
        CAdvanceDlg dialog;
        dialog.setDevInfo(device(1));
        QVERIFY(dialog.loadConfig());
        const AdvanceForm ui(&dialog);
        const qsizetype mark = sim.log().size();
        ui.DDNSEnableCheck->setChecked(true);
        ui.DomainLine->setText("cam.example.net");
        ui.DDNSNameLine->setText("installer");
        ui.PasswordLine->setText("ddns-Secret-7");
        // Switching to index 1 shows that type's own empty, disabled entry; the edits made for
        // index 0 are kept, neither written nor lost.
        chooseType(dialog, 1);
        QCOMPARE(ui.DDNSTypeCombo->currentText(), QString("DynDns"));
        QCOMPARE(ui.DomainLine->text(), QString());
        QVERIFY(!ui.DDNSEnableCheck->isChecked());
        QVERIFY(!ui.DomainLine->isEnabled());
        ui.DDNSEnableCheck->setChecked(true);
        ui.DomainLine->setText("other.example.org");
        // Back at index 0 the first edits return, while the domain typed for index 1 stays with
        // that entry.
        chooseType(dialog, 0);
        QCOMPARE(ui.DomainLine->text(), QString("cam.example.net"));
        QCOMPARE(ui.DDNSNameLine->text(), QString("installer"));
        QCOMPARE(ui.PasswordLine->text(), QString("ddns-Secret-7"));
        QVERIFY(ui.DDNSEnableCheck->isChecked());

        QSignalSpy finished(&dialog, &QDialog::finished);
        QCOMPARE(saveAndRead(dialog), QString("Saved: DDNS."));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Both entries changed, yet Save writes record 38 only once: every entry travels in that
        // one record.
        QCOMPARE(writes(1, mark), QList<int>{38});

        // The device has both entries; its log never shows the password.
        cleanup();   // one session per user
        AdvancedSettings back(device(1).lLoginID);
        QCOMPARE(int(back.load(PART_DDNS)), int(LoadFailure::Done));
        // Reads back through a new session; findDdnsEntry looks an entry up by type name, as
        // entries need not follow the types' order (see device 10).
        const DdnsEntryValues cn99 = ddnsEntryValues(back.ddns.Entries[findDdnsEntry(back.ddns, "CN99")]);
        QVERIFY(cn99.enabled);
        QCOMPARE(cn99.domain, QByteArray("cam.example.net"));
        QCOMPARE(cn99.password, QByteArray("ddns-Secret-7"));
        QCOMPARE(ddnsEntryValues(back.ddns.Entries[findDdnsEntry(back.ddns, "DynDns")]).domain,
                 QByteArray("other.example.org"));
        // The typed password must appear nowhere in the simulator's log.
        QVERIFY(!sim.log().contains("ddns-Secret-7"));
    }

    void saveWithoutChangesWritesNothing()
    {
        CAdvanceDlg dialog;
        dialog.setDevInfo(device(12));
        QVERIFY(dialog.loadConfig());
        const qsizetype mark = sim.log().size();
        // Only looking at another type: Save finds no change and writes nothing, yet still closes
        // as Accepted.
        chooseType(dialog, 3);   // looking is no change
        QCOMPARE(saveAndRead(dialog), QString("Nothing was changed, so nothing was written."));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(writes(12, mark), QList<int>{});
    }

    void cancelWritesNothing()
    {
        CAdvanceDlg dialog;
        dialog.setDevInfo(device(12));
        QVERIFY(dialog.loadConfig());
        const qsizetype mark = sim.log().size();
        // DNS1 is changed, but Cancel discards it: Rejected and no CONFIG_SET.
        AdvanceForm(&dialog).DNS1Line->setText("9.9.9.9");
        press(AdvanceForm(&dialog).CancelAdButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(writes(12, mark), QList<int>{});
    }

    // Two writes the device applies at its next restart: one question; "No" leaves the device
    // running, "Yes" restarts it (with the SDK's 8 s for the restart).
    void twoRestartWritesAskOnce_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("restarted");
        QTest::newRow("No") << "No" << false;   // first: the device is not restarted after it
        QTest::newRow("Yes") << "Yes" << true;
    }
    void twoRestartWritesAskOnce()
    {
        QFETCH(QString, answer);
        QFETCH(bool, restarted);
        CAdvanceDlg dialog;
        // Device 2's simulator entry marks writes 43 and 38 as taking effect after a restart.
        const DEV_INFO info = device(2);
        QVERIFY(info.lLoginID > 0);   // a box about a failed load would wait for an answer
        dialog.setDevInfo(info);
        QVERIFY(dialog.loadConfig());
        // Yes restarts the device, which ends its session; dropping it here keeps cleanup from
        // logging out a session that is gone.
        if (restarted)
            sessions.clear();   // the restart ends the session
        const AdvanceForm ui(&dialog);
        ui.DNS1Line->setText(restarted ? "9.9.9.9" : "9.9.9.8");
        ui.DomainLine->setText(restarted ? "restart.example.net" : "later.example.net");
        const qsizetype mark = sim.log().size();
        // Cleared so that only this Save's calls are counted below.
        sdk->calls.clear();
        MessageBoxSeen question;
        answerNextMessageBox(answer, &question);
        press(ui.SaveButton);
        // One question for both restart writes, not one each.
        QCOMPARE(question.title + '|' + question.text, QString("Question|Save successful, and will work after restart?"));
        QCOMPARE(writes(2, mark), (QList<int>{43, 38}));
        QCOMPARE(dialog.rebooted(), restarted);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The restart must be asked with 8000 ms, checked on the recorded arguments; callNames
        // also rules out a second reboot with another time-out.
        const QStringList reboots = sdk->calls.filter(QRegularExpression("^SdkReboot\\(\\d+,8000\\)$"));
        QCOMPARE(reboots.size(), restarted ? 1 : 0);
        QCOMPARE(sdk->callNames().count("SdkReboot"), restarted ? 1 : 0);
        // The simulator log must show the restart after mark; on No it must hold no REBOOT at all.
        if (restarted)
            QVERIFY(sim.waitForRestart(2, mark));
        else
            QVERIFY(!sim.log().mid(mark).contains("REBOOT"));
    }

    // Every write fails: one box per record, in the order of the writes, each naming its own.
    void eachFailedWriteShowsItsOwnBox()
    {
        // Device 14 fails every write of 43, 60, 38, 66 and 37, and each of the five records is
        // changed below so that each is written.
        CAdvanceDlg dialog;
        dialog.setDevInfo(device(14));
        QVERIFY(dialog.loadConfig());
        const AdvanceForm ui(&dialog);
        ui.DNS1Line->setText("9.9.9.9");
        ui.PhoneEnable->setChecked(!ui.PhoneEnable->isChecked());
        ui.phonePortLine->setText("40001");
        ui.DomainLine->setText("fails.example.net");
        // Registered before Settings is pressed, as the WiFi dialog is modal and opens within that
        // click.
        whenDialogOpens<SysNetWifiDlg>([&](SysNetWifiDlg *wifi) {
            WifiForm(wifi).SSIDLine->setText("Shop");
            WifiForm(wifi).DHCPCheck->setChecked(!WifiForm(wifi).DHCPCheck->isChecked());
            press(WifiForm(wifi).OkButton);
        });
        press(ui.SettingsButton);
        const qsizetype mark = sim.log().size();
        MessageBoxCollector boxes;
        press(ui.SaveButton);
        // Every write is still tried after the first one fails.
        QCOMPARE(writes(14, mark), (QList<int>{43, 60, 38, 66, 37}));
        // The boxes follow the write order, so 43 is the DNS record, 60 the mobile one, 38 DDNS,
        // 66 WiFi and 37 DHCP; the dialog still closes as Accepted.
        QCOMPARE(boxes.seen, (QStringList{"Error|Set DNS Config Failed.", "Error|Set Mobile Config Failed.",
                                          "Error|Set DDNS Config Failed.", "Error|Set WIFI Config Failed.",
                                          "Error|Set DHCP Config Failed."}));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // The time each read and write may take, as the device's SDK is asked: abilities 5 s,
    // DNS, mobile port and DDNS 3 s, DHCP and WiFi 8 s, every write 8 s.
    void readsAndWritesCarryTheirTimeOuts()
    {
        CAdvanceDlg dialog;
        DEV_INFO info = device(12);
        // Cleared after the login in device(), so only the dialog's own calls remain; the filter
        // below keeps only reads and writes.
        sdk->calls.clear();
        dialog.setDevInfo(info);
        QVERIFY(dialog.loadConfig());
        whenDialogOpens<SysNetWifiDlg>([&](SysNetWifiDlg *wifi) {
            WifiForm(wifi).SSIDLine->setText("Timed");
            press(WifiForm(wifi).OkButton);
        });
        press(AdvanceForm(&dialog).SettingsButton);
        AdvanceForm(&dialog).DNS1Line->setText("9.9.9.7");
        QCOMPARE(saveAndRead(dialog), QString("Saved: DNS, WiFi."));
        // The last two reads come when Settings opens the WiFi dialog, not from loadConfig; the
        // two writes, DNS then WiFi, match the "Saved" text and both carry 8000 ms.
        QCOMPARE(sdk->calls.filter(QRegularExpression("^SdkRead|^SdkWrite")),
                 (QStringList{"SdkReadConfig(9,5000)", "SdkReadConfig(43,3000)", "SdkReadConfig(60,3000)",
                              "SdkReadConfig(15,3000)", "SdkReadConfig(38,3000)", "SdkReadConfig(37,8000)",
                              "SdkReadConfig(66,8000)", "SdkWriteConfig(43,8000)", "SdkWriteConfig(66,8000)"}));
    }

    void eachFailedReadEndsTheLoadWithItsBox_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("box");
        QTest::newRow("abilities") << 3 << "Error|Get Ability Failed.";
        QTest::newRow("DNS") << 4 << "Error|Get DNS Config Failed.";
        QTest::newRow("mobile port") << 5 << "Prompt|Get Mobile Config Failed.";
        QTest::newRow("DDNS types") << 6 << "Prompt|Get DDNS ABility Failed.";
        QTest::newRow("DDNS") << 7 << "Prompt|Get DDNS Config Failed.";
    }
    void eachFailedReadEndsTheLoadWithItsBox()
    {
        QFETCH(int, index);
        QFETCH(QString, box);
        CAdvanceDlg dialog;
        dialog.setDevInfo(device(index));
        MessageBoxCollector boxes;
        // loadConfig returns false and shows exactly one box, so the load stops at the read that
        // failed; the first two failures give an Error box, the later three a Prompt.
        QVERIFY(!dialog.loadConfig());
        QCOMPARE(boxes.seen, QStringList{box});
    }

    void badValuesAreRefusedAndNothingIsWritten_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        // Index 4 shows the server port line that two cases fill.
        QTest::addColumn<int>("type");   // the DDNS type shown
        QTest::addColumn<QString>("box");
        // %1 is the field's label, filled in per case below.
        const QString address = "Prompt|%1 must be an IPv4 address: four numbers from 0 to 255 joined by dots.";
        const QString port = "Prompt|%1 must be a port: a number from 0 to 65535.";
        QTest::newRow("DNS1 1.2.3") << "DNS1Line"
                                    << "1.2.3" << 0 << address.arg("DNS1");
        QTest::newRow("DNS2 256.1.1.1") << "DNS2Line"
                                        << "256.1.1.1" << 0 << address.arg("DNS2");
        QTest::newRow("DNS1 empty") << "DNS1Line"
                                    << "" << 0 << address.arg("DNS1");
        QTest::newRow("mobile port 70000") << "phonePortLine"
                                           << "70000" << 0 << port.arg("PhoneInfo Port");
        QTest::newRow("mobile port -1") << "phonePortLine"
                                        << "-1" << 0 << port.arg("PhoneInfo Port");
        QTest::newRow("server port 70000") << "ServerPortLine"
                                           << "70000" << 4 << port.arg("ServerPort");
        // Values the device would store cut short or could not use.
        QTest::newRow("DNS1 0.0.0.0") << "DNS1Line"
                                      << "0.0.0.0" << 0 << "Prompt|DNS1 must be a server's address, not 0.0.0.0";
        QTest::newRow("DNS2 255.255.255.255") << "DNS2Line"
                                              << "255.255.255.255" << 0
                                              << "Prompt|DNS2 must be a server's address, not 255.255.255.255";
        QTest::newRow("mobile port 0") << "phonePortLine"
                                       << "0" << 0
                                       << "Prompt|PhoneInfo Port must be a port from 1 to 65535, not 0";
        QTest::newRow("server port 0") << "ServerPortLine"
                                       << "0" << 4
                                       << "Prompt|ServerPort must be a port from 1 to 65535, not 0";
        // The field takes 63 characters; 40 letters of two bytes each are still 80 bytes.
        QTest::newRow("DDNS password of 80 bytes") << "PasswordLine" << QString(40, QChar(0xE9)) << 4
                                                   << "Prompt|Password may have at most 63 bytes";
        QTest::newRow("domain with an escape") << "DomainLine"
                                               << "d\x1b]0;x\x07.example" << 4
                                               << "Prompt|DomainName must not hold control characters";
    }
    void badValuesAreRefusedAndNothingIsWritten()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, type);
        QFETCH(QString, box);
        CAdvanceDlg dialog;
        dialog.setDevInfo(device(12));
        QVERIFY(dialog.loadConfig());
        chooseType(dialog, type);
        const AdvanceForm ui(&dialog);
        // Two real changes, so what stops Save is the refused value and not "nothing changed".
        ui.DNS2Line->setText("1.1.1.1");   // a change that would be written
        ui.PhoneEnable->setChecked(!ui.PhoneEnable->isChecked());
        // The field is looked up by the object name from the data, so any line edit of the dialog
        // can be tried.
        dialog.findChild<QLineEdit *>(field)->setText(text);
        const qsizetype mark = sim.log().size();
        QSignalSpy finished(&dialog, &QDialog::finished);
        MessageBoxCollector boxes;
        press(ui.SaveButton);
        QCOMPARE(boxes.seen, QStringList{box});
        // No finished signal: the dialog stays open for the value to be mended.
        QCOMPARE(finished.size(), 0);
        // Not even the valid DNS2 and mobile changes are written: every value is checked before
        // the first write.
        QCOMPARE(writes(12, mark), QList<int>{});
    }

    // A server port that is no port keeps the type shown until it is mended; the device's own
    // value, shown unchanged, is never refused.
    void aBadServerPortKeepsTheTypeShown()
    {
        CAdvanceDlg dialog;
        dialog.setDevInfo(device(12));
        QVERIFY(dialog.loadConfig());
        chooseType(dialog, 4);
        AdvanceForm(&dialog).ServerPortLine->setText("99999");
        MessageBoxCollector boxes;
        // The switch to index 0 is refused with a box, and the combo returns to index 4 with the
        // bad port still shown.
        chooseType(dialog, 0);
        QCOMPARE(boxes.seen, QStringList{"Prompt|ServerPort must be a port: a number from 0 to 65535."});
        QCOMPARE(AdvanceForm(&dialog).DDNSTypeCombo->currentIndex(), 4);
        AdvanceForm(&dialog).ServerPortLine->setText("15001");
        // Mended, the switch goes through without another box.
        chooseType(dialog, 0);
        QCOMPARE(AdvanceForm(&dialog).DDNSTypeCombo->currentIndex(), 0);
        QCOMPARE(boxes.seen.size(), 1);
    }

    void samePcTakesTheResolversServers_data()
    {
        QTest::addColumn<QByteArray>("resolvConf");
        QTest::addColumn<QString>("dns1");
        QTest::addColumn<QString>("dns2");
        QTest::newRow("stub resolver") << QByteArray("nameserver 127.0.0.53\n") << "192.0.2.53"
                                       << "198.51.100.53";
        QTest::newRow("one server") << QByteArray("nameserver 10.0.0.2\n") << "10.0.0.2"
                                    << "10.0.0.2";
        QTest::newRow("none: unchanged") << QByteArray("search lan\n") << ""
                                         << "";
    }
    void samePcTakesTheResolversServers()
    {
        QFETCH(QByteArray, resolvConf);
        QFETCH(QString, dns1);
        QFETCH(QString, dns2);
        QTemporaryDir dir;
        writeFile(dir.filePath("resolv.conf"), resolvConf);
        writeFile(dir.filePath("upstream.conf"), "nameserver 192.0.2.53\nnameserver 198.51.100.53\n");
        // These variables point the dialog's resolver lookup at the files written above; they are
        // cleared at the end of the test.
        qputenv("QUILLMARK_RESOLVCONF", dir.filePath("resolv.conf").toLocal8Bit());
        qputenv("QUILLMARK_UPSTREAMRESOLVCONF", dir.filePath("upstream.conf").toLocal8Bit());
        CAdvanceDlg dialog;
        dialog.setDevInfo(device(12));
        QVERIFY(dialog.loadConfig());
        const QString before1 = AdvanceForm(&dialog).DNS1Line->text(), before2 = AdvanceForm(&dialog).DNS2Line->text();
        press(AdvanceForm(&dialog).SamePCButton);
        QCOMPARE(AdvanceForm(&dialog).DNS1Line->text(), dns1.isEmpty() ? before1 : dns1);
        QCOMPARE(AdvanceForm(&dialog).DNS2Line->text(), dns2.isEmpty() ? before2 : dns2);
        qunsetenv("QUILLMARK_RESOLVCONF");
        qunsetenv("QUILLMARK_UPSTREAMRESOLVCONF");
    }

    void registerOpensOnlyConfiguredHosts()
    {
        QTemporaryDir dir;
        // Config.ini, named by QUILLMARK_CONFIG, holds a plain host:port for one type and a value
        // with a scheme and path for another.
        writeFile(dir.filePath("Config.ini"), "[DDNS]\nDynDns=dyn.example.org:8245\nOray=http://x/y\n");
        qputenv("QUILLMARK_CONFIG", dir.filePath("Config.ini").toLocal8Bit());
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "openUrl");
        CAdvanceDlg dialog;
        dialog.setDevInfo(device(12));
        QVERIFY(dialog.loadConfig());
        MessageBoxCollector boxes;
        for (int type : {1, 0, 2, 4}) {   // DynDns, CN99, Oray, Elive
            chooseType(dialog, type);
            press(AdvanceForm(&dialog).RegsiterButton);
        }
        QCOMPARE(catcher.urls, QStringList{"http://dyn.example.org:8245"});
        QCOMPARE(boxes.seen,
                 (QStringList{"Prompt|The registration page of \"CN99\" is not configured: set its host "
                              "in section [DDNS] of Config.ini.",
                              "Prompt|The registration host of \"Oray\" in Config.ini is not a host name "
                              "or address (host or host:port).",
                              "Prompt|No registration page is known for the DDNS provider \"Elive\"."}));
        // Removed so other http URLs go to the desktop's handler again.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        qunsetenv("QUILLMARK_CONFIG");
    }

    // Firmware built on 2012-06-22 has the DHCP switch: it is read, shown and written when
    // changed; older firmware has none. A DHCP record that cannot be read leaves the switch out
    // and WiFi editing as on older firmware.
    void wifiSettingsAndTheDhcpSwitch_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("newer");
        QTest::addColumn<bool>("dhcpSwitch");
        QTest::newRow("built 2012-06-22") << 1 << true << true;
        QTest::newRow("built 2012-06-21") << 9 << false << false;
        QTest::newRow("DHCP read fails") << 13 << true << false;
    }
    void wifiSettingsAndTheDhcpSwitch()
    {
        QFETCH(int, index);
        QFETCH(bool, newer);
        QFETCH(bool, dhcpSwitch);
        CAdvanceDlg dialog;
        dialog.setDevInfo(device(index));
        QVERIFY(dialog.loadConfig());
        QVERIFY(!hidden(AdvanceForm(&dialog).SettingsButton));
        const qsizetype mark = sim.log().size();
        // Starts at the opposite of the expected value, so the check fails if the WiFi dialog
        // never opened.
        bool dhcpShown = !dhcpSwitch;
        bool opened = false;
        whenDialogOpens<SysNetWifiDlg>([&](SysNetWifiDlg *wifi) {
            opened = true;
            dhcpShown = !WifiForm(wifi).DHCPCheck->isHidden();
            WifiForm(wifi).EnableCheck->setChecked(true);
            WifiForm(wifi).SSIDLine->setText("Shop");
            WifiForm(wifi).DHCPCheck->setChecked(false);   // the simulated devices have it on
            press(WifiForm(wifi).OkButton);
        });
        {
            MessageBoxCollector boxes;   // none: a box here would say WiFi cannot be edited
            press(AdvanceForm(&dialog).SettingsButton);
            QCOMPARE(boxes.seen, QStringList());
        }
        QVERIFY(opened);
        QCOMPARE(dhcpShown, dhcpSwitch);
        // Firmware with the switch reads 37 and then 66 on the first press of Settings; older
        // firmware reads 66 only.
        QCOMPARE(configRequests(sim.log(), address(index), "CONFIG_GET", mark),
                 newer ? (QList<int>{37, 66}) : QList<int>{66});
        QCOMPARE(writes(index, mark), QList<int>{});   // the WiFi dialog writes nothing

        // A second look keeps the edits and reads nothing.
        QString ssidShown;
        // The advanced dialog keeps the WiFi edits, so the second press shows "Shop" and reads
        // nothing from the device.
        whenDialogOpens<SysNetWifiDlg>([&](SysNetWifiDlg *wifi) {
            ssidShown = WifiForm(wifi).SSIDLine->text();
            press(WifiForm(wifi).WifiCancelBtn);
        });
        const qsizetype second = sim.log().size();
        press(AdvanceForm(&dialog).SettingsButton);
        QCOMPARE(ssidShown, QString("Shop"));
        QCOMPARE(configRequests(sim.log(), address(index), "CONFIG_GET", second), QList<int>{});

        // Both writes come from Save, not from the WiFi dialog's OK: 66 always, then 37 only where
        // the switch was shown.
        QCOMPARE(saveAndRead(dialog), dhcpSwitch ? QString("Saved: WiFi, WiFi DHCP.") : QString("Saved: WiFi."));
        QCOMPARE(writes(index, mark), dhcpSwitch ? (QList<int>{66, 37}) : QList<int>{66});
    }

    // The WiFi dialog refuses a mask that is not an address or not a subnet mask, and an SSID
    // holding a control character, and stays open; cancelled, nothing of it reaches the device.
    void aBadWifiMaskIsRefusedAndNothingIsWritten_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("box");
        QTest::newRow("mask not an address") << "NetMaskLine"
                                             << "255.255.255"
                                             << "Prompt|NetMask must be an IPv4 address: four numbers from 0 to 255 joined by dots.";
        QTest::newRow("mask not contiguous") << "NetMaskLine"
                                             << "255.0.255.0"
                                             << "Prompt|NetMask must be a subnet mask (ones, then zeros: /1 to /30), not 255.0.255.0";
        QTest::newRow("SSID with a tab") << "SSIDLine"
                                         << "Yard\tB"
                                         << "Prompt|SSID must not hold control characters";
    }
    void aBadWifiMaskIsRefusedAndNothingIsWritten()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, box);
        CAdvanceDlg dialog;
        dialog.setDevInfo(device(12));
        QVERIFY(dialog.loadConfig());
        QStringList seen;
        bool stayedOpen = false;
        // The refusal box is answered inside the handler, since it opens while the modal WiFi
        // dialog runs; stayedOpen is read after that box is closed.
        whenDialogOpens<SysNetWifiDlg>([&](SysNetWifiDlg *wifi) {
            WifiForm(wifi).SSIDLine->setText("Changed");
            wifi->findChild<QLineEdit *>(field)->setText(text);
            MessageBoxSeen box;
            answerNextMessageBox("OK", &box);
            press(WifiForm(wifi).OkButton);
            seen << box.title + '|' + box.text;
            stayedOpen = wifi->isVisible();
            // Cancel drops the SSID edit as well, so Save afterwards finds nothing to write.
            press(WifiForm(wifi).WifiCancelBtn);
        });
        const qsizetype mark = sim.log().size();
        press(AdvanceForm(&dialog).SettingsButton);
        QCOMPARE(seen, QStringList{box});
        QVERIFY(stayedOpen);
        QCOMPARE(saveAndRead(dialog), QString("Nothing was changed, so nothing was written."));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(writes(12, mark), QList<int>{});
    }

    // "Apply to ticked devices": asks for groups and devices first, then copies the ticked
    // groups of the form to the ticked rows only; the row of the dialog's own device uses the
    // dialog's session (a device takes one session per user) and keeps it.
    void applyToTickedDevicesCopiesTheChosenGroups()
    {
        // Devices 1 and 12 are ticked, 9 is not; 12 is also the dialog's own device.
        FakeDeviceTable rows;
        auto rowOf = [&](int index) {
            DEV_INFO record{};
            copyField(record.szIP, address(index).toLatin1());
            copyField(record.szUserName, "admin");
            copyField(record.szPassword, kPassword);
            record.nPort = 34567;
            return record;
        };
        rows.addRow(rowOf(1), true);
        rows.addRow(rowOf(12), true);
        rows.addRow(rowOf(9), false);

        CAdvanceDlg dialog;
        const DEV_INFO source = device(12);
        dialog.setDevInfo(source);
        QVERIFY(dialog.loadConfig());
        // Without a device table the copy group is hidden; setDeviceTable shows it.
        QVERIFY(dialog.findChild<QGroupBox *>("groupCopy")->isHidden());   // no table: no copy
        dialog.setDeviceTable(&rows);
        QVERIFY(!dialog.findChild<QGroupBox *>("groupCopy")->isHidden());
        auto *apply = dialog.findChild<QPushButton *>("ApplyToTickedButton");
        const qsizetype mark = sim.log().size();

        MessageBoxSeen noGroup;
        answerNextMessageBox("OK", &noGroup);
        press(apply);
        // Nothing ticked: a box asks for a group first and nothing is written.
        QCOMPARE(noGroup.text, CAdvanceDlg::tr("Tick the settings to apply first."));

        AdvanceForm(&dialog).DNS1Line->setText("9.9.9.9");
        // Changed, but only the DNS group gets ticked, so each ticked device receives record 43
        // alone.
        AdvanceForm(&dialog).phonePortLine->setText("40200");   // not ticked: not copied
        dialog.findChild<QCheckBox *>("CopyDnsCheck")->setChecked(true);
        MessageBoxSeen summary;
        answerNextMessageBox("OK", &summary);
        press(apply);
        QVERIFY2(summary.text.startsWith("Settings applied to 2 of 2 devices"), qPrintable(summary.text));
        QCOMPARE(writes(1, mark), QList<int>{43});
        QCOMPARE(writes(12, mark), QList<int>{43});
        QCOMPARE(writes(9, mark), QList<int>{});
        const QString log = sim.log().mid(mark);
        // No new login for device 12, whose row goes through the dialog's session; device 1 is
        // logged in and out once.
        QCOMPARE(log.count(address(12) + " LOGIN user=admin -> "), 0);
        QCOMPARE(log.count(address(1) + " user admin logged out"), 1);
        const QStringList statuses = rows.statusCalls();
        // statusCalls holds "row,column:text"; both ticked rows must get the status text.
        QVERIFY2(statuses.contains(QStringLiteral("0,%1:Settings copied").arg(int(COL_STATUS))), qPrintable(statuses.join('\n')));
        QVERIFY(statuses.contains(QStringLiteral("1,%1:Settings copied").arg(int(COL_STATUS))));

        // The dialog's session still works.
        int returned = 0;
        CONFIG_DNS dns{};
        QVERIFY(sdk->SdkReadConfig(source.lLoginID, CMD_DNS, 0, &dns, int(sizeof dns), &returned, 3000) > 0);
        QCOMPARE(primaryDns(dns), Ipv4Word(0x09090909));
    }

    void unreadableWifiOpensNothing()
    {
        CAdvanceDlg dialog;
        // Device 8 fails the WiFi read.
        dialog.setDevInfo(device(8));
        QVERIFY(dialog.loadConfig());
        bool opened = false;
        // A QPointer turns null if the timer is deleted elsewhere, so the delete at the end has no
        // effect then; no dialog ever reaches the handler here, so the timer is removed by hand.
        const QPointer<QTimer> watcher = whenDialogOpens<SysNetWifiDlg>([&](SysNetWifiDlg *wifi) {
            opened = true;
            wifi->reject();
        });
        {
            MessageBoxCollector boxes;
            press(AdvanceForm(&dialog).SettingsButton);
            QCOMPARE(boxes.seen, QStringList{"Prompt|The device's WiFi settings could not be read."});
        }
        const qsizetype mark = sim.log().size();
        // The failed read leaves no change: Save writes nothing.
        QCOMPARE(saveAndRead(dialog), QString("Nothing was changed, so nothing was written."));
        QCOMPARE(writes(8, mark), QList<int>{});
        // The WiFi dialog opens within Settings' click, so none came.
        QVERIFY(!opened);
        delete watcher;
    }

    void advanceButtonLogsInChecksThePasswordAndOpensTheDialog()
    {
        // Advance stays disabled until a device is shown on the panel.
        NetParamWidget panel;
        QVERIFY(!panel.findChild<QPushButton *>("AdvanceButton")->isEnabled());
        DEV_INFO info{};
        copyField(info.szIP, address(11).toLatin1());
        copyField(info.szUserName, "admin");
        info.nPort = 34567;
        // The record carries the user name but no password; the password is taken from
        // AdminPswLine when Advance is pressed.
        panel.RecvDevInfoSlots(info);
        auto *advance = panel.findChild<QPushButton *>("AdvanceButton");
        auto *password = panel.findChild<QLineEdit *>("AdminPswLine");
        QVERIFY(advance->isEnabled());
        QVERIFY(advance->toolTip().isEmpty());

        // A wrong password: the log-in error, no dialog.
        password->setText("wrong");
        sdk->calls.clear();
        MessageBoxCollector boxes;
        press(advance);
        QCOMPARE(boxes.seen, QStringList{"Prompt|Password is error"});
        // A wrong password costs one SdkLogin call, shows the login error and leaves the panel
        // without a session.
        QCOMPARE(sdk->callNames(), QStringList{"SdkLogin"});
        QCOMPARE(panel.record().lLoginID, 0);

        // The right one: log-in, the dialog opens; the session stays with the panel.
        password->setText(kPassword);
        bool shown = false;
        whenDialogOpens<CAdvanceDlg>([&](CAdvanceDlg *dialog) {
            // The dialog is loaded before it shows: DNS1 already holds the device's value.
            shown = !AdvanceForm(dialog).DNS1Line->text().isEmpty();
            press(AdvanceForm(dialog).CancelAdButton);
        });
        press(advance);
        QVERIFY(shown);
        const int session = panel.record().lLoginID;
        QVERIFY(session > 0);

        // With a session, the typed password must be the one it was opened with.
        password->setText("other");
        // A different password while a session is open is refused without logging in again.
        press(advance);
        QCOMPARE(boxes.seen.last(), QString("Prompt|Admin Password is error"));
        password->setText(kPassword);
        sdk->calls.clear();
        whenDialogOpens<CAdvanceDlg>([](CAdvanceDlg *dialog) { dialog->reject(); });
        press(advance);
        // The right password reuses the open session: no SdkLogin, and the login ID is unchanged.
        QVERIFY(!sdk->callNames().contains("SdkLogin"));
        QCOMPARE(panel.record().lLoginID, session);

        // Showing a device again ends the panel's own session, so the next Advance can log in
        // again (the device takes one session per user).
        sdk->calls.clear();
        panel.RecvDevInfoSlots(info);
        // Exactly one call: the logout of the panel's own session.
        QCOMPARE(sdk->calls, QStringList{QStringLiteral("SdkLogout(%1)").arg(session)});
        whenDialogOpens<CAdvanceDlg>([](CAdvanceDlg *dialog) { dialog->reject(); });
        press(advance);
        QVERIFY(panel.record().lLoginID > 0);
        // The last Advance logs in anew without a box; the two boxes seen are the ones from above.
        QCOMPARE(boxes.seen.size(), 2);
    }
};

// The dialogs need a QApplication, which QTEST_MAIN creates when Qt Widgets is linked.
QTEST_MAIN(TestAdvanceDlg)
#include "tst_advancedlg.moc"
