// The network panel against devicesim: showing a device, the QR label, Modify with every
// result of the write without log-in, and the main window's wiring to the device table.
#include "RecordingSdk.h"
#include "base/Ipv4Address.h"
#include "devices/search/CSearchDeviceThread.h"
#include "network/addressing/PcInterface.h"
#include "network/gui/NetParamWidget.h"
#include "network/qr/QrCodeImage.h"
#include "network/qr/QrTestSupport.h"
#include "support/DeviceSimProcess.h"
#include "support/gui/FindWidget.h"
#include "support/gui/MessageBoxAnswer.h"
#include "ui/LeftWidget.h"
#include "ui/Tolvane.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The longest password the network record carries: its whole 32-byte field.
const char kFullFieldPassword[] = "0123456789abcdefghijklmnopqrstuv";

// Fleet: 0 plain, 1 and 2 apply changes after a restart, 3 the same but busy for log-ins,
// 4 silent, 5 plain with kFullFieldPassword. All others with admin password "secret".
const QStringList kFleet = {
    "--count",
    "6",
    "--reboot-ms",
    "300",
    "--set",
    R"(1:{"restartToApply":true})",
    "--set",
    R"(2:{"restartToApply":true})",
    "--set",
    R"(3:{"restartToApply":true,"faults":{"busy":true}})",
    "--set",
    R"(4:{"mac":"00:12:34:56:99:04","faults":{"noAnswer":true}})",
    "--set",
    QStringLiteral(R"(5:{"users":[{"name":"admin","password":"%1"}]})").arg(kFullFieldPassword),
};

// The records the panel hands back (a spy cannot copy a DEV_INFO& argument).
struct UpdateRecorder {
    explicit UpdateRecorder(NetParamWidget *panel)
    {
        QObject::connect(panel, &NetParamWidget::sendUpdateDataSingal,
                         [this](DEV_INFO &record) { records.append(record); });
    }
    QList<DEV_INFO> records;
    qsizetype size() const { return records.size(); }
};

QImage qrPicture(QWidget &panel)
{
    return panel.findChild<QLabel *>("QR_Label")->pixmap().toImage();
}

}   // namespace

class TestNetParamWidget : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void showingADeviceFillsTheForm();
    void qrLabelIsDrawnOnlyForASelectedDevice();
    void gatewayOutsideTheSubnetIsRefusedBeforeAnyTraffic();
    void writeFailuresShowTheirBoxes_data();
    void writeFailuresShowTheirBoxes();
    void passwordFillsTheWholeField_data();
    void passwordFillsTheWholeField();
    void restartNeeded_data();
    void restartNeeded();
    void saveSuccessUpdatesTheTableThroughTheMainWindow();

private:
    DEV_INFO device(int index);
    // Fills the address fields and the password, presses Modify and answers the boxes in turn.
    QList<MessageBoxSeen> modify(NetParamWidget &panel, const QString &address,
                                 const QString &password, const QStringList &answers);
    void answerFrom(const QStringList &answers, int i);

    DeviceSimProcess sim;
    std::shared_ptr<RecordingSdk> sdk;
    QList<MessageBoxSeen> seenBoxes = QList<MessageBoxSeen>(4);
};

void TestNetParamWidget::initTestCase()
{
    sim.setAdminPassword(QStringLiteral("secret"));
    QVERIFY2(sim.start(kFleet), qPrintable(sim.errorString()));
    SdkSettings settings;
    settings.searchDestinations = SdkSettings::parseDestinations(sim.searchDestination(), 34569);
    sdk = std::make_shared<RecordingSdk>(settings);
    setDeviceSdk(sdk);
    registerDevInfoMetaType();
}

void TestNetParamWidget::cleanupTestCase()
{
    QVERIFY(sim.stop());
}

DEV_INFO TestNetParamWidget::device(int index)
{
    const QByteArray address = sim.deviceAddress(index).toLatin1();
    for (const SDK_CONFIG_NET_COMMON_V2 &found : searchLan(600)) {
        if (ipv4Text(found.HostIP).toLatin1() == address)
            return DevInfoFromSearchRecord(found, 0);
    }
    qWarning("device %d not found", index);
    return DEV_INFO{};
}

QList<MessageBoxSeen> TestNetParamWidget::modify(NetParamWidget &panel, const QString &address,
                                                 const QString &password,
                                                 const QStringList &answers)
{
    findWidget<QLineEdit>(panel, "IpAddressLine")->setText(address);
    findWidget<QLineEdit>(panel, "AdminPswLine")->setText(password);
    // Boxes are answered one after the other: the next answer waits until the box before it
    // has been seen. The records live in the test object, so a late box cannot outlive them.
    for (MessageBoxSeen &s : seenBoxes)
        s = MessageBoxSeen();
    answerFrom(answers, 0);
    // The click returns when Modify has ended: every box it showed was answered within it.
    QTest::mouseClick(findWidget<QPushButton>(panel, "ModifyINetButton"), Qt::LeftButton);
    return seenBoxes.mid(0, answers.size());
}

void TestNetParamWidget::answerFrom(const QStringList &answers, int i)
{
    if (i >= answers.size() || i >= seenBoxes.size())
        return;
    answerNextMessageBox(answers[i], &seenBoxes[i]);
    auto *wait = new QTimer(this);
    wait->setInterval(5);
    connect(wait, &QTimer::timeout, this, [this, wait, answers, i] {
        if (!seenBoxes[i].shown)
            return;
        wait->stop();
        wait->deleteLater();
        QTimer::singleShot(50, this, [this, answers, i] { answerFrom(answers, i + 1); });
    });
    wait->start();
}

void TestNetParamWidget::showingADeviceFillsTheForm()
{
    NetParamWidget panel;
    QVERIFY(!findWidget<QPushButton>(panel, "ModifyINetButton")->isEnabled());
    QVERIFY(!findWidget<QPushButton>(panel, "AdvanceButton")->isEnabled());
    QCOMPARE(panel.width(), 300);

    DEV_INFO info{};
    info.nPort = 34567;
    copyField(info.szCloudID, "7b6ecbf6732ba646");
    copyField(info.NetCommon.Mac, "00:12:34:56:00:0a");
    const uint8_t host[4] = {192, 168, 1, 10}, mask[4] = {255, 255, 255, 0}, gw[4] = {192, 168, 1, 1};
    memcpy(info.NetCommon.HostIP, host, 4);
    memcpy(info.NetCommon.Submask, mask, 4);
    memcpy(info.NetCommon.Gateway, gw, 4);
    info.NetCommon.HttpPort = 80;
    info.NetCommon.TCPPort = 34567;
    copyField(info.DeviceInfo.SoftwareVersion, "V4.02.R11.Build");
    const int32_t built[8] = {2023, 7, 4, 0, 10, 0, 0, 0};
    memcpy(info.DeviceInfo.BuildTime, built, sizeof built);

    panel.RecvDevInfoSlots(info);
    const QStringList expected = {"192.168.1.10", "255.255.255.0", "192.168.1.1", "80", "34567",
                                  "00:12:34:56:00:0a", "7b6ecbf6732ba646", "V4.02.R11.Build",
                                  "2023-07-04"};
    const char *names[] = {"IpAddressLine", "SubMaskLine", "GatewayLine", "HttpPortLine",
                           "TcpPortLine", "MacAddressLine", "CloudIDLine", "softVersionLine",
                           "dateLine"};
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(findWidget<QLineEdit>(panel, names[i])->text(), expected[i]);
    for (const char *readOnly : {"MacAddressLine", "CloudIDLine", "softVersionLine", "dateLine"})
        QVERIFY(findWidget<QLineEdit>(panel, readOnly)->isReadOnly());
    QVERIFY(findWidget<QPushButton>(panel, "ModifyINetButton")->isEnabled());
    QVERIFY(findWidget<QPushButton>(panel, "AdvanceButton")->isEnabled());
    QCOMPARE(findWidget<QLineEdit>(panel, "AdminPswLine")->echoMode(), QLineEdit::Password);

    // A version longer than its field shows from its start (the cursor, and so the view, at 0),
    // whole in the tooltip.
    const char longVersion[] = "V4.02.R11.34500140.10010.131800.00000";
    copyField(info.DeviceInfo.SoftwareVersion, longVersion);
    panel.show();
    panel.RecvDevInfoSlots(info);
    QLineEdit *version = findWidget<QLineEdit>(panel, "softVersionLine");
    QVERIFY(version->fontMetrics().horizontalAdvance(longVersion) > version->width());
    QCOMPARE(version->cursorPosition(), 0);
    QCOMPARE(version->toolTip(), QString(longVersion));

    // No version: version and date stay empty even with a build date in the record.
    info.DeviceInfo.SoftwareVersion[0] = 0;
    panel.RecvLoginInfo(info);
    QVERIFY(findWidget<QLineEdit>(panel, "softVersionLine")->text().isEmpty());
    QVERIFY(findWidget<QLineEdit>(panel, "dateLine")->text().isEmpty());

    // The password field is relayed as typed.
    QSignalSpy password(&panel, &NetParamWidget::sendpasswordSignal);
    QTest::keyClicks(findWidget<QLineEdit>(panel, "AdminPswLine"), "ab");
    QCOMPARE(password.size(), 2);
    QCOMPARE(password.last().first().toString(), QString("ab"));
}

void TestNetParamWidget::qrLabelIsDrawnOnlyForASelectedDevice()
{
    QTemporaryDir dir;
    NetParamWidget panel;
    DEV_INFO first{}, second{}, empty{};
    copyField(first.szCloudID, "7b6ecbf6732ba646");
    copyField(second.szCloudID, "1234567890abcdef");

    panel.RecvDevInfoSlots(first);
    const QImage shown = qrPicture(panel);
    QCOMPARE(shown.size(), QSize(kQrPanelImageSize, kQrPanelImageSize));
    const QString png = dir.filePath("label.png");
    QVERIFY(shown.save(png));
    QCOMPARE(qrtest::zbarDecode(png), QByteArray("7b6ecbf6732ba646"));

    // A log-in shows the device but leaves the picture.
    panel.RecvLoginInfo(second);
    QCOMPARE(findWidget<QLineEdit>(panel, "CloudIDLine")->text(), QString("1234567890abcdef"));
    QCOMPARE(qrPicture(panel), shown);
    // A device without a cloud ID shows no code at all (zbarimg finds none), and says why.
    panel.RecvDevInfoSlots(empty);
    auto *label = panel.findChild<QLabel *>("QR_Label");
    QVERIFY(label->pixmap().isNull());
    QCOMPARE(label->text(), QString("No cloud ID"));
    panel.resize(320, 560);
    const QString cleared = dir.filePath("cleared.png");
    QVERIFY(panel.grab().save(cleared));
    QCOMPARE(qrtest::zbarDecode(cleared), QByteArray());
    panel.RecvDevInfoSlots(second);
    QCOMPARE(qrPicture(panel), cloudIdQrImage("1234567890abcdef"));
}

void TestNetParamWidget::gatewayOutsideTheSubnetIsRefusedBeforeAnyTraffic()
{
    NetParamWidget panel;
    DEV_INFO info = device(0);
    panel.RecvDevInfoSlots(info);
    findWidget<QLineEdit>(panel, "GatewayLine")->setText("192.168.2.1");
    findWidget<QLineEdit>(panel, "SubMaskLine")->setText("255.255.255.0");
    sdk->calls.clear();
    QList<MessageBoxSeen> seen = modify(panel, "192.168.1.10", "secret", {"OK"});
    QCOMPARE(seen[0].title, QString("Prompt"));
    QCOMPARE(seen[0].text, QString("Set Gateway Failed"));
    QCOMPARE(sdk->calls, QStringList());

    // With a /16 mask the same gateway is in the subnet: the write goes out (the simulated
    // device cannot take an address off loopback, so it refuses).
    findWidget<QLineEdit>(panel, "SubMaskLine")->setText("255.255.0.0");
    seen = modify(panel, "192.168.1.10", "secret", {"OK"});
    QCOMPARE(sdk->calls, QStringList{"SdkWriteConfigWithoutLogin(20,254,400,10000)"});
    QCOMPARE(seen[0].text, QString("Set Config Fail"));
}

void TestNetParamWidget::writeFailuresShowTheirBoxes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("text");
    // A device no search found is not written at all: nothing could tell its answer from
    // another host's.
    QTest::newRow("silent device") << 4 << "secret"
                                   << "Set Config Fail";
    QTest::newRow("wrong password") << 0 << "wrong"
                                    << "Set Config Fail";
}

void TestNetParamWidget::writeFailuresShowTheirBoxes()
{
    QFETCH(int, index);
    QFETCH(QString, password);
    QFETCH(QString, text);
    NetParamWidget panel;
    DEV_INFO info = device(0);
    if (index == 4)   // silent to search too: the record names it by its MAC
        copyField(info.NetCommon.Mac, "00:12:34:56:99:04");
    panel.RecvDevInfoSlots(info);
    UpdateRecorder updated(&panel);
    const QList<MessageBoxSeen> seen = modify(panel, sim.deviceAddress(index), password, {"OK"});
    QCOMPARE(seen[0].title, QString("Prompt"));
    QCOMPARE(seen[0].text, text);
    QCOMPARE(updated.size(), 0);
}

void TestNetParamWidget::passwordFillsTheWholeField_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sent");
    QTest::newRow("32 bytes: the device's own password") << QString(kFullFieldPassword) << "Save Success" << true;
    QTest::newRow("33 bytes: refused, nothing sent")
        << QString(kFullFieldPassword) + "w"
        << "The password is longer than 32 bytes, more than a device takes. Nothing was written." << false;
}

void TestNetParamWidget::passwordFillsTheWholeField()
{
    QFETCH(QString, password);
    QFETCH(QString, text);
    QFETCH(bool, sent);
    NetParamWidget panel;
    DEV_INFO info = device(5);
    panel.RecvDevInfoSlots(info);
    UpdateRecorder updated(&panel);
    sdk->calls.clear();
    sdk->lastWritten.clear();
    // The device stays where it is: only its HTTP port changes.
    findWidget<QLineEdit>(panel, "HttpPortLine")->setText("8085");
    const QList<MessageBoxSeen> seen = modify(panel, sim.deviceAddress(5), password, {"OK"});
    QCOMPARE(seen[0].title, QString("Prompt"));
    QCOMPARE(seen[0].text, text);
    QCOMPARE(updated.size(), sent ? 1 : 0);
    QCOMPARE(sdk->callNames().count("SdkWriteConfigWithoutLogin"), sent ? 1 : 0);
    if (sent) {
        NET_COMMON_CONFIG written{};
        QCOMPARE(sdk->lastWritten.size(), int(sizeof written));
        memcpy(&written, sdk->lastWritten.constData(), sizeof written);
        QCOMPARE(fieldText(written.Password), password.toLatin1());
    }
}

void TestNetParamWidget::restartNeeded_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("applied");
    const QString question = "Save successful, and will work after restart?";
    QTest::newRow("No: nothing more") << 1 << false << QStringList{"No"} << QStringList{question}
                                      << QStringList{"SdkWriteConfigWithoutLogin"} << false;
    QTest::newRow("Yes, not logged in: log in and restart")
        << 1 << false << QStringList{"Yes"} << QStringList{question}
        << QStringList{"SdkWriteConfigWithoutLogin", "SdkLogin", "SdkReboot", "SdkLogout"} << true;
    QTest::newRow("Yes, logged in: restart")
        << 2 << true << QStringList{"Yes"} << QStringList{question}
        << QStringList{"SdkWriteConfigWithoutLogin", "SdkReboot", "SdkLogout"} << true;
    QTest::newRow("Yes, log-in refused")
        << 3 << false << QStringList{"Yes", "OK"} << QStringList{question, "System is busying"}
        << QStringList{"SdkWriteConfigWithoutLogin", "SdkLogin"} << false;
}

void TestNetParamWidget::restartNeeded()
{
    QFETCH(int, index);
    QFETCH(bool, loggedIn);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, calls);
    QFETCH(bool, applied);

    NetParamWidget panel;
    DEV_INFO info = device(index);
    if (loggedIn) {
        int error = 0;
        info.lLoginID = sdk->SdkLogin(info.szIP, uint16_t(info.nPort), "admin", "secret",
                                      &info.DeviceInfo, 1, &error);
        QVERIFY(info.lLoginID > 0);
    }
    panel.RecvLoginInfo(info);
    UpdateRecorder updated(&panel);
    const QString newAddress = sim.rangePrefix() + QStringLiteral(".1.%1").arg(60 + index);
    sdk->calls.clear();
    const QList<MessageBoxSeen> seen = modify(panel, newAddress, "secret", answers);
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(seen[i].title, QString("Prompt"));
        QCOMPARE(seen[i].text, texts[i]);
    }
    QCOMPARE(sdk->callNames(), calls);
    QCOMPARE(updated.size(), applied ? 1 : 0);
    if (applied) {
        // The log-in went to where the device is until it restarts; it comes back at the
        // new address, and the record handed back says so, without a handle.
        QCOMPARE(sdk->calls[1].startsWith("SdkLogin(" + sim.deviceAddress(index) + ","), !loggedIn);
        const DEV_INFO back = updated.records.first();
        QCOMPARE(back.lLoginID, 0);
        QCOMPARE(QString(back.szIP), newAddress);
        QVERIFY(sim.waitForLog("up at " + newAddress + ":"));
    } else {
        QVERIFY(!sim.log().contains("up at " + newAddress));
    }
}

void TestNetParamWidget::saveSuccessUpdatesTheTableThroughTheMainWindow()
{
    Tolvane window;
    auto *left = qobject_cast<LeftWidget *>(window.leftPanel());
    auto *panel = qobject_cast<NetParamWidget *>(window.netParamPanel());
    QVERIFY(left && panel);
    left->searchThread()->nSearchTime = 800;
    left->on_SearchButton_clicked();
    const QString oldAddress = sim.deviceAddress(0);
    int row = -1;
    QTRY_VERIFY_WITH_TIMEOUT(
        (row = left->model()->match(left->model()->index(0, 1), Qt::DisplayRole, oldAddress).value(0).row(), row >= 0),
        10000);

    // Selecting the row shows the device; the password typed is relayed to the table.
    left->on_tableView_clicked(left->model()->index(row, 1));
    QCOMPARE(findWidget<QLineEdit>(*panel, "IpAddressLine")->text(), oldAddress);
    QTest::keyClicks(findWidget<QLineEdit>(*panel, "AdminPswLine"), "secret");
    QCOMPARE(left->adminPassword(), QString("secret"));

    const QString newAddress = sim.rangePrefix() + ".1.40";
    findWidget<QLineEdit>(*panel, "TcpPortLine")->setText("34600");
    UpdateRecorder updated(panel);
    sdk->calls.clear();
    const QList<MessageBoxSeen> seen = modify(*panel, newAddress, "secret", {"OK"});
    QCOMPARE(seen[0].text, QString("Save Success"));
    QCOMPARE(updated.size(), 1);
    const DEV_INFO back = updated.records.first();
    QCOMPARE(back.lLoginID, 0);
    QCOMPARE(QString(back.szIP), newAddress);
    QCOMPARE(back.nPort, 34600);
    QCOMPARE(left->model()->index(row, 1).data().toString(), newAddress);
    QCOMPARE(left->model()->index(row, 2).data().toString(), QString("34600"));
    QVERIFY(sim.waitForLog("to " + newAddress + ":34600"));

    // What went out: the credentials, the write flag and the PC's interface.
    NET_COMMON_CONFIG written{};
    QCOMPARE(sdk->lastWritten.size(), int(sizeof written));
    memcpy(&written, sdk->lastWritten.constData(), sizeof written);
    QCOMPARE(QByteArray(written.UserName), QByteArray("admin"));
    QCOMPARE(QByteArray(written.Password), QByteArray("secret"));
    QCOMPARE(written.WriteFlag, 1);
    const std::optional<PcInterface> pc = pcInterface();
    QCOMPARE(QByteArray(written.ClientMac), pc ? pc->hardwareAddress.toLatin1() : QByteArray());
}

QTEST_MAIN(TestNetParamWidget)
#include "tst_netparamwidget.moc"
