// The device panel's firmware upgrade against simulated fleets on loopback (devicesim): Browse,
// Upgrade over ticked rows with every row's texts as the table showed them, faults, the patch
// rule, a logo picture, the refusals, the progress bars, and quitting in the middle.
#include "support/gui/StatusHistory.h"
#include "support/gui/FindWidget.h"
#include "support/gui/MessageBoxAnswer.h"
#include "support/gui/PanelDriver.h"
#include "upgrade/UpgradeTestSupport.h"

#include "devices/sdk/DeviceSdk.h"
#include "devices/search/CSearchDeviceThread.h"
#include "support/DeviceSimProcess.h"
#include "upgrade/UpgradeWorker.h"
#include "upgrade/gui/UpgradeProgressDelegate.h"

#include <QFileDialog>
#include <QScopeGuard>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QTableView>
#include <QtTest>

namespace {

std::unique_ptr<LeftWidget> panelFor(const DeviceSimProcess &sim)
{
    // The simulator's search destination is placed in the environment before the panel is built.
    qputenv("QUILLMARK_SEARCHDESTINATIONS", sim.searchDestination().toLatin1());
    auto panel = std::make_unique<LeftWidget>();
    // The search time is shortened so a search ends sooner.
    panel->searchThread()->nSearchTime = 600;
    return panel;
}

bool search(LeftWidget &panel, int rows)
{
    // Rows can appear while the search still runs, so the wait needs both the exact row count and
    // the end of searching. It returns false after 15 s.
    QTest::mouseClick(findWidget<QPushButton>(panel, "SearchButton"), Qt::LeftButton);
    return QTest::qWaitFor([&] { return panel.model()->rowCount() == rows
                                     && !panel.isSearching(); }, 15000);
}

void upgrade(LeftWidget &panel, const QString &path)
{
    // The path is typed straight into the line, so the Browse dialog is not used.
    panel.findChild<QLineEdit *>(QStringLiteral("FileLine"))->setText(path);
    QTest::mouseClick(findWidget<QPushButton>(panel, "UpgradeButton"), Qt::LeftButton);
}

int loginIdOf(const LeftWidget &panel, int row)
{
    DEV_INFO record{};
    // -999 marks a failed copy of the row record, so it cannot be mistaken for the 0 the checks
    // expect.
    return panel.copyRowRecord(row, &record) ? record.lLoginID : -999;
}

bool waitUntilIdle(LeftWidget &panel, int timeoutMs = 60000)
{
    // Waits on the worker's busy flag, for up to 60 s by default.
    return QTest::qWaitFor([&] { return !panel.upgradeWorker().busy(); }, timeoutMs);
}

QString makePicture(const QString &path)
{
    QImage picture(96, 64, QImage::Format_RGB888);
    picture.fill(qRgb(200, 40, 40));
    // An empty string means the JPG could not be saved, which callers check with isEmpty().
    return picture.save(path, "JPG") ? path : QString();
}

// How many pixels of a row of a painted cell the bar tints: the delegate painted onto white.
int tintedPixels(const QString &text, int width)
{
    // One row with four columns, because the delegate is meant for column 3.
    QStandardItemModel model(1, 4);
    model.setData(model.index(0, 3), text);
    QImage image(width, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.palette.setColor(QPalette::Text, Qt::white);   // the text leaves the background white
    UpgradeProgressDelegate delegate;
    delegate.paint(&painter, option, model.index(0, 3));
    painter.end();
    int tinted = 0;
    for (int x = 0; x < width; ++x)
        tinted += image.pixelColor(x, 18).rgb() != QColor(Qt::white).rgb();
    return tinted;
}

}   // namespace

class TestUpgradePanel : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Made once in initTestCase inside dir, and shared by the tests that upgrade.
    QString program;

private slots:
    void initTestCase()
    {
        // Built with the default 200 KiB part and the "SkipCheck" vendor, so any simulated device
        // accepts it.
        program = upgradeProgram(dir.path());
        QVERIFY(!program.isEmpty());
    }

    void buttonsWork()
    {
        DeviceSimProcess sim;
        QVERIFY2(sim.start({"--count", "1"}), qPrintable(sim.errorString()));
        auto panel = panelFor(sim);
        for (const char *name : {"BrowseButton", "UpgradeButton"}) {
            QVERIFY(findWidget<QPushButton>(*panel, name)->isEnabled());
            QCOMPARE(findWidget<QPushButton>(*panel, name)->toolTip(), QString());
        }
        // Column 3 of the table must be painted by the progress delegate.
        QVERIFY(qobject_cast<UpgradeProgressDelegate *>(
            panel->findChild<QTableView *>(QStringLiteral("tableView"))->itemDelegateForColumn(3)));
    }

    // A ticked fleet of eight upgrades side by side; a ninth device with another password is
    // refused at log-in and never sent the file.
    void fleetOfEight()
    {
        DeviceSimProcess sim;
        // Nine devices, with device 8 given another admin password through "--set".
        QVERIFY2(sim.start({"--count", "9", "--search-spread-ms", "0", "--burn-ms", "600", "--reboot-ms", "200",
                            "--set", "8:{\"users\":[{\"name\":\"admin\",\"password\":\"another\"}]}"}),
                 qPrintable(sim.errorString()));
        auto panel = panelFor(sim);
        QVERIFY(search(*panel, 9));
        // Recorded before the upgrade starts, so no text a row shows is missed.
        StatusHistory history(panel->model());
        tickRows(*panel, {0, 1, 2, 3, 4, 5, 6, 7, 8});
        upgrade(*panel, program);
        QVERIFY(waitUntilIdle(*panel));
        QTRY_COMPARE(cell(*panel, 8, 3), QStringLiteral("Password is error"));
        // Row 8 never showed anything but the password error.
        QCOMPARE(history.texts[8], QStringList{"Password is error"});
        const QString log = sim.log();
        QVERIFY(!log.contains(sim.deviceAddress(8) + " UPGRADE_BEGIN"));
        const QString size = QString::number(QFileInfo(program).size());
        for (int row = 0; row < 8; ++row) {
            QTRY_COMPARE(cell(*panel, row, 3), QStringLiteral("Upgrade Success"));
            const QString problem = successProblem(history.texts[row], true);
            QVERIFY2(problem.isEmpty(), qPrintable(QString::number(row) + ": " + problem));
            const QString device = sim.deviceAddress(row);
            // Each device must report receiving the whole file, the same size on both sides of
            // "of".
            QVERIFY2(log.contains(device + " UPGRADE_END received=" + size + " of " + size + " -> 1"), qPrintable(device));
            QVERIFY(log.contains(device + " upgrade burnt"));
            QTRY_COMPARE(loginIdOf(*panel, row), 0);   // restarting with its new firmware
        }
    }

    void faults_data()
    {
        QTest::addColumn<QString>("device");   // devicesim device object
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("along");   // a text shown on the way
        // The device rejects with -11807 only after the whole file was sent, so "Send Progress:
        // 100" is shown on the way.
        QTest::newRow("device rejects the program") << "{\"faults\":{\"upgradeError\":-11807}}"
                                                    << "Invalid hardware"
                                                    << "Send Progress: 100";
        QTest::newRow("transfer dropped halfway") << "{\"faults\":{\"dropMidUpgrade\":true}}"
                                                  << "Upgrade Fail"
                                                  << "Start Upgrade";
        QTest::newRow("burning fails") << "{\"faults\":{\"burnFail\":true}}"
                                       << "Upgrade Fail"
                                       << "Upgrade Progress: 40";
        // A fault in the status channel only shows on the way; each of these three rows still ends
        // in success.
        QTest::newRow("status channel refused") << "{\"faults\":{\"statusRefused\":true}}"
                                                << "Upgrade Success"
                                                << "connect Failed: 111";
        QTest::newRow("status channel dropped") << "{\"faults\":{\"statusDropped\":true}}"
                                                << "Upgrade Success"
                                                << "Upgrade status connection closed";
        QTest::newRow("status channel garbled") << "{\"faults\":{\"garbledStatus\":true}}"
                                                << "Upgrade Success"
                                                << "Upgrade Progress: 90";
        // A 1000-byte limit is below the program's size, so the device refuses the start after the
        // log-in with -11804.
        QTest::newRow("start refused") << "{\"maxUpgradeBytes\":1000}"
                                       << "Upgrade Failed,-11804"
                                       << "Login Success";
    }

    void faults()
    {
        QFETCH(QString, device);
        QFETCH(QString, last);
        QFETCH(QString, along);
        DeviceSimProcess sim;
        QVERIFY2(sim.start({"--count", "1", "--search-spread-ms", "0", "--burn-ms", "500", "--reboot-ms", "200",
                            "--set", "0:" + device}),
                 qPrintable(sim.errorString()));
        auto panel = panelFor(sim);
        QVERIFY(search(*panel, 1));
        // Counted after the search and before the upgrade, so the check below covers only threads
        // the upgrade started.
        const int threads = threadCount();
        StatusHistory history(panel->model());
        tickRows(*panel, {0});
        upgrade(*panel, program);
        QVERIFY(waitUntilIdle(*panel));
        QTRY_COMPARE(cell(*panel, 0, 3), last);
        QVERIFY2(history.texts[0].contains(along), qPrintable(history.texts[0].join(" | ")));
        QTRY_VERIFY(threadCount() <= threads);   // the watcher and the SDK's thread are gone
    }

    // A device matching the patch rule of Config.ini gets the patch firmware beside the
    // executable instead, and is told to be upgraded twice.
    void patchRule()
    {
        // Device 0's model and build date match the rule written below; device 1's do not.
        DeviceSimProcess sim;   // device 0: SIM-IPC2130, V4.02.R11, built 2012-06-21
        QVERIFY2(sim.start({"--count", "2", "--search-spread-ms", "0", "--burn-ms", "300", "--reboot-ms", "200"}),
                 qPrintable(sim.errorString()));
        // The process id makes the patch name unique to this run.
        const QString patchName = QStringLiteral("patch-%1.bin").arg(QCoreApplication::applicationPid());
        // The folder "Patch" beside the executable (this test's).
        const QString patchFolder = QCoreApplication::applicationDirPath() + "/Patch";
        QVERIFY(QDir().mkpath(patchFolder));
        const QString patch = patchFolder + "/" + patchName;
        QFile::remove(patch);
        // Built with 150 KiB parts, so its size differs from the program's and the log shows which
        // file each device received.
        QVERIFY(QFile::copy(upgradeProgram(dir.path(), 150 * 1024), patch));
        const QString config = dir.filePath("patch-config.ini");
        {
            // The settings are written when ini goes out of scope, before the panel reads them.
            QSettings ini(config, QSettings::IniFormat);
            ini.setValue("Patch/Model", "IPC2130");
            ini.setValue("Patch/Date", 20120621);
            ini.setValue("Patch/PatchFile", patchName);
        }
        qputenv("QUILLMARK_CONFIG", config.toLocal8Bit());
        // The guard clears the variable and deletes the patch even if a check returns early.
        const auto restore = qScopeGuard([&] {
            qunsetenv("QUILLMARK_CONFIG");
            QFile::remove(patch);
        });
        {
            // The inner scope destroys the panel before the guard runs.
            auto panel = panelFor(sim);
            QVERIFY(search(*panel, 2));
            tickRows(*panel, {0, 1});
            upgrade(*panel, program);
            QVERIFY(waitUntilIdle(*panel));
            QTRY_COMPARE(cell(*panel, 0, 3), QStringLiteral("Special Firmware,Need Upgrade Twice"));
            QTRY_COMPARE(cell(*panel, 1, 3), QStringLiteral("Upgrade Success"));
            DEV_INFO record{};
            QVERIFY(panel->copyRowRecord(0, &record));
            // Once handled, the row's patch flag is back to 0.
            QCOMPARE(int(record.bPatch), 0);
            const QString log = sim.log();
            const QString patchSize = QString::number(QFileInfo(patch).size());
            const QString programSize = QString::number(QFileInfo(program).size());
            QVERIFY(log.contains(sim.deviceAddress(0) + " UPGRADE_BEGIN size=" + patchSize));
            QVERIFY(log.contains(sim.deviceAddress(1) + " UPGRADE_BEGIN size=" + programSize));
        }
    }

    // A picture becomes a logo program for the device, which the simulator checks and burns.
    void pictureBecomesALogoProgram()
    {
        DeviceSimProcess sim;   // device 0: HI3511-IPC, its logo partition by its board name
        QVERIFY2(sim.start({"--count", "1", "--search-spread-ms", "0", "--burn-ms", "300", "--reboot-ms", "200"}),
                 qPrintable(sim.errorString()));
        // The upper-case ".JPG" name is accepted as a logo picture.
        const QString picture = makePicture(dir.filePath("boot-logo.JPG"));
        QVERIFY(!picture.isEmpty());
        auto panel = panelFor(sim);
        QVERIFY(search(*panel, 1));
        tickRows(*panel, {0});
        upgrade(*panel, picture);
        QVERIFY(waitUntilIdle(*panel));
        QTRY_COMPARE(cell(*panel, 0, 3), QStringLiteral("Upgrade Success"));
        const QString log = sim.log();
        // "\1" requires the received byte count to equal the total, whose value is not known in
        // advance.
        QVERIFY(log.contains(QRegularExpression(QRegularExpression::escape(sim.deviceAddress(0))
                                                + " UPGRADE_END received=(\\d+) of \\1 -> 1")));
        QVERIFY(log.contains(sim.deviceAddress(0) + " CONFIG_GET command=61"));
        QVERIFY(log.contains(sim.deviceAddress(0) + " upgrade burnt"));
    }

    // Nothing to upgrade, a file that cannot be read, a second press, a search: a "Prompt" box
    // each, and nothing else starts.
    void refusals()
    {
        DeviceSimProcess sim;
        // A 3 s burn keeps the upgrade running while the second press and the search happen.
        QVERIFY2(sim.start({"--count", "2", "--search-spread-ms", "0", "--burn-ms", "3000"}),
                 qPrintable(sim.errorString()));
        auto panel = panelFor(sim);
        QVERIFY(search(*panel, 2));
        // Every message box shown from here on is collected as "title|text".
        MessageBoxCollector boxes;
        upgrade(*panel, QString());
        // No rows are ticked, so the valid program is refused for want of a device.
        tickRows(*panel, {});
        upgrade(*panel, program);
        tickRows(*panel, {1});
        upgrade(*panel, dir.filePath("no-such-program.bin"));
        // A picture whose name is not a logo picture's would reach the device as its program.
        const QString png = dir.filePath("logo.png"), jpeg = dir.filePath("logo.jpeg");
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        QVERIFY(picture.save(png, "PNG") && picture.save(jpeg, "JPEG"));
        upgrade(*panel, png);
        // A real JPEG named ".jpeg" is refused just like the PNG.
        upgrade(*panel, jpeg);
        const QString notLogo = "Prompt|This file is a picture, but only GIF, JPG and BMP pictures (named .gif, "
                                ".jpg or .bmp) become a start-up logo; nothing was sent: ";
        QCOMPARE(boxes.seen, (QStringList{"Prompt|Please Select a Program", "Prompt|Please Select a Device",
                                          "Prompt|The program file cannot be read: " + dir.filePath("no-such-program.bin"),
                                          notLogo + png, notLogo + jpeg}));
        QVERIFY(!panel->upgradeWorker().busy());
        QVERIFY(!sim.log().contains("LOGIN"));   // no device was even logged in
        // Column 3 stays blank on both rows after all five refusals.
        QCOMPARE(columnTexts(*panel, 3), (QStringList{QString(), QString()}));

        // Row 1 is still ticked, so this upgrade starts on it alone.
        upgrade(*panel, program);
        QTRY_VERIFY(cell(*panel, 1, 3).startsWith("Upgrade Progress:"));
        upgrade(*panel, program);
        QTest::mouseClick(findWidget<QPushButton>(*panel, "SearchButton"), Qt::LeftButton);
        // The second Upgrade press and the Search press each add one box.
        QTRY_COMPARE(boxes.seen.size(), 7);
        QCOMPARE(boxes.seen.mid(5), (QStringList{
                                        "Prompt|Devices are still being upgraded. Press Upgrade again when they have finished.",
                                        "Prompt|Devices in the list are still being reset or upgraded. Search again when they have finished."}));
        // The refused search leaves both rows in place.
        QCOMPARE(panel->model()->rowCount(), 2);
        QVERIFY(waitUntilIdle(*panel));
        QTRY_COMPARE(cell(*panel, 1, 3), QStringLiteral("Upgrade Success"));
        // Row 0 was never ticked, so nothing was ever shown in its status column.
        QVERIFY(cell(*panel, 0, 3).isEmpty());
    }

    // Quitting while devices burn asks first; "No" goes on, "Yes" ends every upgrade and thread.
    void quittingWhileUpgrading()
    {
        DeviceSimProcess sim;
        // A 60 s burn keeps all three upgrades running while quitting is tried.
        QVERIFY2(sim.start({"--count", "3", "--search-spread-ms", "0", "--burn-ms", "60000"}),
                 qPrintable(sim.errorString()));
        auto panel = panelFor(sim);
        QVERIFY(search(*panel, 3));
        // With nothing running, confirmClose returns true and shows no box.
        QVERIFY(panel->confirmClose());   // nothing runs: no question
        const int threads = threadCount();
        tickRows(*panel, {0, 1, 2});
        upgrade(*panel, program);
        QTRY_VERIFY_WITH_TIMEOUT(cell(*panel, 2, 3).startsWith("Upgrade Progress:"), 30000);

        MessageBoxSeen seen;
        // The answer is arranged before confirmClose opens its modal box.
        answerNextMessageBox("No", &seen);
        QVERIFY(!panel->confirmClose());
        QCOMPARE(seen.title, QStringLiteral("Prompt"));
        QVERIFY(seen.text.startsWith("Devices are still being upgraded."));
        QCOMPARE(seen.buttons, (QStringList{"Yes", "No"}));
        answerNextMessageBox("Yes", &seen);
        QVERIFY(panel->confirmClose());

        QElapsedTimer clock;
        clock.start();
        // Destroying the panel must end all three upgrades well within the 60 s burn; the check
        // below allows 15 s.
        panel.reset();
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
        QTRY_VERIFY(threadCount() <= threads);
        QVERIFY(sim.stop());
    }

    void progressBars()
    {
        QCOMPARE(UpgradeProgressDelegate::progressOf("Send Progress: 40").percent, 40);
        QCOMPARE(UpgradeProgressDelegate::progressOf("Upgrade Progress: 100").phase, UpgradeProgressDelegate::Phase::Burning);
        // A share above 100, a missing number and a non-number all parse as no progress.
        for (const char *other : {"Upgrade Success", "Send Progress: 101", "Send Progress:", "Upgrade Progress: x"})
            QCOMPARE(UpgradeProgressDelegate::progressOf(other).phase, UpgradeProgressDelegate::Phase::None);
        const int width = 200;
        const int half = tintedPixels("Send Progress: 50", width);
        // Half a bar must tint between 40% and 60% of the 200 pixels.
        QVERIFY2(half > width * 40 / 100 && half < width * 60 / 100, qPrintable(QString::number(half)));
        QVERIFY(tintedPixels("Upgrade Progress: 100", width) > width * 90 / 100);
        // Text that is not a progress message gets no bar.
        QCOMPARE(tintedPixels("Upgrade Success", width), 0);
    }

    void browseFillsThePath()
    {
        DeviceSimProcess sim;
        QVERIFY2(sim.start({"--count", "1"}), qPrintable(sim.errorString()));
        auto panel = panelFor(sim);
        auto *line = panel->findChild<QLineEdit *>(QStringLiteral("FileLine"));
        // The first pass picks the program and fills the line. The second pass cancels and must
        // leave that text in place.
        for (const bool choose : {true, false}) {
            QString caption;
            QStringList filters;
            // mouseClick does not return until the modal dialog closes, so the dialog is driven
            // from a zero timer that runs inside its event loop.
            QTimer::singleShot(0, [&] {
                QTRY_VERIFY(qobject_cast<QFileDialog *>(QApplication::activeModalWidget()));
                auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                caption = dialog->windowTitle();
                filters = dialog->nameFilters();
                if (!choose)
                    return dialog->reject();
                dialog->selectFile(program);
                // accept() is invoked through the meta-object system.
                QMetaObject::invokeMethod(dialog, "accept");
            });
            QTest::mouseClick(findWidget<QPushButton>(*panel, "BrowseButton"), Qt::LeftButton);
            QCOMPARE(caption, QStringLiteral("Choose a file to open"));
            // Logo pictures are offered beside programs.
            QCOMPARE(filters, (QStringList{"Upgrade File(*.bin)", "Logo Picture(*.gif *.jpg *.bmp)", "Files(*.*)"}));
            QCOMPARE(line->text(), program);   // kept when the dialog is cancelled
        }
    }
};

QTEST_MAIN(TestUpgradePanel)
#include "tst_upgradepanel.moc"
