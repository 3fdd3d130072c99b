// The WiFi settings dialog: the form from the record, the enable, DHCP and key-type rules, the
// access-point scan against devicesim (its access points, signal words and errors), picking an
// access point, and OK with its checks.
#include "RecordingSdk.h"
#include "app/Startup.h"
#include "network/gui/SysNetWifiDlg.h"
#include "network/settings/AdvancedRecords.h"
#include "network/settings/SettingsTestSupport.h"
#include "support/DeviceSimProcess.h"
#include "support/gui/FindWidget.h"
#include "support/gui/MessageBoxAnswer.h"
#include "support/gui/PanelDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

namespace {

// Admin password given to the simulator before it starts; device() logs in with the same text, so
// a mismatch would make every login fail.
const char kPassword[] = "secret";

// 0 a fleet's own access points; 1-3 scans that fail with -2, -11300 and -10005; 4 another
// list, without the WEP network of 0.
const QStringList kFleet = {
    "--count",
    "5",
    "--search-spread-ms",
    "0",
    "--set",
    R"(*:{"abilities":{"wifi":true}})",
    "--set",
    R"(0:{"accessPoints":[{"ssid":"Yard","signal":4,"encryption":"AES","auth":"WPA2PSK"},
                                  {"ssid":"Office-WEP","signal":2,"encryption":"WEP","auth":"SHARE","netType":"Adhoc"},
                                  {"ssid":"Odd","signal":7,"encryption":"NONE","auth":"OPEN"},
                                  {"ssid":"Dark","signal":0,"encryption":"TKIP","auth":"WPAPSK"}]})",
    "--set",
    R"(1:{"faults":{"scanError":-2}})",
    "--set",
    R"(2:{"faults":{"scanError":-11300}})",
    "--set",
    R"(3:{"faults":{"scanError":-10005}})",
    "--set",
    R"(4:{"accessPoints":[{"ssid":"Yard","signal":3,"encryption":"AES","auth":"WPA2PSK"}]})",
};

// Looks up each child widget of the dialog by object name once, on construction. The default
// initialisers run in declaration order, so dialog must stay the first member: every later lookup
// dereferences it.
struct Form {
    explicit Form(QWidget *dialog) : dialog(dialog) {}
    QWidget *dialog;
    QTableView *tableView = findWidget<QTableView>(*dialog, "tableView");
    QPushButton *SearchButton = findWidget<QPushButton>(*dialog, "SearchButton");
    QCheckBox *EnableCheck = findWidget<QCheckBox>(*dialog, "EnableCheck");
    QCheckBox *DHCPCheck = findWidget<QCheckBox>(*dialog, "DHCPCheck");
    QLineEdit *SSIDLine = findWidget<QLineEdit>(*dialog, "SSIDLine");
    QComboBox *EncrypTypeCombo = findWidget<QComboBox>(*dialog, "EncrypTypeCombo");
    QComboBox *KeyTypeCombo = findWidget<QComboBox>(*dialog, "KeyTypeCombo");
    QLabel *label_2 = findWidget<QLabel>(*dialog, "label_2");
    QLabel *label_3 = findWidget<QLabel>(*dialog, "label_3");
    QLineEdit *PasswordLine = findWidget<QLineEdit>(*dialog, "PasswordLine");
    QLineEdit *IPAddressLine = findWidget<QLineEdit>(*dialog, "IPAddressLine");
    QLineEdit *NetMaskLine = findWidget<QLineEdit>(*dialog, "NetMaskLine");
    QLineEdit *GatewayLine = findWidget<QLineEdit>(*dialog, "GatewayLine");
    QPushButton *OkButton = findWidget<QPushButton>(*dialog, "OkButton");
    QPushButton *WifiCancelBtn = findWidget<QPushButton>(*dialog, "WifiCancelBtn");
};

CONFIG_WIFI record(const char *encryption, int keyType, const char *key = "")
{
    // Value-initialised, so every field not set below stays zero; the scan test relies on this
    // when it expects nChannel to be 0.
    CONFIG_WIFI wifi{};
    wifi.bEnable = 1;
    copyField(wifi.szSSID, "Home");
    copyField(wifi.szEncrypType, encryption);
    copyField(wifi.szAuth, "WPA2PSK");
    copyField(wifi.szNetType, "Infra");
    wifi.nKeyType = keyType;
    copyField(wifi.szKey, key);
    const uint8_t address[4] = {192, 168, 5, 20}, mask[4] = {255, 255, 255, 0}, gateway[4] = {192, 168, 5, 1};
    memcpy(wifi.HostIP, address, 4);
    memcpy(wifi.Submask, mask, 4);
    memcpy(wifi.Gateway, gateway, 4);
    return wifi;
}

// Waits until the window is exposed so later mouse clicks reach it. A failed QVERIFY here returns
// only from this helper: the failure is recorded, but the caller goes on.
void show(QWidget &dialog)
{
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
}

// A real left click, so the button emits clicked as it would for a user, rather than calling the
// slot directly.
void press(QPushButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// setCurrentIndex alone never emits activated, which Qt sends only for user choices. Emitting it
// by hand makes the dialog's handler for a user's key-type choice run.
void chooseKeyType(const Form &form, int index)
{
    form.KeyTypeCombo->setCurrentIndex(index);
    emit form.KeyTypeCombo->activated(index);
}

// Joins columns 0-2 of each row with '|', e.g. "Yard|WPA2PSK|Very Good". One list compare then
// checks order, SSID, auth and signal word together.
QStringList rows(const QStandardItemModel *model)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, 0).data().toString() + '|' + model->index(row, 1).data().toString()
                     + '|' + model->index(row, 2).data().toString();
    return texts;
}

}   // namespace

// One simulator process serves the whole case. initTestCase starts it and installs a recording SDK
// for the dialogs. Each test function logs in through device(), and cleanup logs every such
// session out again.
class TestWifiDlg : public QObject {
    Q_OBJECT
    DeviceSimProcess sim;
    // Shared with the code under test through setDeviceSdk; cleanup also uses it to log out.
    std::shared_ptr<RecordingSdk> sdk;
    // Login IDs opened during the current test function, emptied by cleanup.
    QList<int> sessions;

    // Logs into the simulated device at this index with kPassword. Only a positive login ID is
    // recorded, so cleanup never logs out a failed login.
    DEV_INFO device(int index)
    {
        const DEV_INFO info = loggedInDevice(sim.deviceAddress(index), kPassword);
        if (info.lLoginID > 0)
            sessions << info.lLoginID;
        return info;
    }

private slots:
    // The password must be set before start, since the fleet starts with it. Search goes only to
    // the simulator's destination on port 34569, and setDeviceSdk makes dialogs use this SDK.
    void initTestCase()
    {
        sim.setAdminPassword(kPassword);
        QVERIFY2(sim.start(kFleet), qPrintable(sim.errorString()));
        SdkSettings settings;
        settings.searchDestinations = SdkSettings::parseDestinations(sim.searchDestination(), 34569);
        sdk = std::make_shared<RecordingSdk>(settings);
        setDeviceSdk(sdk);
    }
    // Runs after each test function, so sessions never carry over from one test to the next.
    void cleanup()
    {
        for (int session : sessions)
            sdk->SdkLogout(session);
        sessions.clear();
    }
    void cleanupTestCase() { QVERIFY(sim.stop()); }

    void formFollowsTheRecordAndItsRules()
    {
        SysNetWifiDlg dialog;
        // Key type 0 is Hex in the record, with AES encryption; the checks below show the form
        // still picks ASCII.
        dialog.setWifiRecord(record("AES", 0, "k3y"));
        // The first argument shows or hides DHCPCheck (compare the hidden case in the test below);
        // the second is the value dhcpSwitch() returns, here 0, so the box starts unchecked.
        dialog.setDhcpSwitch(true, 0);
        QVERIFY(dialog.initDialog());
        const Form form(&dialog);
        QVERIFY(form.EnableCheck->isChecked());
        QCOMPARE(form.SSIDLine->text(), QString("Home"));
        QCOMPARE(form.IPAddressLine->text(), QString("192.168.5.20"));
        QCOMPARE(form.NetMaskLine->text(), QString("255.255.255.0"));
        QCOMPARE(form.GatewayLine->text(), QString("192.168.5.1"));
        QCOMPARE(form.PasswordLine->text(), QString("k3y"));
        QCOMPARE(form.PasswordLine->echoMode(), QLineEdit::Password);
        // The combo holds just the record's encryption, not a list of choices.
        QCOMPARE(form.EncrypTypeCombo->count(), 1);
        QCOMPARE(form.EncrypTypeCombo->currentText(), QString("AES"));
        // Not "WEP": the key type is hidden and ASCII.
        QVERIFY(form.KeyTypeCombo->isHidden() && form.label_3->isHidden());
        QCOMPARE(form.KeyTypeCombo->currentIndex(), 1);
        QVERIFY(!form.DHCPCheck->isHidden() && !form.DHCPCheck->isChecked());
        QCOMPARE(dialog.accessPointModel()->headerData(2, Qt::Horizontal).toString(), QString("Signal"));

        // Enable rule: off disables the key, addresses and security, not the SSID or DHCP.
        form.EnableCheck->setChecked(false);
        // The casts give the braced list one element type, QWidget*; the object name in the
        // message tells which field stayed enabled.
        for (QWidget *w : {static_cast<QWidget *>(form.PasswordLine), static_cast<QWidget *>(form.IPAddressLine),
                           static_cast<QWidget *>(form.EncrypTypeCombo), static_cast<QWidget *>(form.label_2)})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(form.SSIDLine->isEnabled() && form.DHCPCheck->isEnabled());
        // Enable is set back on first, so the DHCP checks below see only the DHCP rule.
        form.EnableCheck->setChecked(true);
        // DHCP rule: on disables the three addresses.
        form.DHCPCheck->setChecked(true);
        QVERIFY(!form.IPAddressLine->isEnabled() && !form.NetMaskLine->isEnabled() && !form.GatewayLine->isEnabled());
        // DHCP leaves the key alone; only the three addresses follow it.
        QVERIFY(form.PasswordLine->isEnabled());
        form.DHCPCheck->setChecked(false);
        QVERIFY(form.GatewayLine->isEnabled());

        // Shown before the click, since a mouse click needs a visible widget.
        show(dialog);
        press(form.OkButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.wifiRecord().nKeyType, 1);   // hex was in the record, but it is no WEP
        // The unchecked box gives back 0.
        QCOMPARE(dialog.dhcpSwitch(), uint8_t(0));
    }

    // Under the skin's style sheet a field the rules turn off looks off: its background and
    // border are not those of a field that takes input.
    void disabledFieldsLookDisabled()
    {
        // The skin comes from the directory in QUILLMARK_BIN. The scope guard clears the style
        // sheet even when a QVERIFY returns early, so no later test runs styled.
        qApp->setStyleSheet(loadSkin(qEnvironmentVariable("QUILLMARK_BIN")).styleSheet);
        const auto restore = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        SysNetWifiDlg dialog;
        dialog.setWifiRecord(record("AES", 0, "k3y"));
        dialog.setDhcpSwitch(true, 0);
        QVERIFY(dialog.initDialog());
        const Form form(&dialog);
        form.DHCPCheck->setChecked(true);
        show(dialog);
        // A point inside the border, clear of the text.
        const auto background = [](QWidget *field) {
            // grab() renders the field as it looks now; the pixel is 4 from the right edge at half
            // height.
            return field->grab().toImage().pixelColor(field->width() - 4, field->height() / 2);
        };
        // Confirms the states first, so a colour difference can only come from enabled versus
        // disabled.
        QVERIFY(!form.IPAddressLine->isEnabled() && form.SSIDLine->isEnabled());
        QVERIFY(background(form.IPAddressLine) != background(form.SSIDLine));
        form.EnableCheck->setChecked(false);
        QVERIFY(!form.EncrypTypeCombo->isEnabled());
        // A field turned off by Enable and one turned off by DHCP look alike.
        QCOMPARE(background(form.PasswordLine), background(form.IPAddressLine));
        QVERIFY(background(form.PasswordLine) != background(form.SSIDLine));
        dialog.reject();
    }

    void dhcpSwitchGoesBackUnchangedWithoutTheFlag()
    {
        SysNetWifiDlg dialog;
        // Key type 1 and an empty key; this test checks only the DHCP switch.
        dialog.setWifiRecord(record("AES", 1));
        // The flag is off and the value 1. With the box hidden, OK must return that 1 untouched.
        dialog.setDhcpSwitch(false, 1);
        QVERIFY(dialog.initDialog());
        const Form form(&dialog);
        QVERIFY(form.DHCPCheck->isHidden());
        show(dialog);
        press(form.OkButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.dhcpSwitch(), uint8_t(1));
    }

    // Whether the key type shows (WEP) or not, the access-point list keeps its place and size.
    void listKeepsItsSizeWithOrWithoutTheKeyType()
    {
        // Both dialogs are shown so their layouts run before the table geometries are compared.
        SysNetWifiDlg aes, wep;
        aes.setWifiRecord(record("AES", 0, "k3y"));
        wep.setWifiRecord(record("WEP", 0, "0123456789"));
        QVERIFY(aes.initDialog() && wep.initDialog());
        show(aes);
        show(wep);
        QVERIFY(Form(&aes).KeyTypeCombo->isHidden() && !Form(&wep).KeyTypeCombo->isHidden());
        QCOMPARE(Form(&aes).tableView->geometry(), Form(&wep).tableView->geometry());
        aes.reject();
        wep.reject();
    }

    void hexToAsciiEmptiesTheKey()
    {
        SysNetWifiDlg dialog;
        dialog.setWifiRecord(record("WEP", 0, "0123456789"));
        QVERIFY(dialog.initDialog());
        const Form form(&dialog);
        QVERIFY(!form.KeyTypeCombo->isHidden() && !form.label_3->isHidden());
        // Key type 0 in a WEP record shows as "Hex".
        QCOMPARE(form.KeyTypeCombo->currentText(), QString("Hex"));
        QCOMPARE(form.PasswordLine->text(), QString("0123456789"));
        chooseKeyType(form, 0);   // the same type: the key stays
        QCOMPARE(form.PasswordLine->text(), QString("0123456789"));
        // Hex to ASCII: the hex key would not serve as ASCII, so the field is emptied.
        chooseKeyType(form, 1);
        QCOMPARE(form.PasswordLine->text(), QString());
        form.PasswordLine->setText("abcde");
        // ASCII chosen again keeps the typed key; only a real change of type clears it.
        chooseKeyType(form, 1);
        QCOMPARE(form.PasswordLine->text(), QString("abcde"));
        show(dialog);
        press(form.OkButton);
        QCOMPARE(dialog.wifiRecord().nKeyType, 1);
        QCOMPARE(fieldText(dialog.wifiRecord().szKey), QByteArray("abcde"));
    }

    void scanListsTheAccessPointsAndPickingOneTakesItsIdentity()
    {
        SysNetWifiDlg dialog;
        dialog.setWifiRecord(record("AES", 1));
        // Device 0 lists four access points, including the WEP network.
        dialog.setDevInfo(device(0));
        QVERIFY(dialog.initDialog());
        QCOMPARE(dialog.accessPointModel()->rowCount(), 0);   // no scan on opening
        const Form form(&dialog);
        show(dialog);
        // Log length before the search; configRequests counts only requests after this mark.
        const qsizetype mark = sim.log().size();
        press(form.SearchButton);
        // The search sends exactly one CONFIG_GET, with the number 67, to device 0.
        QCOMPARE(configRequests(sim.log(), sim.deviceAddress(0), "CONFIG_GET", mark), QList<int>{67});
        // Rows keep the simulator's order. The signal words seen: 4 gives Very Good, 2 gives Low,
        // and both 7 and 0 give No Signal.
        QCOMPARE(rows(dialog.accessPointModel()),
                 (QStringList{"Yard|WPA2PSK|Very Good", "Office-WEP|SHARE|Low", "Odd|OPEN|No Signal",
                              "Dark|WPAPSK|No Signal"}));

        // Pick the WEP network: its security shows, key type Hex; choose ASCII and type another
        // SSID: the record gets the entry's SSID and key type 1.
        const QModelIndex wep = dialog.accessPointModel()->index(1, 0);
        // Clicks the viewport at the centre of row 1's cell, as a user picking that row would.
        QTest::mouseClick(form.tableView->viewport(), Qt::LeftButton, {},
                          form.tableView->visualRect(wep).center());
        QCOMPARE(form.SSIDLine->text(), QString("Office-WEP"));
        QCOMPARE(form.EncrypTypeCombo->currentText(), QString("WEP"));
        QVERIFY(form.KeyTypeCombo->isVisible());
        // Index 0, Hex, as for any WEP network picked.
        QCOMPARE(form.KeyTypeCombo->currentIndex(), 0);
        chooseKeyType(form, 1);
        form.SSIDLine->setText("Typed");
        form.PasswordLine->setText("ascii-key");
        press(form.OkButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const CONFIG_WIFI &wifi = dialog.wifiRecord();
        QCOMPARE(wifi.nKeyType, 1);
        QCOMPARE(fieldText(wifi.szSSID), QByteArray("Office-WEP"));
        QCOMPARE(fieldText(wifi.szEncrypType), QByteArray("WEP"));
        QCOMPARE(fieldText(wifi.szAuth), QByteArray("SHARE"));
        QCOMPARE(fieldText(wifi.szNetType), QByteArray("Adhoc"));
        QCOMPARE(fieldText(wifi.szKey), QByteArray("ascii-key"));
        // The channel stays at the record's zero.
        QCOMPARE(wifi.nChannel, 0);
        // OK fills only the in-memory record; nothing is sent to the device.
        QVERIFY(configRequests(sim.log(), sim.deviceAddress(0), "CONFIG_SET", mark).isEmpty());
    }

    // A scan after a pick: one that fails leaves the list and the pick; one that lists the
    // picked network again keeps it picked; one without it gives the form back the record's
    // network. Either way OK writes what the form shows, never the form's SSID with the
    // record's security.
    void aNewScanAfterAPick_data()
    {
        // 0 rescans device 0 (which lists the pick again), 1 gets scan error -2, and 4 lists only
        // Yard.
        QTest::addColumn<int>("rescanned");
        // Title|text of each message box the second search shows.
        QTest::addColumn<QStringList>("boxes");
        // Rows left in the list after the second search: the failed scan keeps all 4.
        QTest::addColumn<int>("rows");
        QTest::addColumn<QByteArray>("ssid");
        QTest::addColumn<QByteArray>("encryption");
        QTest::addColumn<QByteArray>("auth");
        QTest::newRow("scan fails") << 1 << QStringList{"Error|Please select the devices to configure(Same type)"}
                                    << 4 << QByteArray("Office-WEP") << QByteArray("WEP") << QByteArray("SHARE");
        QTest::newRow("pick listed again") << 0 << QStringList() << 4 << QByteArray("Office-WEP") << QByteArray("WEP")
                                           << QByteArray("SHARE");
        QTest::newRow("pick gone") << 4 << QStringList() << 1 << QByteArray("Home") << QByteArray("AES")
                                   << QByteArray("WPA2PSK");
    }
    void aNewScanAfterAPick()
    {
        QFETCH(int, rescanned);
        QFETCH(QStringList, boxes);
        QFETCH(int, rows);
        QFETCH(QByteArray, ssid);
        QFETCH(QByteArray, encryption);
        QFETCH(QByteArray, auth);
        SysNetWifiDlg dialog;
        dialog.setWifiRecord(record("AES", 1));
        dialog.setDevInfo(device(0));
        QVERIFY(dialog.initDialog());
        const Form form(&dialog);
        show(dialog);
        press(form.SearchButton);
        const QModelIndex wep = dialog.accessPointModel()->index(1, 0);
        QTest::mouseClick(form.tableView->viewport(), Qt::LeftButton, {}, form.tableView->visualRect(wep).center());
        QCOMPARE(form.EncrypTypeCombo->currentText(), QString("WEP"));

        // With 0 the dialog keeps asking device 0.
        if (rescanned != 0)
            dialog.setDevInfo(device(rescanned));   // the next scan asks this device
        {
            // Scoped so only boxes from the second search are collected.
            MessageBoxCollector seen;
            press(form.SearchButton);
            QCOMPARE(seen.seen, boxes);
        }
        QCOMPARE(dialog.accessPointModel()->rowCount(), rows);
        QCOMPARE(form.SSIDLine->text().toLatin1(), ssid);
        QCOMPARE(form.EncrypTypeCombo->currentText().toLatin1(), encryption);
        // The key type shows only for WEP, so it follows whichever network the form ends on.
        QCOMPARE(form.KeyTypeCombo->isVisible(), encryption == "WEP");
        press(form.OkButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const CONFIG_WIFI &wifi = dialog.wifiRecord();
        QCOMPARE(fieldText(wifi.szSSID), ssid);
        QCOMPARE(fieldText(wifi.szEncrypType), encryption);
        QCOMPARE(fieldText(wifi.szAuth), auth);
    }

    void scanErrorsShowTheirTexts_data()
    {
        // Index into the fleet: devices 1-3 each fail their scan with one error code.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("box");
        QTest::newRow("-2") << 1 << "Error|Please select the devices to configure(Same type)";
        QTest::newRow("-11300") << 2 << "Error|No Power";
        QTest::newRow("-10005") << 3 << "Error|Get Config failed!";
    }
    void scanErrorsShowTheirTexts()
    {
        QFETCH(int, index);
        QFETCH(QString, box);
        SysNetWifiDlg dialog;
        dialog.setWifiRecord(record("AES", 1));
        dialog.setDevInfo(device(index));
        QVERIFY(dialog.initDialog());
        show(dialog);
        // Collects each message box instead of letting it block the test.
        MessageBoxCollector boxes;
        press(Form(&dialog).SearchButton);
        QCOMPARE(boxes.seen, QStringList{box});
        // A failed first scan leaves the list empty.
        QCOMPARE(dialog.accessPointModel()->rowCount(), 0);
    }

    void okRefusesAGatewayOutsideTheSubnetAndBadAddresses_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("box");
        // %1 takes the field's label as the message names it, e.g. "NetMask".
        const QString address = "Prompt|%1 must be an IPv4 address: four numbers from 0 to 255 joined by dots.";
        QTest::newRow("gateway outside the subnet") << "GatewayLine"
                                                    << "192.168.6.1"
                                                    << "Prompt|Set Gateway Failed";
        // Three parts only, so not a valid address.
        QTest::newRow("mask 255.255.255") << "NetMaskLine"
                                          << "255.255.255" << address.arg("NetMask");
        // 256 is past the 0-255 range of a part.
        QTest::newRow("address 256.1.1.1") << "IPAddressLine"
                                           << "256.1.1.1" << address.arg("IPAddress");
        // An empty gateway counts as a bad address, not as "no gateway".
        QTest::newRow("gateway empty") << "GatewayLine"
                                       << "" << address.arg("DefaultGateway");
    }
    void okRefusesAGatewayOutsideTheSubnetAndBadAddresses()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, box);
        SysNetWifiDlg dialog;
        const CONFIG_WIFI before = record("AES", 1);
        dialog.setWifiRecord(before);
        QVERIFY(dialog.initDialog());
        show(dialog);
        // The field to spoil is found by the object name from the data row.
        dialog.findChild<QLineEdit *>(field)->setText(text);
        // A refused OK never finishes the dialog, so no finished signal may come.
        QSignalSpy finished(&dialog, &QDialog::finished);
        MessageBoxSeen seen;
        // Answers the next box with its OK button and records what it showed, so the modal box
        // never blocks the test.
        answerNextMessageBox("OK", &seen);
        press(Form(&dialog).OkButton);
        QVERIFY(seen.shown);
        QCOMPARE(seen.title + '|' + seen.text, box);
        QCOMPARE(seen.hasIcon, true);
        QCOMPARE(finished.size(), 0);
        QVERIFY(dialog.isVisible());
        // A refused OK leaves the record as it was given.
        QVERIFY(sameRecord(dialog.wifiRecord(), before));
    }

    void cancelKeepsTheRecord()
    {
        SysNetWifiDlg dialog;
        const CONFIG_WIFI before = record("AES", 1);
        dialog.setWifiRecord(before);
        QVERIFY(dialog.initDialog());
        show(dialog);
        const Form form(&dialog);
        // An edit the Cancel must throw away.
        form.SSIDLine->setText("Other");
        press(form.WifiCancelBtn);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(sameRecord(dialog.wifiRecord(), before));
    }
};

// QTEST_MAIN creates the application object these widget tests need.
QTEST_MAIN(TestWifiDlg)
#include "tst_wifidlg.moc"
