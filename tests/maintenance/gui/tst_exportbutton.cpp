// The device panel's Export button and writeToExcel: the table's cells reach the workbook (read
// back with xlrd), cancelling writes nothing, and a failure says so instead of "Export Data
// Successful".
#include "devices/DeviceRowCells.h"
#include "maintenance/DeviceExport.h"
#include "maintenance/xls/XlsOracles.h"
#include "support/gui/PanelDriver.h"

#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

namespace {

SDK_CONFIG_NET_COMMON_V2 searchRecord(int last, const char *mac, const char *version)
{
    SDK_CONFIG_NET_COMMON_V2 r{};
    const uint8_t ip[4] = {192, 168, 1, uint8_t(last)};
    memcpy(r.HostIP, ip, 4);
    r.TCPPort = 34567;
    strcpy(r.Mac, mac);
    strcpy(r.SerialNo, "9f2c41e0aa01b2c3");
    strcpy(r.SoftwareVersion, version);
    r.BuildTime[0] = 2015;
    r.BuildTime[1] = 3;
    r.BuildTime[2] = 7;
    return r;
}

// Answers the next file dialog: accepts path, or cancels when path is empty. Keeps what the
// dialog proposed.
struct FileDialogSeen {
    QString title;
    QStringList filters;
    QStringList proposed;
};

void answerFileDialog(const QString &path, FileDialogSeen *seen)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        seen->title = dialog->windowTitle();
        seen->filters = dialog->nameFilters();
        seen->proposed = dialog->selectedFiles();
        if (path.isEmpty()) {
            dialog->reject();
        } else {
            dialog->selectFile(path);
            static_cast<QDialog *>(dialog)->accept();
        }
    });
    timer->start();
}

}   // namespace

class TestExportButton : public QObject {
    Q_OBJECT
    QTemporaryDir work;
    std::unique_ptr<LeftWidget> panel;

    void pressExport() { QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("ExportBtn")), Qt::LeftButton); }

    // The exported columns of the panel's rows, as the sheet should show them.
    QVector<QStringList> tableRows() const
    {
        QVector<QStringList> rows;
        for (int row = 0; row < panel->model()->rowCount(); ++row) {
            QStringList r;
            for (int column : {COL_IP, COL_PORT, COL_MAC, COL_CLOUDID, COL_VERSION, COL_DATE})
                r << cell(*panel, row, column);
            while (!r.isEmpty() && r.last().isEmpty())
                r.removeLast();
            rows << r;
        }
        return rows;
    }

private slots:
    void initTestCase()
    {
        // A home folder of our own, with the desktop folder the export proposes.
        QVERIFY(QDir(work.path()).mkpath(QStringLiteral("home/Desktop")));
        qputenv("HOME", work.filePath(QStringLiteral("home")).toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
        qputenv("QUILLMARK_CONFIG", work.filePath(QStringLiteral("no-Config.ini")).toUtf8());
        qputenv("QUILLMARK_SEARCHDESTINATIONS", "127.0.0.1:9");   // never searched here
        panel = std::make_unique<LeftWidget>();
        panel->fillDeviceTable(searchRecord(10, "00:12:31:a0:0b:01", "V4.02.R11"));
        panel->fillDeviceTable(searchRecord(11, "00:12:31:a0:0b:02", ""));   // no version, no date
        panel->fillDeviceTable(searchRecord(12, "00:12:31:a0:0b:03", "V4.03.R11"));
        panel->model()->item(2, COL_CLOUDID)->setText(QString::fromUtf8("摄像机-Камера"));
        panel->model()->item(1, COL_STATUS)->setText(QStringLiteral("not exported"));
    }

    void exportsTheTable()
    {
        const QString file = work.filePath(QStringLiteral("Data.xls"));
        MessageBoxCollector boxes;
        FileDialogSeen dialog;
        answerFileDialog(file, &dialog);
        pressExport();
        QTRY_COMPARE(boxes.seen, QStringList{QStringLiteral("Prompt|Export Data Successful")});
        QCOMPARE(dialog.title, QStringLiteral("Save File"));
        QCOMPARE(dialog.filters, (QStringList{QStringLiteral("Excel (*.xls)"), QStringLiteral("CSV (*.csv)")}));
        QCOMPARE(dialog.proposed.value(0), work.filePath(QStringLiteral("home/Desktop/Data.xls")));

        QString error;
        QVector<ReadSheet> book = readWithXlrd(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVector<QStringList> expected{deviceExportHeaders()};
        expected += tableRows();
        QCOMPARE(book.value(0).rows, expected);
        QCOMPARE(book.value(0).rows.value(2).size(), 4);   // empty HW and date cells

        // writeToExcel appends one row to the same file.
        QVERIFY(panel->writeToExcel(2, file));
        QVERIFY(!panel->writeToExcel(3, file));
        book = readWithXlrd(file, &error);
        expected << tableRows().value(2);
        QCOMPARE(book.value(0).rows, expected);
    }

    void cancelWritesNothing()
    {
        MessageBoxCollector boxes;
        FileDialogSeen dialog;
        answerFileDialog(QString(), &dialog);
        pressExport();   // returns when the export has ended: a box would have come within it
        QTRY_VERIFY(!dialog.title.isEmpty());
        QCOMPARE(boxes.seen, QStringList());
    }

    void failureNamesTheFile()
    {
        const QString file = work.filePath(QStringLiteral("notes.xls"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("my notes");
        f.close();
        MessageBoxCollector boxes;
        FileDialogSeen dialog;
        answerFileDialog(file, &dialog);
        pressExport();
        QTRY_COMPARE(boxes.seen.size(), 1);
        QVERIFY2(boxes.seen[0].startsWith(QStringLiteral("Error|")) && boxes.seen[0].contains(file),
                 qPrintable(boxes.seen[0]));
        QVERIFY(QFile(file).open(QIODevice::ReadOnly));
        QCOMPARE(QFile(file).size(), qint64(8));
    }

    void cleanupTestCase() { panel.reset(); }
};

QTEST_MAIN(TestExportButton)
#include "tst_exportbutton.moc"
