// The device panel's online upgrade against a simulated fleet (devicesim) and updateserver, both
// on loopback: the ticked devices' firmware lands in Programs/ADDR and is installed; the server's
// answers, unsafe names, cut downloads and the refusals each show in the table or a box.
#include "OnlineTestSupport.h"
#include "support/UpdateServerProcess.h"
#include "support/gui/FindWidget.h"
#include "support/gui/PanelDriver.h"
#include "support/gui/StatusHistory.h"

#include "devices/sdk/SdkTestSupport.h"
#include "support/gui/MessageBoxAnswer.h"
#include "devices/gui/DeviceRowItems.h"
#include "devices/search/CSearchDeviceThread.h"
#include "online/gui/OnlineUpgradePanel.h"
#include "support/DeviceSimProcess.h"
#include "upgrade/UpgradeWorker.h"

#include <QDirIterator>
#include <QScopeGuard>
#include <QtTest>

namespace {

const char kFile[] = "IPC_V4.02.R12.bin";
// Every simulated device runs the version the test catalogue knows, built before its date.
const char kCatalogueDevice[] = R"(*:{"version":"V4.02.R11.34500140.10010.131800","buildTime":"2012-06-21"})";

bool search(LeftWidget &panel, int rows)
{
    QTest::mouseClick(findWidget<QPushButton>(panel, "SearchButton"), Qt::LeftButton);
    return QTest::qWaitFor([&] { return panel.model()->rowCount() == rows
                                     && !panel.isSearching(); }, 15000);
}

void onlineUpgrade(LeftWidget &panel)
{
    QTest::mouseClick(findWidget<QPushButton>(panel, "onLineUpgradeButton"), Qt::LeftButton);
}

bool waitUntilIdle(LeftWidget &panel, int timeoutMs = 90000)
{
    return QTest::qWaitFor([&] { return !panel.upgradeWorker().busy(); }, timeoutMs);
}

// Every file and folder below root, as paths relative to it.
QStringList treeOf(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString programPathOf(const LeftWidget &panel, int row)
{
    DEV_INFO record{};
    return panel.copyRowRecord(row, &record) ? QString::fromLocal8Bit(fieldText(record.szProgramPath))
                                             : QStringLiteral("<no record>");
}

// index of first in texts is before index of second, both present.
bool inOrder(const QStringList &texts, const QStringList &wanted)
{
    qsizetype from = 0;
    for (const QString &text : wanted) {
        from = texts.indexOf(text, from);
        if (from < 0)
            return false;
        ++from;
    }
    return true;
}

// The threads of this process but Qt's pooled ones (which linger idle for a while).
int ownThreadCount()
{
    int count = 0;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (!name.open(QIODevice::ReadOnly) || !name.readAll().startsWith("Thread (pooled)"))
            ++count;
    }
    return count;
}

}   // namespace

class TestOnlineUpgradePanel : public QObject {
    Q_OBJECT
    QTemporaryDir programDir;
    QString program;
    std::unique_ptr<QTemporaryDir> data;   // QUILLMARK_DATAFOLDER: holds Programs, nothing else

    QString programs() const { return data->filePath("Programs"); }

    bool startServer(UpdateServerProcess &server, const QStringList &arguments = {})
    {
        if (!server.addFile(kFile, fileBytes(program)) || !server.setCatalogue(testCatalogue(kFile))
            || !server.start(arguments))
            return false;
        qputenv("QUILLMARK_UPDATESERVER", server.address().text().toLatin1());
        return true;
    }

    std::unique_ptr<LeftWidget> panelFor(const DeviceSimProcess &sim)
    {
        qputenv("QUILLMARK_SEARCHDESTINATIONS", sim.searchDestination().toLatin1());
        auto panel = std::make_unique<LeftWidget>();
        panel->searchThread()->nSearchTime = 600;
        return panel;
    }

private slots:
    void initTestCase()
    {
        program = makeProgram(programDir.path(), "", "SkipCheck", 150 * 1024);
        QVERIFY(!program.isEmpty());
    }

    void init()
    {
        data = std::make_unique<QTemporaryDir>();
        qputenv("QUILLMARK_DATAFOLDER", data->path().toLocal8Bit());
        // An empty Config.ini: no update server but the one a test sets.
        QFile config(programDir.filePath("Config.ini"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.close();
        qputenv("QUILLMARK_CONFIG", config.fileName().toLocal8Bit());
    }

    void cleanup()
    {
        qunsetenv("QUILLMARK_UPDATESERVER");
    }

    // Three devices are offered the newer firmware: downloaded side by side into their own
    // folders, then installed. The fourth already runs the catalogue's date: "Newest", untouched.
    void fleetIsDownloadedAndUpgraded()
    {
        UpdateServerProcess server;
        QVERIFY2(startServer(server), qPrintable(server.errorString()));
        DeviceSimProcess sim;
        QVERIFY2(sim.start({"--count", "4", "--search-spread-ms", "0", "--burn-ms", "400", "--reboot-ms", "200",
                            "--set", kCatalogueDevice, "--set", R"(3:{"buildTime":"2024-05-01"})"}),
                 qPrintable(sim.errorString()));
        auto panel = panelFor(sim);
        QVERIFY(search(*panel, 4));
        StatusHistory history(panel->model());
        tickRows(*panel, {0, 1, 2, 3});
        MessageBoxCollector boxes;
        onlineUpgrade(*panel);
        QTRY_VERIFY(panel->upgradeWorker().busy() || !panel->model()->index(3, 3).data().toString().isEmpty());
        QVERIFY(waitUntilIdle(*panel));
        QCOMPARE(boxes.seen, QStringList());

        const QString log = sim.log();
        const QByteArray served = fileBytes(program);
        const QString size = QString::number(served.size());
        QStringList expectedTree{"Programs"};
        for (int row = 0; row < 3; ++row) {
            const QString address = sim.deviceAddress(row);
            QTRY_COMPARE(cell(*panel, row, 3), QStringLiteral("Upgrade Success"));
            const QString path = programs() + "/" + address + "/" + kFile;
            QVERIFY2(fileBytes(path) == served, qPrintable(path));
            QCOMPARE(programPathOf(*panel, row), path);
            QVERIFY2(inOrder(history.texts[row], {"Login Success", "DownProcess 100", "DownLoadSuccess",
                                                  "Start Upgrade", "Upgrade Success"}),
                     qPrintable(history.texts[row].join(" | ")));
            QVERIFY2(log.contains(address + " UPGRADE_END received=" + size + " of " + size + " -> 1"), qPrintable(address));
            expectedTree << "Programs/" + address << "Programs/" + address + "/" + kFile;
        }
        QCOMPARE(cell(*panel, 3, 3), QStringLiteral("Newest"));
        QCOMPARE(history.texts[3], (QStringList{"Login Success", "Newest"}));
        QVERIFY(!log.contains(sim.deviceAddress(3) + " UPGRADE_BEGIN"));
        QCOMPARE(programPathOf(*panel, 3), QString());
        expectedTree << "Programs/" + sim.deviceAddress(3);
        expectedTree.sort();
        QCOMPARE(treeOf(data->path()), expectedTree);
        // Three versions asked for, three files fetched: nothing else went to the server.
        QStringList paths;
        for (const CapturedRequest &request : server.requests())
            paths << request.path;
        QCOMPARE(paths.count("/list"), 4);
        QCOMPARE(paths.count("/download"), 3);
    }

    // The second of two rows with one address cannot have that address's folder: it is refused
    // and the device is upgraded once.
    void twoRowsWithOneAddress()
    {
        UpdateServerProcess server;
        QVERIFY2(startServer(server), qPrintable(server.errorString()));
        DeviceSimProcess sim;
        QVERIFY2(sim.start({"--count", "1", "--search-spread-ms", "0", "--burn-ms", "300", "--reboot-ms", "200",
                            "--set", kCatalogueDevice}),
                 qPrintable(sim.errorString()));
        auto panel = panelFor(sim);
        QVERIFY(search(*panel, 1));
        // A second row for the same device, as another user (the device lets one user log in
        // only once). The window never lists a device twice itself (AddDevice selects the listed
        // row), so the row goes into the table directly.
        DEV_INFO second{};
        QVERIFY(panel->copyRowRecord(0, &second));
        second.lLoginID = 0;
        second.nIndex = 1;
        qstrncpy(second.szUserName, "guest", sizeof second.szUserName);
        qstrncpy(second.szPassword, "guest", sizeof second.szPassword);
        QList<QString> cells;
        for (int column = 0; column < panel->model()->columnCount(); ++column)
            cells << panel->model()->index(0, column).data(Qt::EditRole).toString();
        insertDeviceRow(*panel->model(), panel->records(), 1, cells, second);
        QCOMPARE(panel->model()->rowCount(), 2);
        QCOMPARE(cell(*panel, 1, 1), sim.deviceAddress(0));
        tickRows(*panel, {0, 1});
        onlineUpgrade(*panel);
        QTRY_COMPARE(cell(*panel, 1, 3), QStringLiteral("Failed to create directory"));
        QVERIFY(waitUntilIdle(*panel));
        QTRY_COMPARE(cell(*panel, 0, 3), QStringLiteral("Upgrade Success"));
        QCOMPARE(cell(*panel, 1, 3), QStringLiteral("Failed to create directory"));
        QCOMPARE(sim.log().count(sim.deviceAddress(0) + " UPGRADE_BEGIN"), 1);
        QCOMPARE(programPathOf(*panel, 1), QString());
    }

    // A download that cannot be used leaves nothing behind and sends nothing to the device.
    void failedDownloadsSendNothing_data()
    {
        QTest::addColumn<QStringList>("serverFaults");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("along");   // a text shown on the way, or empty
        QTest::newRow("file name leaving the folder") << QStringList{"--answer-file-name", "../escaped.bin"}
                                                      << "UnKnown"
                                                      << "";
        QTest::newRow("absolute file name") << QStringList{"--answer-file-name", "/tmp/escaped.bin"}
                                            << "UnKnown"
                                            << "";
        QTest::newRow("version answer not JSON") << QStringList{"--broken-json"} << "UnKnown"
                                                 << "";
        QTest::newRow("download cut short") << QStringList{"--cut", "/download=70000"} << "NetworkError"
                                            << "Download the program fails";
        QTest::newRow("download without a length") << QStringList{"--no-length", "/download"} << "ServerError"
                                                   << "";
        QTest::newRow("server unavailable") << QStringList{"--status", "/list=503"} << "ServerUNAvailable"
                                            << "";
    }
    void failedDownloadsSendNothing()
    {
        QFETCH(QStringList, serverFaults);
        QFETCH(QString, shown);
        QFETCH(QString, along);
        UpdateServerProcess server;
        QVERIFY2(startServer(server, serverFaults), qPrintable(server.errorString()));
        DeviceSimProcess sim;
        QVERIFY2(sim.start({"--count", "1", "--search-spread-ms", "0", "--set", kCatalogueDevice}),
                 qPrintable(sim.errorString()));
        auto panel = panelFor(sim);
        QVERIFY(search(*panel, 1));
        StatusHistory history(panel->model());
        tickRows(*panel, {0});
        onlineUpgrade(*panel);
        QVERIFY(waitUntilIdle(*panel));
        QTRY_COMPARE(cell(*panel, 0, 3), shown);
        if (!along.isEmpty())
            QVERIFY2(history.texts[0].contains(along), qPrintable(history.texts[0].join(" | ")));
        QCOMPARE(treeOf(data->path()), (QStringList{"Programs", "Programs/" + sim.deviceAddress(0)}));
        QVERIFY(!QFile::exists("/tmp/escaped.bin"));
        QCOMPARE(programPathOf(*panel, 0), QString());
        QVERIFY(!sim.log().contains("UPGRADE_BEGIN"));
    }

    // Quitting while files download asks first; "Yes" ends the downloads at once, leaves no
    // partial file and sends the device nothing.
    void quittingWhileDownloading()
    {
        UpdateServerProcess server;
        QVERIFY2(startServer(server, {"--slow", "/download=600"}), qPrintable(server.errorString()));
        DeviceSimProcess sim;
        QVERIFY2(sim.start({"--count", "2", "--search-spread-ms", "0", "--set", kCatalogueDevice}),
                 qPrintable(sim.errorString()));
        auto panel = panelFor(sim);
        QVERIFY(search(*panel, 2));
        const int threads = ownThreadCount();
        tickRows(*panel, {0, 1});
        onlineUpgrade(*panel);
        QTRY_VERIFY_WITH_TIMEOUT(cell(*panel, 1, 3).startsWith("DownProcess"), 30000);
        MessageBoxSeen seen;
        answerNextMessageBox("Yes", &seen);
        QVERIFY(panel->confirmClose());
        QVERIFY(seen.text.startsWith("Devices are still being upgraded."));
        QElapsedTimer clock;
        clock.start();
        panel.reset();
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));   // not the 20 s the pieces would take
        QTRY_VERIFY(ownThreadCount() <= threads);
        QCOMPARE(treeOf(data->path()), (QStringList{"Programs", "Programs/" + sim.deviceAddress(0),
                                                    "Programs/" + sim.deviceAddress(1)}));
        QVERIFY(!sim.log().contains("UPGRADE_BEGIN"));
    }

    // No server set, no ticked row, a run under way, a local upgrade under way: a "Prompt" box
    // each. Only the click without a ticked row empties Programs, as every started run does.
    void refusals()
    {
        DeviceSimProcess sim;
        QVERIFY2(sim.start({"--count", "2", "--search-spread-ms", "0", "--burn-ms", "4000", "--reboot-ms", "200",
                            "--set", kCatalogueDevice}),
                 qPrintable(sim.errorString()));
        auto panel = panelFor(sim);
        QVERIFY(search(*panel, 2));
        const QString leftOver = programs() + "/10.0.0.9/old.bin";
        QVERIFY(QDir().mkpath(programs() + "/10.0.0.9"));
        QFile old(leftOver);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        MessageBoxCollector boxes;

        tickRows(*panel, {0});
        onlineUpgrade(*panel);   // no server set
        QCOMPARE(boxes.seen, QStringList{"Prompt|No update server is set. Set UpdateServer (host:port) in "
                                         "section [Online] of Config.ini."});
        QVERIFY(QFile::exists(leftOver));
        QVERIFY(!sim.log().contains("LOGIN"));

        UpdateServerProcess server;
        QVERIFY2(startServer(server), qPrintable(server.errorString()));
        tickRows(*panel, {});
        onlineUpgrade(*panel);
        QCOMPARE(boxes.seen.value(1), QStringLiteral("Prompt|Please Select a Device"));
        QCOMPARE(treeOf(data->path()), QStringList{"Programs"});
        QVERIFY(server.requests().isEmpty());

        // A run: a second click, and the local upgrade, are refused while it goes on.
        tickRows(*panel, {1});
        onlineUpgrade(*panel);
        QTRY_VERIFY_WITH_TIMEOUT(cell(*panel, 1, 3).startsWith("Upgrade Progress:"), 30000);
        onlineUpgrade(*panel);
        panel->findChild<QLineEdit *>(QStringLiteral("FileLine"))->setText(program);
        QTest::mouseClick(findWidget<QPushButton>(*panel, "UpgradeButton"), Qt::LeftButton);
        QTRY_COMPARE(boxes.seen.size(), 4);
        QCOMPARE(boxes.seen.mid(2), (QStringList{
                                        "Prompt|Devices are still being upgraded. Start the online upgrade again when they have finished.",
                                        "Prompt|Devices are still being upgraded. Press Upgrade again when they have finished."}));
        QVERIFY(QFile::exists(programs() + "/" + sim.deviceAddress(1) + "/" + kFile));   // not emptied
        QVERIFY(waitUntilIdle(*panel));
        QTRY_COMPARE(cell(*panel, 1, 3), QStringLiteral("Upgrade Success"));
        QCOMPARE(sim.log().count("UPGRADE_BEGIN"), 1);

        // And a local upgrade going on refuses the online one.
        tickRows(*panel, {0});
        QTest::mouseClick(findWidget<QPushButton>(*panel, "UpgradeButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(cell(*panel, 0, 3).startsWith("Upgrade Progress:"), 30000);
        onlineUpgrade(*panel);
        QTRY_COMPARE(boxes.seen.size(), 5);
        QCOMPARE(boxes.seen.last(), QStringLiteral("Prompt|Devices are still being upgraded. Start the online "
                                                   "upgrade again when they have finished."));
        QVERIFY(waitUntilIdle(*panel));
        QCOMPARE(server.requests().size(), 2);   // only the one run's two requests
    }
};

QTEST_MAIN(TestOnlineUpgradePanel)
#include "tst_onlineupgradepanel.moc"
