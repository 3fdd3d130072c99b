// The device panel against a running simulated fleet on loopback: search, the table's cells,
// double-click log-in, Add device, reboot, factory reset, the Web button and quitting.
#include "devices/DeviceRowCells.h"
#include "devices/DeviceSortFilter.h"
#include "devices/sdk/DeviceSdk.h"
#include "devices/sdk/KnownDevices.h"
#include "devices/search/CSearchDeviceThread.h"
#include "support/DeviceSimProcess.h"
#include "support/PeerProcess.h"
#include "support/ScopedEnvironment.h"
#include "support/gui/MessageBoxAnswer.h"
#include "support/gui/PanelDriver.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QTemporaryDir>
#include <QLabel>
#include <QScopeGuard>
#include <QSet>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

const char ADMIN_PASSWORD[] = "Adm1n";
const int SEARCH_WAIT_MS = 600;

// Opens URLs for the Web button instead of a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QStringList urls;
public slots:
    void openUrl(const QUrl &url) { urls << url.toString(); }
};

// A panel searching the given fleet, with a short search wait.
std::unique_ptr<LeftWidget> panelFor(const DeviceSimProcess &sim)
{
    qputenv("QUILLMARK_SEARCHDESTINATIONS", sim.searchDestination().toLatin1());
    auto panel = std::make_unique<LeftWidget>();
    panel->searchThread()->nSearchTime = SEARCH_WAIT_MS;
    return panel;
}

bool search(LeftWidget &panel, int expectedRows)
{
    auto *button = panel.findChild<QPushButton *>(QStringLiteral("SearchButton"));
    QTest::mouseClick(button, Qt::LeftButton);
    if (!panel.isSearching() || !button->text().startsWith(QLatin1String("Stop (")))
        return false;   // a search in progress turns the button into its Stop button
    return QTest::qWaitFor([&] { return panel.model()->rowCount() == expectedRows
                                     && !panel.isSearching(); }, 15000)
        && panel.cursor().shape() == Qt::ArrowCursor && button->text() == QLatin1String("Search");
}

void loginByDoubleClick(LeftWidget &panel, int row, const QString &user, const QString &password)
{
    whenLoginDialogOpens([=](LoginDlg *dialog) {
        fillLoginDialog(dialog, QString(), QString(), user, password);
        pressDialogButton(dialog, "okButton");
    });
    auto *view = panel.findChild<QTableView *>(QStringLiteral("tableView"));
    emit view->doubleClicked(panel.model()->index(row, 1));
}

void press(LeftWidget &panel, const char *button)
{
    QTest::mouseClick(panel.findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
}

int loginIdOf(const LeftWidget &panel, int row)
{
    DEV_INFO record{};
    return panel.copyRowRecord(row, &record) ? record.lLoginID : -999;
}

// One simulated device with a known-devices file of its own, started again with a new key by
// start(arguments) again; the fixture's pins come back at the end.
struct RekeyableDevice {
    explicit RekeyableDevice(const QString &mac)
        : arguments{"--count", "1", "--set", "0:{\"mac\":\"" + mac + "\"}"}
    {
        sim.setKnownDevicesFile(dir.filePath("known-devices"));
        sim.setAdminPassword(ADMIN_PASSWORD);
    }
    ~RekeyableDevice() { qputenv("QUILLMARK_KNOWNDEVICESFILE", fixturePins); }

    const QByteArray fixturePins = qgetenv("QUILLMARK_KNOWNDEVICESFILE");
    QTemporaryDir dir;
    DeviceSimProcess sim;
    const QStringList arguments;
};

// How questions and summaries name a row's device: its address and MAC as the table shows them.
QString deviceName(const LeftWidget &panel, int row)
{
    return cell(panel, row, COL_IP) + " (" + cell(panel, row, COL_MAC) + ")";
}

// Answers every search at once with `devices` devices and the given result.
class ScriptedFleet : public DeviceSdk {
public:
    int devices = 0;
    uint8_t result = SDK_SCAN_DONE;

    void SdkStartup(int, int) override {}
    void SdkSetConnectPolicy(int, int) override {}
    void SdkShutdown() override {}
    int SdkLogin(const char *, uint16_t, const char *, const char *, DEVICE_INFO_BLOCK *, int,
                 int *error) override
    {
        *error = SDK_LOGIN_NO_DEVICE;
        return 0;
    }
    void SdkLogout(int) override {}
    int SdkLastError() override { return 0; }
    int SdkReadConfig(int, int, int, void *, int, int *, int) override { return -2; }
    int SdkWriteConfig(int, int, int, const void *, int, int) override { return -2; }
    int SdkWriteConfigWithoutLogin(int, int, const void *, int, int) override { return -2; }
    uint8_t SdkReboot(int, int, int) override { return 0; }
    uint8_t SdkScanLan(void *buffer, int size, int *bytesWritten, int) override
    {
        const int count = std::min(devices, size / int(sizeof(SDK_CONFIG_NET_COMMON_V2)));
        auto *records = static_cast<SDK_CONFIG_NET_COMMON_V2 *>(buffer);
        for (int i = 0; i < count; ++i) {
            SDK_CONFIG_NET_COMMON_V2 r{};
            std::snprintf(r.Mac, sizeof r.Mac, "02:00:00:%02x:%02x:%02x", i >> 16 & 0xFF,
                          i >> 8 & 0xFF, i & 0xFF);
            const uint8_t ip[4] = {10, uint8_t(i >> 16), uint8_t(i >> 8), uint8_t(i)};
            std::memcpy(r.HostIP, ip, 4);
            records[i] = r;
        }
        *bytesWritten = count * int(sizeof(SDK_CONFIG_NET_COMMON_V2));
        return result;
    }
    int SdkBeginUpgrade(int, const char *, int, SdkUpgradeProgress, void *) override { return 0; }
    void SdkEndUpgrade(int) override {}
};

}   // namespace

class TestLeftWidget : public QObject {
    Q_OBJECT
    DeviceSimProcess sim;   // index 2: no serial number; index 4: no version; 5: busy

private slots:
    void initTestCase()
    {
        sim.setAdminPassword(ADMIN_PASSWORD);
        QVERIFY2(sim.start({"--count", "6", "--search-spread-ms", "0",
                            "--reboot-ms", "300", "--set", "5:{\"faults\":{\"busy\":true}}"}),
                 qPrintable(sim.errorString()));
    }

    void searchListsTheFleetInAddressOrder()
    {
        auto panel = panelFor(sim);
        // The search's count is a debug line, off unless asked for: nothing of it reaches
        // standard error in normal use.
        static std::mutex printedLock;
        static QStringList printed;   // from any thread
        const QtMessageHandler before = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &,
                                                                  const QString &text) {
            const std::lock_guard<std::mutex> lock(printedLock);
            printed << text;
        });
        const bool found = search(*panel, 6);
        qInstallMessageHandler(before);
        QVERIFY(found);
        const std::lock_guard<std::mutex> lock(printedLock);
        QVERIFY2(printed.filter("search device").isEmpty(), qPrintable(printed.join('\n')));
        QStringList addresses;
        for (int i = 0; i < 6; ++i)
            addresses << sim.deviceAddress(i);
        QCOMPARE(columnTexts(*panel, 1), addresses);
        QCOMPARE(columnTexts(*panel, 0), (QStringList{"1", "2", "3", "4", "5", "6"}));
        QCOMPARE(columnTexts(*panel, 2), QStringList(6, "34567"));
        QCOMPARE(columnTexts(*panel, 3), QStringList(6, QString()));
        QCOMPARE(cell(*panel, 2, 4), QStringLiteral("00:12:34:56:00:02"));
        // MD5 computed outside the program: 00:12:34:56:00:02 + 5 -> "001234560007".
        QCOMPARE(cell(*panel, 2, 5), QStringLiteral("0b6c700234ec67ee"));
        QCOMPARE(cell(*panel, 4, 6), QString());
        QCOMPARE(cell(*panel, 4, 7), QString());
        QCOMPARE(cell(*panel, 0, 6), QStringLiteral("V4.02.R11.34500140.10010.131800"));
        QCOMPARE(cell(*panel, 0, 7), QStringLiteral("2012-06-21"));
        QCOMPARE(cell(*panel, 3, 7), QStringLiteral("2018-11-30"));
        for (int row = 0; row < 6; ++row) {
            const QStandardItem *first = panel->model()->item(row, 0);
            QVERIFY(first->isCheckable());
            QCOMPARE(first->checkState(), Qt::Unchecked);
            // The skin's table colours: background, then alternate-background-color.
            const QColor expected = row % 2 ? QColor("#eef3f8") : QColor("#ffffff");
            QCOMPARE(panel->sortFilter()->index(row, 6).data(Qt::BackgroundRole).value<QColor>(), expected);
            QCOMPARE(panel->rowRecord(row)->nIndex, row);
        }
        // A click on any cell of a row sends that row's record.
        QSignalSpy sent(panel.get(), &LeftWidget::sendDevInfoSignal);
        auto *view = panel->findChild<QTableView *>(QStringLiteral("tableView"));
        emit view->clicked(panel->model()->index(3, 5));
        QCOMPARE(sent.count(), 1);
        emit view->clicked(QModelIndex());
        QCOMPARE(sent.count(), 1);
    }

    void newSearchLogsOutEveryDeviceAndUnticksAll()
    {
        auto panel = panelFor(sim);
        QVERIFY(search(*panel, 6));
        loginByDoubleClick(*panel, 0, "admin", ADMIN_PASSWORD);
        loginByDoubleClick(*panel, 3, "guest", "guest");
        QVERIFY(loginIdOf(*panel, 0) > 0 && loginIdOf(*panel, 3) > 0);
        press(*panel, "selectAllButton");
        QVERIFY(search(*panel, 6));
        QVERIFY(sim.waitForLog(sim.deviceAddress(0) + " user admin logged out"));
        QVERIFY(sim.waitForLog(sim.deviceAddress(3) + " user guest logged out"));
        for (int row = 0; row < 6; ++row) {
            QCOMPARE(panel->model()->item(row, 0)->checkState(), Qt::Unchecked);
            QCOMPARE(loginIdOf(*panel, row), 0);
        }
    }

    void doubleClickLogin_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("status");
        QTest::newRow("success") << 1 << "admin" << ADMIN_PASSWORD << "Login Success";
        QTest::newRow("wrong password") << 1 << "admin"
                                        << "nope"
                                        << "Password is error";
        QTest::newRow("unknown user") << 1 << "nobody"
                                      << "x"
                                      << "The user is not existed";
        QTest::newRow("blacklisted") << 1 << "default"
                                     << "tluafed"
                                     << "The user is in blacklist";
        QTest::newRow("busy device") << 5 << "admin" << ADMIN_PASSWORD << "System is busying";
    }
    void doubleClickLogin()
    {
        QFETCH(int, row);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, status);
        auto panel = panelFor(sim);
        QVERIFY(search(*panel, 6));
        QSignalSpy loggedIn(panel.get(), &LeftWidget::sendloginSignal);
        const QString searchedVersion = cell(*panel, row, 6);
        loginByDoubleClick(*panel, row, user, password);
        QCOMPARE(cell(*panel, row, 3), status);
        const bool success = status == QLatin1String("Login Success");
        QCOMPARE(loggedIn.count(), success ? 1 : 0);
        QCOMPARE(loginIdOf(*panel, row) > 0, success);
        DEV_INFO record{};
        QVERIFY(panel->copyRowRecord(row, &record));
        QCOMPARE(QString::fromLatin1(record.szUserName), user);   // kept even on failure
        // The version the log-in read replaces the searched one; a failed log-in leaves it.
        QCOMPARE(cell(*panel, row, 6),
                 success ? QStringLiteral("V2.20.R06.00000000.10000.000000") : searchedVersion);
    }

    void doubleClickOnALoggedInDeviceLogsOutFirst()
    {
        auto panel = panelFor(sim);
        QVERIFY(search(*panel, 6));
        loginByDoubleClick(*panel, 2, "admin", ADMIN_PASSWORD);
        const int first = loginIdOf(*panel, 2);
        QVERIFY(first > 0);
        // The device allows one session per user: this works only if the first was ended.
        loginByDoubleClick(*panel, 2, "admin", ADMIN_PASSWORD);
        QCOMPARE(cell(*panel, 2, 3), QStringLiteral("Login Success"));
        QVERIFY(loginIdOf(*panel, 2) > 0);
        const QString log = sim.log();
        const int logout = log.indexOf(sim.deviceAddress(2) + " user admin logged out");
        QVERIFY(logout > 0);
        QVERIFY(log.indexOf("LOGIN user=admin", logout) > logout);
        // A session held elsewhere makes the device refuse a second one.
        int error = 0;
        DEVICE_INFO_BLOCK info{};
        const int other = deviceSdk().SdkLogin(qPrintable(sim.deviceAddress(0)), 34567, "guest",
                                               "guest", &info, 1, &error);
        QVERIFY(other > 0);
        loginByDoubleClick(*panel, 0, "guest", "guest");
        QCOMPARE(cell(*panel, 0, 3), QStringLiteral("The user has logined"));
        deviceSdk().SdkLogout(other);
    }

    // Adding a device the list already shows selects its row, logged in, instead of a second row.
    void addingAListedDeviceSelectsItsRow()
    {
        auto panel = panelFor(sim);
        QVERIFY(search(*panel, 6));
        QCOMPARE(loginIdOf(*panel, 2), 0);
        QSignalSpy loggedIn(panel.get(), &LeftWidget::sendloginSignal);
        whenLoginDialogOpens([&](LoginDlg *dialog) {
            fillLoginDialog(dialog, sim.deviceAddress(2), "34567", "admin", ADMIN_PASSWORD);
            pressDialogButton(dialog, "okButton");
        });
        press(*panel, "AddButton");
        QCOMPARE(panel->model()->rowCount(), 6);
        QCOMPARE(columnTexts(*panel, COL_MAC).filter(cell(*panel, 2, COL_MAC)).size(), 1);
        QVERIFY(loginIdOf(*panel, 2) > 0);
        auto *view = panel->findChild<QTableView *>(QStringLiteral("tableView"));
        QCOMPARE(view->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(panel->sortFilter()->mapToSource(view->selectionModel()->selectedRows().first()).row(), 2);
        QCOMPARE(loggedIn.size(), 1);
        QCOMPARE(cell(*panel, 2, COL_STATUS), QStringLiteral("Login Success"));
    }

    void addDevice()
    {
        auto panel = panelFor(sim);
        QSignalSpy loggedIn(panel.get(), &LeftWidget::sendloginSignal);
        MessageBoxCollector boxes;
        bool stayedOpen = false;
        whenLoginDialogOpens([&](LoginDlg *dialog) {
            // Too long a user name is refused with a message, not cut.
            fillLoginDialog(dialog, sim.deviceAddress(4), "34567", "a-very-long-user", "x");
            pressDialogButton(dialog, "okButton");
            // A wrong password keeps the dialog open for another try.
            fillLoginDialog(dialog, sim.deviceAddress(4), "34567", "admin", "wrong");
            pressDialogButton(dialog, "okButton");
            stayedOpen = dialog->isVisible();
            fillLoginDialog(dialog, sim.deviceAddress(4), "34567", "admin", ADMIN_PASSWORD);
            pressDialogButton(dialog, "okButton");
        });
        press(*panel, "AddButton");
        QVERIFY(stayedOpen);
        QCOMPARE(boxes.seen, (QStringList{
                                 "Prompt|The user name may have at most 11 characters.",
                                 "Error|Password is error"}));
        QCOMPARE(panel->model()->rowCount(), 1);
        QCOMPARE(cell(*panel, 0, 0), QStringLiteral("1"));
        QCOMPARE(cell(*panel, 0, 1), sim.deviceAddress(4));
        QCOMPARE(cell(*panel, 0, 2), QStringLiteral("34567"));
        QCOMPARE(cell(*panel, 0, 3), QString());
        QCOMPARE(cell(*panel, 0, 4), QStringLiteral("00:12:34:56:00:04"));   // read after log-in
        QVERIFY(!cell(*panel, 0, 5).isEmpty());
        QCOMPARE(cell(*panel, 0, 6), QString());   // this device reports no version
        QCOMPARE(cell(*panel, 0, 7), QString());
        QCOMPARE(loggedIn.count(), 1);
        QVERIFY(loginIdOf(*panel, 0) > 0);
        QCOMPARE(panel->model()->item(0, 0)->checkState(), Qt::Unchecked);
    }

    // A second fleet announcing device 1's MAC from its own address: both rows stay, each marked
    // as a conflict (the earlier row too, when the later one arrives); device 1 being pinned by
    // a log-in, the other is also flagged as not where it was pinned. Marked rows tick like any.
    void searchMarksShowInTheTable()
    {
        DeviceSimProcess rogue;
        rogue.setKnownDevicesFile(sim.knownDevicesFile());
        QVERIFY2(rogue.start({"--count", "1", "--search-spread-ms", "0", "--set",
                              "0:{\"mac\":\"00:12:34:56:00:01\"}"}),
                 qPrintable(rogue.errorString()));
        DEVICE_INFO_BLOCK info{};
        int error = 0;
        const int handle = deviceSdk().SdkLogin(qPrintable(sim.deviceAddress(1)), 34567, "admin",
                                                ADMIN_PASSWORD, &info, 1, &error);
        QVERIFY2(handle > 0, qPrintable(QString::number(error)));
        deviceSdk().SdkLogout(handle);

        auto panel = panelFor(sim);
        qputenv("QUILLMARK_SEARCHDESTINATIONS",
                (sim.searchDestination() + "," + rogue.searchDestination()).toLatin1());
        deviceSdk().SdkStartup(0, 0);   // reads the destinations anew
        QVERIFY2(search(*panel, 7), qPrintable(columnTexts(*panel, COL_IP).join(' ')));
        QStringList marked, plain;
        for (int row = 0; row < 7; ++row) {
            const QStandardItem *type = panel->model()->item(row, COL_TYPE);
            if (cell(*panel, row, COL_MAC) == QLatin1String("00:12:34:56:00:01")) {
                marked << cell(*panel, row, COL_IP) + " " + type->text();
                for (int column : {int(COL_IP), int(COL_MAC), int(COL_TYPE)})
                    QVERIFY(panel->model()->item(row, column)->toolTip().contains("00:12:34:56:00:01"));
                QVERIFY(!type->icon().isNull());
            } else {
                plain << type->text() + type->toolTip();
            }
        }
        marked.sort();
        const QString rogueRow = rogue.deviceAddress(0) + " Native; MAC conflict, Not where pinned";
        const QString realRow = sim.deviceAddress(1) + " Native; MAC conflict";
        QStringList expected{rogueRow, realRow};
        expected.sort();
        QCOMPARE(marked, expected);
        QCOMPARE(plain, QStringList(5, QStringLiteral("Native")));
        for (int row = 0; row < 7; ++row) {
            if (cell(*panel, row, COL_IP) == rogue.deviceAddress(0)) {
                const QString tip = panel->model()->item(row, COL_TYPE)->toolTip();
                QVERIFY2(tip.contains("last logged in to at " + sim.deviceAddress(1) + "; this answer came from "
                                      + rogue.deviceAddress(0)),
                         qPrintable(tip));
            }
        }
        press(*panel, "selectAllButton");
        QCOMPARE(panel->checkedRows(), (QList<int>{0, 1, 2, 3, 4, 5, 6}));
        QVERIFY(rogue.stop());
    }

    // The log-in error box of a device whose key changed offers "Accept the new key": "OK"
    // leaves the log-in refused, the button pins the new key and lets the log-in through.
    void changedKeyIsAcceptedWithTheButton()
    {
        const QString mac = QStringLiteral("02:00:00:00:00:42");
        RekeyableDevice rekeyable(mac);
        DeviceSimProcess &device = rekeyable.sim;
        const QStringList &arguments = rekeyable.arguments;
        QVERIFY2(device.start(arguments), qPrintable(device.errorString()));
        auto panel = panelFor(device);
        whenLoginDialogOpens([&](LoginDlg *dialog) {
            fillLoginDialog(dialog, device.deviceAddress(0), "34567", "admin", ADMIN_PASSWORD);
            pressDialogButton(dialog, "okButton");
        });
        press(*panel, "AddButton");
        QCOMPARE(panel->model()->rowCount(), 1);   // first contact: pinned
        const QString firstKey = KnownDevices::pinnedFingerprint(mac);
        QVERIFY(firstKey.startsWith("SHA256:"));

        QVERIFY2(device.start(arguments), qPrintable(device.errorString()));   // a new key
        const QString address = device.deviceAddress(0) + ":34567";
        MessageBoxSeen refused, accepting;
        bool stayedOpen = false;
        whenLoginDialogOpens([&](LoginDlg *dialog) {
            fillLoginDialog(dialog, device.deviceAddress(0), "34567", "admin", ADMIN_PASSWORD);
            answerNextMessageBox(QStringLiteral("OK"), &refused);
            pressDialogButton(dialog, "okButton");
            stayedOpen = dialog->isVisible();
            QCOMPARE(KnownDevices::pinnedFingerprint(mac), firstKey);
            answerNextMessageBox(QStringLiteral("Accept the new key"), &accepting);
            pressDialogButton(dialog, "okButton");
        });
        press(*panel, "AddButton");
        QVERIFY(stayedOpen);
        QCOMPARE(refused.buttons, (QStringList{"OK", "Accept the new key"}));
        for (const QString &part : {mac, address, firstKey, QString("quillmark-cli trust " + address)})
            QVERIFY2(refused.text.contains(part), qPrintable(refused.text));
        QVERIFY(accepting.buttonFound);
        QCOMPARE(panel->model()->rowCount(), 1);   // the listed device's row, not a second one
        QVERIFY(loginIdOf(*panel, 0) > 0);
        const QString newKey = KnownDevices::pinnedFingerprint(mac);
        QVERIFY(newKey.startsWith("SHA256:") && newKey != firstKey);
        QCOMPARE(KnownDevices::pinnedAddress(mac), device.deviceAddress(0));
        // Only the accepted log-in reached the device with a proof.
        QCOMPARE(device.log().count("LOGIN user=admin"), 1);
        QVERIFY(device.stop());
    }

    // A double-click log-in that meets a changed key shows the same warning with both keys and
    // "Accept the new key" as the log-in dialog; accepting pins the new key and logs the row in.
    void changedKeyOnDoubleClickOffersTheButton()
    {
        const QString mac = QStringLiteral("02:00:00:00:00:43");
        RekeyableDevice rekeyable(mac);
        DeviceSimProcess &device = rekeyable.sim;
        const QStringList &arguments = rekeyable.arguments;
        QVERIFY2(device.start(arguments), qPrintable(device.errorString()));
        auto panel = panelFor(device);
        deviceSdk().SdkStartup(0, 0);   // reads the destinations anew
        const auto backToTheFleet = qScopeGuard([this] {
            qputenv("QUILLMARK_SEARCHDESTINATIONS", sim.searchDestination().toLatin1());
            deviceSdk().SdkStartup(0, 0);
        });
        QVERIFY(search(*panel, 1));
        loginByDoubleClick(*panel, 0, "admin", ADMIN_PASSWORD);   // first contact: pinned
        QVERIFY(loginIdOf(*panel, 0) > 0);
        const QString firstKey = KnownDevices::pinnedFingerprint(mac);
        QVERIFY(firstKey.startsWith("SHA256:"));

        QVERIFY2(device.start(arguments), qPrintable(device.errorString()));   // a new key
        qputenv("QUILLMARK_SEARCHDESTINATIONS", device.searchDestination().toLatin1());
        deviceSdk().SdkStartup(0, 0);
        QVERIFY(search(*panel, 1));
        MessageBoxSeen warned;
        answerNextMessageBox(QStringLiteral("Accept the new key"), &warned);
        loginByDoubleClick(*panel, 0, "admin", ADMIN_PASSWORD);
        QVERIFY(warned.buttonFound);
        QCOMPARE(warned.buttons, (QStringList{"OK", "Accept the new key"}));
        QVERIFY(warned.wordWrap);
        for (const QString &part : {mac, firstKey, device.deviceAddress(0) + ":34567"})
            QVERIFY2(warned.text.contains(part), qPrintable(warned.text));
        QVERIFY(loginIdOf(*panel, 0) > 0);
        QCOMPARE(cell(*panel, 0, COL_STATUS), QStringLiteral("Login Success"));
        const QString newKey = KnownDevices::pinnedFingerprint(mac);
        QVERIFY(newKey.startsWith("SHA256:") && newKey != firstKey);
        QVERIFY(warned.text.contains(newKey));
        QVERIFY(device.stop());
    }

    // Only names the hosts file answers: anything else would ask a name server off this machine.
    void addDeviceResolvesHostNames()
    {
        auto panel = panelFor(sim);
        MessageBoxCollector boxes;
        QString resolved;
        whenLoginDialogOpens([&](LoginDlg *dialog) {
            // "localhost" resolves to 127.0.0.1, where no device listens.
            fillLoginDialog(dialog, "localhost", "34567", "admin", ADMIN_PASSWORD);
            pressDialogButton(dialog, "okButton");
            resolved = QString::fromLatin1(dialog->devInfo().szIP);
            pressDialogButton(dialog, "cancelButton");
        });
        press(*panel, "AddButton");
        QCOMPARE(resolved, QStringLiteral("127.0.0.1"));
        QCOMPARE(boxes.seen, QStringList{"Error|Cann't find the device."});
        QCOMPARE(panel->model()->rowCount(), 0);   // cancel adds nothing
    }

    void rebootReportsEveryDeviceInOneBox()
    {
        const qsizetype mark = sim.log().size();
        auto panel = panelFor(sim);
        QVERIFY(search(*panel, 6));
        loginByDoubleClick(*panel, 1, "admin", ADMIN_PASSWORD);
        loginByDoubleClick(*panel, 2, "admin", ADMIN_PASSWORD);
        // Row 2's session dies under it: the device restarts behind the table's back.
        DEV_INFO record{};
        QVERIFY(panel->copyRowRecord(2, &record));
        QVERIFY(deviceSdk().SdkReboot(record.lLoginID, 0, 4000));
        QVERIFY(sim.waitForLog(sim.deviceAddress(2) + " REBOOT"));
        tickRows(*panel, {0, 1, 2});
        {
            MessageBoxCollector boxes;
            press(*panel, "RebootButton");
            // One question naming the devices, then one box with every outcome.
            QCOMPARE(boxes.seen, (QStringList{
                                     "Prompt|Reboot 3 devices?\n\n" + deviceName(*panel, 0) + "\n" + deviceName(*panel, 1) + "\n"
                                         + deviceName(*panel, 2),
                                     "Prompt|" + deviceName(*panel, 0) + ": No Login\n" + deviceName(*panel, 1) + ": Reboot Success\n"
                                         + deviceName(*panel, 2) + ": Reboot Failed"}));
        }
        QCOMPARE(columnTexts(*panel, 3).mid(0, 3), (QStringList{"No Login", "Reboot Success", "Reboot Failed"}));
        QCOMPARE(loginIdOf(*panel, 0), 0);   // no log-in was tried
        QCOMPARE(loginIdOf(*panel, 1), 0);   // rebooted and logged out
        QVERIFY(loginIdOf(*panel, 2) > 0);   // failed: stays as it was
        tickRows(*panel, {});
        MessageBoxCollector none;
        press(*panel, "RebootButton");
        QCOMPARE(none.seen, QStringList());
        // The rebooted devices are back for the next test.
        QVERIFY(sim.waitForRestart(1, mark));
        QVERIFY(sim.waitForRestart(2, mark));
    }

    // Reboot and factory reset ask first, naming how many devices and which; Cancel (or
    // Escape) leaves every device alone.
    void destructiveButtonsAskFirst_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("logged");
        QTest::newRow("reboot") << "RebootButton"
                                << "Reboot 2 devices?"
                                << "Reboot"
                                << " REBOOT";
        QTest::newRow("reset") << "ResetButton"
                               << "Reset 2 devices to factory settings?"
                               << "Reset"
                               << " CONFIG_SET command=33";
    }

    void destructiveButtonsAskFirst()
    {
        QFETCH(QString, button);
        QFETCH(QString, question);
        QFETCH(QString, answer);
        QFETCH(QString, logged);
        auto panel = panelFor(sim);
        QVERIFY(search(*panel, 6));
        loginByDoubleClick(*panel, 0, "admin", ADMIN_PASSWORD);
        loginByDoubleClick(*panel, 1, "admin", ADMIN_PASSWORD);
        tickRows(*panel, {0, 1});
        const qsizetype mark = sim.log().size();
        MessageBoxSeen seen;
        answerNextMessageBox("Cancel", &seen);
        press(*panel, qPrintable(button));
        QCOMPARE(seen.text, question + "\n\n" + deviceName(*panel, 0) + "\n" + deviceName(*panel, 1));
        QCOMPARE(seen.buttons, (QStringList{answer, "Cancel"}));
        QTest::qWait(300);
        QVERIFY(!sim.log().mid(mark).contains(logged));
        QVERIFY(loginIdOf(*panel, 0) > 0);
        QVERIFY(loginIdOf(*panel, 1) > 0);
    }

    void resetStopsAtTheFirstFailedLogin()
    {
        const qsizetype mark = sim.log().size();
        auto panel = panelFor(sim);
        QVERIFY(search(*panel, 6));
        loginByDoubleClick(*panel, 3, "admin", ADMIN_PASSWORD);
        // Row 1 will be logged in by the pass; row 2 has the wrong password; row 3 is past it.
        DEV_INFO record{};
        QVERIFY(panel->copyRowRecord(1, &record));
        std::strcpy(record.szPassword, ADMIN_PASSWORD);
        panel->updateNetParam(record);
        QVERIFY(panel->copyRowRecord(2, &record));
        std::strcpy(record.szPassword, "wrong");
        panel->updateNetParam(record);
        tickRows(*panel, {1, 2, 3});
        answerNextMessageBox("Reset");
        press(*panel, "ResetButton");
        QCOMPARE(cell(*panel, 2, 3), QStringLiteral("Password is error"));
        QCOMPARE(cell(*panel, 3, 3), QStringLiteral("Login Success"));   // from before: untouched
        QVERIFY(QTest::qWaitFor([&] { return cell(*panel, 1, 3) != "Login Success"; }, 10000));
        QCOMPARE(cell(*panel, 1, 3), QStringLiteral("Reset Config Success"));
        QCOMPARE(loginIdOf(*panel, 1), 0);
        QVERIFY(sim.waitForLog(sim.deviceAddress(1) + " CONFIG_SET command=33"));
        QVERIFY(!sim.log().contains(sim.deviceAddress(3) + " CONFIG_SET command=33"));
        QVERIFY(sim.waitForRestart(1, mark));   // the reset device is back for the next test
    }

    void resetRunsForEveryTickedDeviceAndSearchWaitsForThem()
    {
        const qsizetype mark = sim.log().size();
        auto panel = panelFor(sim);
        QVERIFY(search(*panel, 6));
        for (int row : {0, 1, 2, 3})
            loginByDoubleClick(*panel, row, "admin", ADMIN_PASSWORD);
        tickRows(*panel, {0, 1, 2, 3});
        answerNextMessageBox("Reset");
        panel->on_ResetButton_clicked();
        {
            // While the runs work on the listed devices a search is refused. A run ends only
            // through the event loop, so they all still run when Search follows at once.
            QVERIFY(panel->records().jobsRunning());
            MessageBoxCollector boxes;
            panel->on_SearchButton_clicked();
            QCOMPARE(boxes.seen.size(), 1);
        }
        QVERIFY(QTest::qWaitFor([&] {
            return columnTexts(*panel, 3).mid(0, 4) == QStringList(4, "Reset Config Success");
        },
                                15000));
        for (int row : {0, 1, 2, 3}) {
            QCOMPARE(loginIdOf(*panel, row), 0);
            QVERIFY(sim.waitForRestart(row, mark));
        }
    }

    void resetOutcomeArrivesInTheStatusColumn()
    {
        auto panel = panelFor(sim);
        QVERIFY(search(*panel, 6));
        loginByDoubleClick(*panel, 0, "guest", "guest");
        loginByDoubleClick(*panel, 1, "guest", "guest");
        // A time-out counts as done: the device went away to restore its defaults.
        panel->records().beginJob();
        panel->stopResetConfig(-10005, 0);
        QCOMPARE(cell(*panel, 0, 3), QStringLiteral("Reset Config Success"));
        QCOMPARE(loginIdOf(*panel, 0), 0);
        QVERIFY(sim.waitForLog(sim.deviceAddress(0) + " user guest logged out"));
        panel->records().beginJob();
        panel->stopResetConfig(-2, 1);
        QCOMPARE(cell(*panel, 1, 3), QStringLiteral("Reset config unsuccessful"));
        QVERIFY(loginIdOf(*panel, 1) > 0);
        QVERIFY(!panel->records().jobsRunning());
    }

    void searchIsRefusedWhileJobsUseTheRows()
    {
        auto panel = panelFor(sim);
        QVERIFY(search(*panel, 6));
        loginByDoubleClick(*panel, 2, "guest", "guest");
        DeviceRecordList::Record held = panel->records().share(2);
        panel->records().beginJob();
        {
            MessageBoxCollector boxes;
            press(*panel, "SearchButton");
            QCOMPARE(boxes.seen.size(), 1);
            QVERIFY(boxes.seen[0].startsWith("Prompt|Devices in the list are still being"));
        }
        QCOMPARE(panel->model()->rowCount(), 6);   // nothing was cleared or logged out
        QVERIFY(loginIdOf(*panel, 2) > 0);
        panel->records().endJob();
        QVERIFY(search(*panel, 6));
        QVERIFY(sim.waitForLog(sim.deviceAddress(2) + " user guest logged out"));
        QCOMPARE(held->lLoginID, 0);   // the job's reference outlived the list and saw the log-out
    }

    void selectionAndContextMenu()
    {
        auto panel = panelFor(sim);
        panel->resize(900, 400);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
        QVERIFY(search(*panel, 6));
        press(*panel, "selectAllButton");
        for (int row = 0; row < 6; ++row)
            QVERIFY(panel->isRowChecked(row));
        auto *view = panel->findChild<QTableView *>(QStringLiteral("tableView"));
        auto *menu = panel->findChild<QMenu *>();
        const QPoint onRow = view->visualRect(panel->model()->index(1, 1)).center();
        panel->slotCustomContextMenu(QPoint(onRow.x(), view->viewport()->height() - 2));
        QVERIFY(!menu->isVisible());   // below the last row: no menu
        panel->slotCustomContextMenu(onRow);
        QVERIFY(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
        QCOMPARE(menu->actions().size(), 3);   // Select All, UnSelect All, Copy
        menu->actions().at(1)->trigger();      // "UnSelect All"
        menu->hide();
        for (int row = 0; row < 6; ++row)
            QVERIFY(!panel->isRowChecked(row));
    }

    void webOpensTickedDevicesInRowOrder()
    {
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "openUrl");
        auto panel = panelFor(sim);
        QVERIFY(search(*panel, 6));
        press(*panel, "WebButton");
        QCOMPARE(catcher.urls, QStringList());
        tickRows(*panel, {4, 0, 2});
        press(*panel, "WebButton");
        QCOMPARE(catcher.urls, (QStringList{"http://" + sim.deviceAddress(0) + ":80",
                                            "http://" + sim.deviceAddress(2) + ":80",
                                            "http://" + sim.deviceAddress(4) + ":80"}));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));

        // No browser to be found: the desktop opens nothing, and a box says so.
        QTemporaryDir nothingOnPath;
        const ScopedEnvironment path("PATH", nothingOnPath.path().toLatin1());
        const ScopedEnvironment browser("BROWSER", QByteArray());
        const ScopedEnvironment defaultBrowser("DEFAULT_BROWSER", QByteArray());
        tickRows(*panel, {1});
        MessageBoxCollector boxes;
        press(*panel, "WebButton");
        QCOMPARE(boxes.seen, QStringList{"Prompt|No web browser could be opened for:\nhttp://"
                                         + sim.deviceAddress(1) + ":80"});
    }

    void onvifDevicesJoinTheSearch()
    {
        // wsdresponder on loopback announces one device at a searched device's address and one
        // of its own; the probe goes to it instead of the multicast group.
        QTemporaryDir dir;
        QFile devicesFile(dir.filePath(QStringLiteral("onvif.json")));
        QVERIFY(devicesFile.open(QIODevice::WriteOnly));
        devicesFile.write("[{\"endpoint\": \"urn:uuid:both\", \"xaddrs\": \"http://" + sim.deviceAddress(1).toLatin1()
                          + "/onvif/device_service\", \"scopes\": \"onvif://www.onvif.org/name/Both\"},"
                            " {\"endpoint\": \"urn:uuid:only\", \"xaddrs\": \"http://127.0.0.200:8080/onvif/device_service\","
                            "  \"scopes\": \"onvif://www.onvif.org/name/Gate%20A onvif://www.onvif.org/hardware/IPC"
                            " onvif://www.onvif.org/location/yard\"}]");
        devicesFile.close();
        PeerProcess responder(QStringLiteral("wsdresponder"));
        QVERIFY2(responder.start({"--listen", "127.0.0.1:0", "--devices", devicesFile.fileName()},
                                 QRegularExpression(QStringLiteral("wsdresponder ready: (\\S+),")), 10000),
                 qPrintable(responder.errorString()));
        const QString at = responder.readyMatch().captured(1);
        // What was set before comes back at the end (ctest turns the probe off): no later search
        // may fall back to the multicast group on the machine's own interfaces.
        const ScopedEnvironment probe("QUILLMARK_ONVIFDESTINATION", at.toLatin1());

        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "openUrl");
        auto panel = panelFor(sim);
        QVERIFY(search(*panel, 7));
        QCOMPARE(columnTexts(*panel, COL_TYPE),
                 (QStringList{"Native", "Native, ONVIF", "Native", "Native", "Native", "Native", "ONVIF"}));
        QCOMPARE(cell(*panel, 6, COL_IP), QStringLiteral("127.0.0.200"));
        QCOMPARE(cell(*panel, 6, COL_STATUS), QStringLiteral("Gate A / IPC / yard"));
        QCOMPARE(cell(*panel, 6, COL_PORT), QString());

        // The ONVIF-only row can be ticked only once logged in: not even Select All ticks it before,
        // nothing goes to the network panel, and a double-click asks for its credentials (the
        // log-in box, with the site password option); cancelled, nothing is tried.
        QVERIFY(!panel->model()->item(6, COL_NO)->isCheckable());
        press(*panel, "selectAllButton");
        QCOMPARE(panel->checkedRows(), (QList<int>{0, 1, 2, 3, 4, 5}));
        QSignalSpy sent(panel.get(), &LeftWidget::sendDevInfoSignal);
        auto *view = panel->findChild<QTableView *>(QStringLiteral("tableView"));
        emit view->clicked(panel->model()->index(6, 1));
        QCOMPARE(sent.count(), 0);
        bool offered = false;
        whenLoginDialogOpens([&](LoginDlg *dialog) {
            offered = dialog->findChild<QCheckBox *>(QStringLiteral("sitePasswordOption")) != nullptr;
            pressDialogButton(dialog, "cancelButton");
        });
        emit view->doubleClicked(panel->model()->index(6, 1));
        QVERIFY(offered);
        QCOMPARE(cell(*panel, 6, COL_STATUS), QStringLiteral("Gate A / IPC / yard"));
        QVERIFY(!panel->model()->item(6, COL_NO)->isCheckable());
        QCOMPARE(catcher.urls, QStringList());
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QVERIFY2(responder.stop(), qPrintable(responder.errorString()));
    }

    void rowStatusFromWorkersArrivesInOrderAndNotAfterANewSearch()
    {
        auto panel = panelFor(sim);
        QVERIFY(search(*panel, 6));
        std::vector<std::thread> workers;
        for (int w = 0; w < 3; ++w)
            workers.emplace_back([&panel, w] {
                for (int i = 0; i < 200; ++i)
                    panel->setRowStatus(w, 3, QString::number(i));
            });
        for (std::thread &t : workers)
            t.join();
        QCOMPARE(cell(*panel, 0, 3), QString());   // nothing touched the table off its thread
        QCoreApplication::processEvents();
        QCOMPARE(columnTexts(*panel, 3).mid(0, 3), QStringList(3, "199"));
        panel->setRowStatus(1, 3, QStringLiteral("stale"));
        QVERIFY(search(*panel, 6));
        QCoreApplication::processEvents();
        QCOMPARE(cell(*panel, 1, 3), QString());
    }

    void quittingLogsOutEveryLoggedInDevice()
    {
        auto panel = panelFor(sim);
        QVERIFY(search(*panel, 6));
        loginByDoubleClick(*panel, 0, "guest", "guest");
        loginByDoubleClick(*panel, 1, "guest", "guest");
        panel.reset();
        QVERIFY(sim.waitForLog(sim.deviceAddress(0) + " user guest logged out"));
        QVERIFY(sim.waitForLog(sim.deviceAddress(1) + " user guest logged out"));
    }

    void cleanupTestCase()
    {
        QVERIFY(sim.stop());
    }
};

// Fleets of their own: duplicate MACs, and a full answer of 256 devices.
class TestLeftWidgetFleets : public QObject {
    Q_OBJECT
private slots:
    // Two devices announcing one MAC are both listed, each marked as a conflict; the one
    // answering later marks the row of the other too.
    void duplicateMacsAreListedSideBySideAndMarked()
    {
        DeviceSimProcess sim;
        QVERIFY2(sim.start({"--count", "3", "--search-spread-ms", "0", "--set",
                            "0:{\"mac\":\"00:12:34:56:00:01\",\"faults\":{\"slowMs\":200}}"}),
                 qPrintable(sim.errorString()));
        auto panel = panelFor(sim);
        QVERIFY(search(*panel, 3));
        QCOMPARE(columnTexts(*panel, COL_IP),
                 (QStringList{sim.deviceAddress(0), sim.deviceAddress(1), sim.deviceAddress(2)}));
        QCOMPARE(columnTexts(*panel, COL_MAC),
                 (QStringList{"00:12:34:56:00:01", "00:12:34:56:00:01", "00:12:34:56:00:02"}));
        QCOMPARE(columnTexts(*panel, COL_TYPE),
                 (QStringList{"Native; MAC conflict", "Native; MAC conflict", "Native"}));
        QVERIFY(panel->model()->item(0, COL_TYPE)->toolTip().contains("More than one answer announces the MAC 00:12:34:56:00:01"));
        QVERIFY(panel->model()->item(2, COL_TYPE)->toolTip().isEmpty());
        // A new search starts from an empty table: the same rows, the same marks, nothing twice.
        QVERIFY(search(*panel, 3));
        QCOMPARE(columnTexts(*panel, COL_TYPE),
                 (QStringList{"Native; MAC conflict", "Native; MAC conflict", "Native"}));
    }

    void twoHundredFiftySixDevicesAllAppear()
    {
        DeviceSimProcess sim;
        QVERIFY2(sim.start({"--count", "256"}), qPrintable(sim.errorString()));
        auto panel = panelFor(sim);
        panel->searchThread()->nSearchTime = 2000;
        QVERIFY(search(*panel, 256));
        QCOMPARE(cell(*panel, 255, 0), QStringLiteral("256"));
        QCOMPARE(cell(*panel, 255, 1), sim.deviceAddress(255));
    }
};

// Fleets of 1,000 devices, device texts with control characters, and a search that reaches its
// limit.
class TestLeftWidgetLargeFleets : public QObject {
    Q_OBJECT
private slots:
    void aThousandDevicesAllAppear()
    {
        DeviceSimProcess sim;
        QVERIFY2(sim.start({"--count", "1000", "--search-rate", "0", "--set",
                            "3:{\"mac\":\"00:12\\t34:56\\n00:03\",\"version\":\"V2\\r\\nbeta\"}"}),
                 qPrintable(sim.errorString()));
        auto panel = panelFor(sim);
        panel->searchThread()->nSearchTime = 3000;
        QVERIFY(search(*panel, 1000));
        QCOMPARE(cell(*panel, 999, 0), QStringLiteral("1000"));
        QSet<QString> listed, expected;
        for (int i = 0; i < 1000; ++i) {
            listed.insert(cell(*panel, i, 1));
            expected.insert(sim.deviceAddress(i));
            QCOMPARE(panel->rowRecord(i)->nIndex, i);
        }
        QCOMPARE(listed, expected);
        // The MAC and version with a tab and line breaks show escaped, each in its one cell.
        const int odd = columnTexts(*panel, 1).indexOf(sim.deviceAddress(3));
        QCOMPARE(cell(*panel, odd, 4), QStringLiteral("00:12\\t34:56\\n00:03"));
        QCOMPARE(cell(*panel, odd, 6), QStringLiteral("V2\\r\\nbeta"));
        // The record keeps the device's own bytes: the MAC addresses the device in writes.
        QCOMPARE(QByteArray(panel->rowRecord(odd)->NetCommon.Mac), QByteArray("00:12\t34:56\n00:03"));
        QVERIFY(!panel->findChild<QLabel *>(QStringLiteral("searchCapLine"))->isVisible());
    }

    // The line under the table tells when the search reached its limit, until the next search.
    void searchThatReachesItsLimitSaysSo_data()
    {
        QTest::addColumn<int>("devices");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("warned");
        QTest::newRow("the SDK says more answered") << 3 << int(SDK_SCAN_OVERFLOWED) << true;
        QTest::newRow("a full buffer") << SDK_SCAN_MAX_DEVICES << int(SDK_SCAN_DONE) << true;
        QTest::newRow("one place left") << SDK_SCAN_MAX_DEVICES - 1 << int(SDK_SCAN_DONE) << false;
    }
    void searchThatReachesItsLimitSaysSo()
    {
        QFETCH(int, devices);
        QFETCH(int, result);
        QFETCH(bool, warned);
        auto fleet = std::make_shared<ScriptedFleet>();
        setDeviceSdk(fleet);
        {
            LeftWidget panel;
            panel.show();
            auto *line = panel.findChild<QLabel *>(QStringLiteral("searchCapLine"));
            fleet->devices = devices;
            fleet->result = uint8_t(result);
            QVERIFY(search(panel, devices));
            QVERIFY(panel.searchThread()->wait(10000));
            QCoreApplication::processEvents();   // whatever the search thread sent has arrived
            QCOMPARE(line->isVisible(), warned);
            QCOMPARE(line->text(), warned ? QStringLiteral("The search reached its limit: %1 devices "
                                                           "are listed, and more devices may have "
                                                           "answered than the list shows.")
                                                .arg(devices)
                                          : QString());
            // A search that finds everything clears the warning.
            fleet->devices = 2;
            fleet->result = SDK_SCAN_DONE;
            QVERIFY(search(panel, 2));
            QVERIFY(!line->isVisible());
        }
        setDeviceSdk(nullptr);
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    int status = 0;
    {
        TestLeftWidget panel;
        status |= QTest::qExec(&panel, argc, argv);
    }
    TestLeftWidgetFleets fleets;
    status |= QTest::qExec(&fleets, argc, argv);
    TestLeftWidgetLargeFleets largeFleets;
    status |= QTest::qExec(&largeFleets, argc, argv);
    return status;
}

#include "tst_leftwidget.moc"
