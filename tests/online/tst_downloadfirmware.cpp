// A device's whole download against updateserver on loopback, and the programs folder: the
// file lands in the device's subfolder and nowhere else, whatever name the server gives.
#include "OnlineTestSupport.h"
#include "online/DownloadFirmware.h"
#include "online/ProgramsFolder.h"
#include "support/UpdateServerProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Name under which the served file is stored and offered; downloads are expected to keep exactly
// this name.
const char kFile[] = "IPC_V4.02.R12.bin";
// Device address; its subfolder under Programs has this same name.
const char kAddress[] = "127.0.0.1";

// Every file and folder below root, as paths relative to it.
QStringList treeOf(const QString &root)
{
    // Recurses into real directories only, so a symlink is listed under its own name but its
    // target's contents are not, and a link that points outside never pulls that place into the
    // tree.
    QStringList out;
    QDir dir(root);
    for (const QFileInfo &entry : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        out << entry.fileName();
        if (entry.isDir() && !entry.isSymLink()) {
            for (const QString &inner : treeOf(entry.filePath()))
                out << entry.fileName() + QLatin1Char('/') + inner;
        }
    }
    // Sorted, so tests can compare whole trees without depending on directory listing order.
    out.sort();
    return out;
}

}   // namespace

class TestDownloadFirmware : public QObject {
    Q_OBJECT
private:
    // Recreated in init for every test function, so each test starts from an empty tree and
    // leftovers from earlier tests cannot make it pass or fail.
    std::unique_ptr<QTemporaryDir> m_root;   // holds "Programs"; anything else here escaped it
    QString m_programs;
    // 200 * 1024 + 3 = 204803 bytes: above the 100 * 1024 maximum used in sizeIsBounded, which is
    // why that refusal quotes FileSize "204803".
    QByteArray m_file = patternBytes(200 * 1024 + 3);

    // Serves m_file under kFile with the catalogue built by testCatalogue; the extra arguments
    // make the server misbehave, and the && chain stops at the first step that fails.
    bool startServer(UpdateServerProcess &server, const QStringList &arguments = {})
    {
        return server.addFile(kFile, m_file) && server.setCatalogue(testCatalogue(kFile))
            && server.start(arguments);
    }

private slots:
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        m_programs = m_root->filePath("Programs");
        // Leaves Programs existing and empty before each test; the device folder for kAddress is
        // then the only thing inside it.
        QVERIFY(resetProgramsFolder(m_programs));
        QVERIFY(createDeviceFolder(m_programs, kAddress));
    }

    void downloadsIntoTheDeviceFolder()
    {
        UpdateServerProcess server;
        QVERIFY2(startServer(server), qPrintable(server.errorString()));
        DEV_INFO record = testRecord(kAddress);
        // A stale value, so the comparison below proves that a successful download overwrites the
        // record's program path.
        copyField(record.szProgramPath, "stale");
        ProgressLog progress;
        const FirmwareDownload result = downloadFirmware(UpdateServerClient(server.address()), record,
                                                         m_programs, progress.callback());
        QCOMPARE(result.code, 0);
        const QString expected = m_programs + "/127.0.0.1/" + kFile;
        QCOMPARE(result.path, expected);
        QCOMPARE(QString::fromLocal8Bit(fieldText(record.szProgramPath)), expected);
        QFile got(expected);
        QVERIFY(got.open(QIODevice::ReadOnly));
        QVERIFY(got.readAll() == m_file);
        // The last progress report after a full download is 100.
        QCOMPARE(progress.percents().last(), 100);
        // Nothing but the downloaded file was created, in the device folder and nowhere else under
        // the root.
        QCOMPARE(treeOf(m_root->path()), QStringList({"Programs", QStringLiteral("Programs/127.0.0.1"),
                                                      QStringLiteral("Programs/127.0.0.1/") + kFile}));
        // The request values came from the record; the download names what the answer named.
        const QList<CapturedRequest> requests = server.requests();
        // Exactly two requests: the version check, then the download.
        QCOMPARE(requests.size(), 2);
        // Every value comes from testRecord; Expect, Language and Manual are fixed by
        // downloadFirmware itself.
        QCOMPARE(requests[0].body, QByteArray(R"({"UUID":"0123456789abcdef","DevID":"3450014010010131800","DevType":"IPC","CurVersion":"2012-06-21","Expect":"Latest","Language":"SimpChinese","Manual":"False"})"));
        // The download request repeats the FileName and Date that the offer named.
        QCOMPARE(requests[1].body, QByteArray(R"({"UUID":"0123456789abcdef","DevID":"3450014010010131800","FileName":"IPC_V4.02.R12.bin","Date":"2024-05-01","Manual":"False"})"));
    }

    void unsafeNamesWriteNothing_data()
    {
        QTest::addColumn<QString>("name");
        // Covers parent references, absolute paths, both separators, a leading dot, a double dot
        // inside a name, and a control byte.
        for (const char *name : {"../escaped.bin", "../../escaped.bin", "..", "/tmp/escaped.bin",
                                 "sub/escaped.bin", "sub\\escaped.bin", ".hidden.bin", "x..y.bin",
                                 "bad\x01name.bin"})
            QTest::newRow(name) << QString::fromLatin1(name);
        // 250 bytes alone would pass isPlainFileName, which accepts up to 255 in tst_onlineparts,
        // so this row depends on the length of the resulting path.
        QTest::newRow("path over 255 bytes") << QString(250, QLatin1Char('n'));
    }
    void unsafeNamesWriteNothing()
    {
        QFETCH(QString, name);
        UpdateServerProcess server;
        // The server would even serve the file under that name: only the client stands between.
        QVERIFY2(startServer(server, {"--answer-file-name", name}), qPrintable(server.errorString()));
        DEV_INFO record = testRecord(kAddress);
        const FirmwareDownload result = downloadFirmware(UpdateServerClient(server.address()), record,
                                                         m_programs, {});
        QCOMPARE(result.code, -1);
        QVERIFY(result.path.isEmpty());
        QCOMPARE(fieldText(record.szProgramPath), QByteArray());
        QCOMPARE(treeOf(m_root->path()), QStringList({"Programs", "Programs/127.0.0.1"}));
        QVERIFY(!QFile::exists("/tmp/escaped.bin"));
        // Only the version request was made: the name is refused before any download is asked for.
        QCOMPARE(server.requests().size(), 1);   // no download was asked for
    }

    void unsafeAddressWritesNothing()
    {
        UpdateServerProcess server;
        QVERIFY2(startServer(server), qPrintable(server.errorString()));
        // Each address fails as a folder name for its own reason: a parent reference, a trailing
        // path part, a host name, or an octet above 255.
        for (const char *address : {"../x", "127.0.0.1/..", "localhost", "127.0.0.256"}) {
            DEV_INFO record = testRecord(address);
            // Folder creation and the download both refuse the same address, so neither path
            // writes anything.
            QVERIFY(!createDeviceFolder(m_programs, address));
            QCOMPARE(downloadFirmware(UpdateServerClient(server.address()), record, m_programs, {}).code, -1);
        }
        QCOMPARE(treeOf(m_root->path()), QStringList({"Programs", "Programs/127.0.0.1"}));
    }

    void deviceFolderLinkedOutsideIsRefused()
    {
        UpdateServerProcess server;
        QVERIFY2(startServer(server), qPrintable(server.errorString()));
        QVERIFY(QDir().mkdir(m_root->filePath("outside")));
        QVERIFY(QFile::link(m_root->filePath("outside"), m_programs + "/127.0.0.2"));
        DEV_INFO record = testRecord("127.0.0.2");
        QCOMPARE(downloadFirmware(UpdateServerClient(server.address()), record, m_programs, {}).code, -1);
        QVERIFY(QDir(m_root->filePath("outside")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    void failuresLeaveNoFile_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("curVersion");
        QTest::addColumn<int>("code");
        // With the record's date equal to the catalogue date, the server answers 204 and
        // downloadFirmware returns 1.
        QTest::newRow("newest (204)") << QStringList() << "2024-05-01" << 1;
        QTest::newRow("not JSON") << QStringList{"--broken-json"} << "2012-06-21" << -1;
        // The server stops after 70000 bytes of the download: code 3, and progress ends at -1.
        QTest::newRow("cut download") << QStringList{"--cut", "/download=70000"} << "2012-06-21" << 3;
        // The download answers 500: code 4.
        QTest::newRow("server error") << QStringList{"--status", "/download=500"} << "2012-06-21" << 4;
    }
    void failuresLeaveNoFile()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, curVersion);
        QFETCH(int, code);
        UpdateServerProcess server;
        QVERIFY2(startServer(server, arguments), qPrintable(server.errorString()));
        DEV_INFO record = testRecord(kAddress);
        // Takes the three dash-separated parts, in order, as BuildTime[0..2]; this is the
        // CurVersion the server compares with the catalogue date.
        const QStringList date = curVersion.split('-');
        for (int i = 0; i < 3; ++i)
            record.DeviceInfo.BuildTime[i] = date[i].toInt();
        ProgressLog progress;
        const FirmwareDownload result = downloadFirmware(UpdateServerClient(server.address()), record,
                                                         m_programs, progress.callback());
        QCOMPARE(result.code, code);
        QVERIFY(result.path.isEmpty());
        QCOMPARE(fieldText(record.szProgramPath), QByteArray());
        QCOMPARE(treeOf(m_root->path()), QStringList({"Programs", "Programs/127.0.0.1"}));
        // Only a cut download has taken bytes, so only it has a last progress value to check.
        if (code == 3)
            QCOMPARE(progress.percents().last(), -1);
    }

    // A server may not make the download larger than its offer, nor offer more than the firmware
    // maximum: refused before a byte is written, whatever the server then sends.
    void sizeIsBounded_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<qint64>("maximum");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("requests");
        // The announced Content-Length is checked against the firmware maximum and then against
        // the offer, both before any byte is written; both requests were still made, so the count
        // is 2.
        QTest::newRow("announces 10 GiB for an offer of 200 KiB") << QStringList{"--announce", "/download=10737418240"}
                                                                  << qint64(kDefaultMaxFirmwareBytes) << 4 << "Content-Length above the firmware maximum" << 2;
        QTest::newRow("announces other than it offered") << QStringList{"--announce", "/download=1000"}
                                                         << qint64(kDefaultMaxFirmwareBytes) << 4 << "Content-Length differs from the offered FileSize" << 2;
        // The offer's FileSize of 204803 exceeds the 100 * 1024 limit, so the download is never
        // requested: code -1 after one request.
        QTest::newRow("offers more than the maximum") << QStringList() << qint64(100 * 1024) << -1
                                                      << "refusing FileSize \"204803\"" << 1;
    }
    void sizeIsBounded()
    {
        QFETCH(QStringList, arguments);
        QFETCH(qint64, maximum);
        QFETCH(int, code);
        QFETCH(QString, reason);
        QFETCH(int, requests);
        UpdateServerProcess server;
        QVERIFY2(startServer(server, arguments), qPrintable(server.errorString()));
        ExchangeLimits limits;
        limits.maxFirmwareBytes = maximum;
        DEV_INFO record = testRecord(kAddress);
        ProgressLog progress;
        // Captures debug output, where the reason for the refusal appears.
        DebugCapture debug;
        const FirmwareDownload result = downloadFirmware(UpdateServerClient(server.address(), limits), record,
                                                         m_programs, progress.callback());
        QCOMPARE(result.code, code);
        QVERIFY2(debug.lines().join('\n').contains(reason), qPrintable(debug.lines().join('\n')));
        QCOMPARE(server.requests().size(), requests);
        QCOMPARE(treeOf(m_root->path()), QStringList({"Programs", "Programs/127.0.0.1"}));
        // Any progress that was reported must be -1, the failure value.
        for (int percent : progress.percents())
            QCOMPARE(percent, -1);   // no byte was taken
    }

    void programsFolder()
    {
        // Emptying keeps the folder and removes everything inside, links without following them.
        QVERIFY(QDir().mkpath(m_programs + "/127.0.0.1/deep/er"));
        QFile file(m_programs + "/127.0.0.1/deep/fw.bin");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QDir().mkdir(m_root->filePath("kept")));
        QVERIFY(QFile::link(m_root->filePath("kept"), m_programs + "/link"));
        QVERIFY(resetProgramsFolder(m_programs));
        // Programs itself survives, and "kept" is still there because the link was removed, not
        // followed.
        QCOMPARE(treeOf(m_root->path()), QStringList({"Programs", "kept"}));

        // A missing folder is created; a second folder for one address is refused.
        QVERIFY(QDir(m_programs).removeRecursively());
        QVERIFY(resetProgramsFolder(m_programs));
        QVERIFY(createDeviceFolder(m_programs, "10.0.0.1"));
        // A second folder for the same address is refused, even though the first creation
        // succeeded.
        QVERIFY(!createDeviceFolder(m_programs, "10.0.0.1"));
        QCOMPARE(deviceFolderPath(m_programs, "10.0.0.1"), m_programs + "/10.0.0.1");
        // An incomplete dotted address has no folder path, which is shown by the empty result.
        QVERIFY(deviceFolderPath(m_programs, "10.0.0").isEmpty());

        // A file where the folder should be is not replaced.
        const QString notAFolder = m_root->filePath("file");
        QFile plain(notAFolder);
        QVERIFY(plain.open(QIODevice::WriteOnly) && plain.write("x") == 1);
        plain.close();
        // A file sitting where the folder should be makes the reset fail, and the file keeps its
        // one byte.
        QVERIFY(!resetProgramsFolder(notAFolder));
        QCOMPARE(QFileInfo(notAFolder).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDownloadFirmware)
#include "tst_downloadfirmware.moc"
