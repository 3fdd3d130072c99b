// The two update-server exchanges against updateserver on loopback: status codes, the version
// answer's bound and names, cut, length-less and silent answers, progress, and the exact bytes
// of the requests as the server received them.
#include "OnlineTestSupport.h"
#include "base/Socket.h"
#include "online/UpdateServerClient.h"
#include "support/UpdateServerProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <thread>
#include <vector>

namespace {

// Registered with every server and named in each download request; it also appears inside
// kDownloadBody.
const char kFile[] = "IPC_V4.02.R12.bin";
// 300 * 1024 + 17 = 307217 bytes.
constexpr int kFileSize = 300 * 1024 + 17;
// The exact bytes askVersion's default arguments must produce for /list;
// requestsCarryOnlyTheFixedBodiesAndHeaders compares them byte for byte, so key order and spacing
// are part of the rule.
const char kListBody[] = R"({"UUID":"0123456789abcdef","DevID":"3450014010010131800","DevType":"IPC","CurVersion":"2012-06-21","Expect":"Latest","Language":"SimpChinese","Manual":"False"})";
// The exact bytes download() below must produce for /download, compared byte for byte in the same
// test.
const char kDownloadBody[] = R"({"UUID":"0123456789abcdef","DevID":"3450014010010131800","FileName":"IPC_V4.02.R12.bin","Date":"2024-05-01","Manual":"False"})";

// Returns the client's code and fills *answer. The three numeric parameters are passed as 0, and
// badParametersSendNothing shows that 3, 2 and -1 in those places are refused with 6.
int askVersion(const UpdateServerClient &client, std::string *answer, const std::string &uuid = "0123456789abcdef",
               const std::string &curVersion = "2012-06-21")
{
    return client.GetVersionInfo(uuid, kTestDevId, 0, curVersion, 0, "SimpChinese", 0, *answer);
}

}   // namespace

// Each test starts its own UpdateServerProcess with the arguments it needs; only m_target and
// m_file are shared, and init empties m_target before each test function and each data row.
class TestUpdateExchange : public QObject {
    Q_OBJECT
private:
    // Folder the download records point into; the tests count its entries to check that no file or
    // temporary file is left.
    QTemporaryDir m_target;
    // The content served as kFile, compared with every completed download.
    QByteArray m_file = patternBytes(kFileSize);

    // Registers m_file and the catalogue, then starts the server with arguments that change its
    // behaviour; it stops at the first step that fails and returns false.
    bool prepare(UpdateServerProcess &server, const QStringList &arguments = {})
    {
        return server.addFile(kFile, m_file) && server.setCatalogue(testCatalogue(kFile))
            && server.start(arguments);
    }
    // The record's program path names the download's destination inside m_target, fw.bin unless a
    // name is given.
    DEV_INFO downloadRecord(const QString &name = QStringLiteral("fw.bin"))
    {
        DEV_INFO record = testRecord("127.0.0.1");
        copyField(record.szProgramPath, m_target.filePath(name).toLocal8Bit());
        return record;
    }
    // A null progress passes an empty DownloadProgress, so no percentages are reported.
    int download(const UpdateServerClient &client, const DEV_INFO &record, ProgressLog *progress)
    {
        return client.StartDownload("0123456789abcdef", kTestDevId, kFile, kTestDate, 0, record,
                                    progress ? progress->callback() : DownloadProgress());
    }

private slots:
    void init()
    {
        // Removes files only, because the tests never create folders in m_target.
        for (const QString &name : folderEntries(m_target.path()))
            QFile::remove(m_target.filePath(name));
    }

    void statusCodes_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("curVersion");
        QTest::addColumn<int>("listCode");
        QTest::addColumn<int>("downloadCode");
        const QString old = QStringLiteral("2012-06-21");
        QTest::newRow("offer") << QStringList() << old << 0 << 0;
        QTest::newRow("204 not older than the catalogue") << QStringList() << QStringLiteral("2024-05-01") << 1 << 0;
        // Each status is forced on both exchanges and gives both the same code.
        for (const int status : {204, 400, 404, 500, 503, 418, 302}) {
            // Mapping traced: 204 -> 1, 400 -> 6, 404 -> 7, 500 -> 4, 503 -> 5, and anything else,
            // here 418 and 302, -> 9.
            const int code = status == 204 ? 1 : status == 400 ? 6
                                           : status == 404     ? 7
                                           : status == 500     ? 4
                                           : status == 503     ? 5
                                                               : 9;
            QTest::newRow(qPrintable(QStringLiteral("%1").arg(status)))
                << QStringList{"--status", QStringLiteral("/list=%1").arg(status), "--status",
                               QStringLiteral("/download=%1").arg(status)}
                << old << code << code;
        }
    }
    void statusCodes()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, curVersion);
        QFETCH(int, listCode);
        QFETCH(int, downloadCode);
        UpdateServerProcess server;
        QVERIFY2(prepare(server, arguments), qPrintable(server.errorString()));
        const UpdateServerClient client(server.address());
        std::string answer;
        QCOMPARE(askVersion(client, &answer, "0123456789abcdef", curVersion.toStdString()), listCode);
        // The answer is left empty exactly when the code is not 0.
        QCOMPARE(answer.empty(), listCode != 0);

        ProgressLog progress;
        QCOMPARE(download(client, downloadRecord(), &progress), downloadCode);
        // A refused download began no transfer: no progress, no file, no temporary file.
        QCOMPARE(progress.percents().isEmpty(), downloadCode != 0);
        // A successful download leaves exactly one entry, the finished file, and no temporary file
        // beside it.
        QCOMPARE(folderEntries(m_target.path()).size(), downloadCode == 0 ? 1 : 0);
        QVERIFY(server.stop());
    }

    void unknownDevIdOrFileIs404()
    {
        UpdateServerProcess server;
        QVERIFY2(prepare(server), qPrintable(server.errorString()));
        const UpdateServerClient client(server.address());
        std::string answer;
        // An unknown DevID on the version request gives 7.
        QCOMPARE(client.GetVersionInfo("x", "999", 0, "2012-06-21", 0, "SimpChinese", 0, answer), 7);
        // A file name missing from the catalogue gives 7 as well, and writes nothing.
        QCOMPARE(client.StartDownload("x", kTestDevId, "other.bin", kTestDate, 0, downloadRecord(), {}), 7);
        QVERIFY(folderEntries(m_target.path()).isEmpty());
    }

    void versionAnswerBound_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("code");
        // 10240 bytes is the largest version answer accepted.
        QTest::newRow("10240 bytes") << 10240 << 0;
        // One byte more is refused with 9.
        QTest::newRow("10241 bytes") << 10241 << 9;
    }
    void versionAnswerBound()
    {
        QFETCH(int, size);
        QFETCH(int, code);
        UpdateServerProcess server;
        QVERIFY2(prepare(server, {"--answer-size", QString::number(size)}), qPrintable(server.errorString()));
        std::string answer;
        QCOMPARE(askVersion(UpdateServerClient(server.address()), &answer), code);
        // An accepted answer arrives whole; a refused one leaves the string empty.
        QCOMPARE(int(answer.size()), code == 0 ? size : 0);
        if (code == 0)
            QVERIFY(QJsonDocument::fromJson(QByteArray::fromStdString(answer)).isObject());
    }

    void missingNames_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("printed");
        // The client prints "<name> not found" on stdout for a name missing from the version
        // answer.
        QTest::newRow("ChangeLog") << QStringList{"--omit", "ChangeLog"} << QByteArray("ChangeLog not found\n");
        // With FileLevel omitted before DevID, DevID is the one printed, so the order is the
        // client's order of checking, not the order of --omit.
        QTest::newRow("first of several") << QStringList{"--omit", "FileLevel", "--omit", "DevID"}
                                          << QByteArray("DevID not found\n");
        // Without a Content-Length the answer reads as empty: the first name is missing.
        QTest::newRow("no Content-Length") << QStringList{"--no-length", "/list"} << QByteArray("FileName not found\n");
    }
    void missingNames()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, printed);
        UpdateServerProcess server;
        QVERIFY2(prepare(server, arguments), qPrintable(server.errorString()));
        std::string answer;
        DebugCapture debug;
        StdoutCapture out;
        // All three rows give 4 and the same debug line, whatever name is missing.
        const int code = askVersion(UpdateServerClient(server.address()), &answer);
        QCOMPARE(out.finish(), printed);
        QCOMPARE(code, 4);
        QCOMPARE(debug.lines(), QStringList{"GetVersionInfo::data Missing!"});
    }

    void brokenTransfers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("listCode");
        QTest::addColumn<int>("downloadCode");
        QTest::addColumn<bool>("someProgress");
        // Cut bodies give 3 on both exchanges; the download's cut comes after some progress was
        // reported.
        QTest::newRow("cut body") << QStringList{"--cut", "/list=40", "--cut", "/download=100000"} << 3 << 3 << true;
        // Without a Content-Length the version answer still gives 0, while the download gives 4
        // and reports only the final -1.
        QTest::newRow("no Content-Length") << QStringList{"--no-length", "/download"} << 0 << 4 << false;
        // A silent body: the head arrived, so progress ends in -1.
        QTest::newRow("silent body") << QStringList{"--slow", "/list=20000", "--slow", "/download=20000"} << 3 << 3 << false;
        // A silent head: nothing arrives, so no progress is reported at all.
        QTest::newRow("silent head") << QStringList{"--delay", "/list=20000", "--delay", "/download=20000"} << 3 << 3 << false;
    }
    void brokenTransfers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, listCode);
        QFETCH(int, downloadCode);
        QFETCH(bool, someProgress);
        UpdateServerProcess server;
        QVERIFY2(prepare(server, arguments), qPrintable(server.errorString()));
        // Short limits make each exchange give up well before the server's 20-second stalls.
        const UpdateServerClient client(server.address(), shortLimits());
        // The shortened limits (one second) end the waits, long before the server's 20 seconds.
        QElapsedTimer timer;
        timer.start();
        std::string answer;
        QCOMPARE(askVersion(client, &answer), listCode);
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
        ProgressLog progress;
        const DEV_INFO record = downloadRecord();
        timer.restart();
        QCOMPARE(download(client, record, &progress), downloadCode);
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));

        const QList<int> percents = progress.percents();
        // A delayed head means no progress call at all; any head that arrived ends the reports
        // with -1, after real percentages only when some of the body came through.
        const bool headArrived = !arguments.contains("--delay");
        QCOMPARE(percents.isEmpty(), !headArrived);
        if (headArrived) {
            QCOMPARE(percents.last(), -1);
            QCOMPARE(percents.size() > 1, someProgress);
        }
        // Neither the file nor its temporary file is left.
        QCOMPARE(folderEntries(m_target.path()), QStringList());
    }

    // A server that trickles its answers, never silent long enough for the silence limits, is cut
    // off by the limit on the whole exchange, and leaves no file.
    void tricklingAnswersEnd()
    {
        UpdateServerProcess server;
        QVERIFY2(prepare(server, {"--answer-size", "10000", "--slow", "/list=1000", "--slow", "/download=1000"}),
                 qPrintable(server.errorString()));
        // The silence limits (3 s) sit above the gaps of the trickle, so only the totals (1.5 s)
        // can end the exchanges.
        ExchangeLimits limits = shortLimits();
        limits.versionSilence = limits.downloadSilence = std::chrono::milliseconds(3000);
        limits.versionTotal = limits.downloadTotal = std::chrono::milliseconds(1500);
        const UpdateServerClient client(server.address(), limits);
        QElapsedTimer timer;
        timer.start();
        std::string answer;
        QCOMPARE(askVersion(client, &answer), 3);
        // The version exchange must end between 1400 and 2900 ms, i.e. near the 1500 ms total and
        // before the 3000 ms silence limit would act.
        QVERIFY2(timer.elapsed() >= 1400 && timer.elapsed() < 2900, qPrintable(QString::number(timer.elapsed())));
        timer.restart();
        QCOMPARE(download(client, downloadRecord(), nullptr), 3);
        // The download may run up to 4000 ms before it is counted as too slow.
        QVERIFY2(timer.elapsed() >= 1400 && timer.elapsed() < 4000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(folderEntries(m_target.path()), QStringList());
    }

    // The waits the exchanges allow by default, each against a server that keeps silent past it:
    // 5 s to connect, 5 s for the answer's head, 5 s of silence in a version answer, 30 s of
    // silence in a download. A connection is left unanswered by a listener whose queue is full.
    void defaultTimeLimits_data()
    {
        QTest::addColumn<QStringList>("arguments");   // empty: the full listener
        QTest::addColumn<bool>("downloading");
        QTest::addColumn<int>("limitMs");
        QTest::newRow("connect") << QStringList() << false << 5000;
        QTest::newRow("answer head") << QStringList{"--delay", "/list=40000"} << false << 5000;
        QTest::newRow("version answer body") << QStringList{"--slow", "/list=40000"} << false << 5000;
        QTest::newRow("download body") << QStringList{"--slow", "/download=40000"} << true << 30000;
    }
    void defaultTimeLimits()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, downloading);
        QFETCH(int, limitMs);
        UpdateServerProcess server;
        proto::Socket full;
        proto::Socket queued;
        UpdateServerAddress address;
        if (arguments.isEmpty()) {
            full = proto::tcpListen(proto::Endpoint{0x7f000001, 0}, 0);
            // This connection fills the listener's queue, so the client's connect is never
            // answered and runs into the connect limit.
            queued = proto::tcpConnect(full.localEndpoint(), 1000);
            QVERIFY(full.valid() && queued.valid());
            address = UpdateServerAddress{"127.0.0.1", full.localEndpoint().port};
        } else {
            QVERIFY2(prepare(server, arguments), qPrintable(server.errorString()));
            address = server.address();
        }
        const UpdateServerClient client(address);
        QElapsedTimer timer;
        timer.start();
        std::string answer;
        const int code = downloading ? download(client, downloadRecord(), nullptr) : askVersion(client, &answer);
        const qint64 elapsed = timer.elapsed();
        QCOMPARE(code, 3);
        // The measured wait must fall in [limit - 100, limit + 3000) ms, e.g. 4900 to 7999 ms for
        // a 5000 ms limit.
        QVERIFY2(elapsed >= limitMs - 100 && elapsed < limitMs + 3000, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    }

    void largeFileReportsEveryPercent()
    {
        // 49,949,673 bytes. Multiplied by 100 for a percentage, any count above 42,949,672 exceeds
        // the 32-bit unsigned range.
        const qint64 size = 42949673LL + 7 * 1000 * 1000;   // past the 32-bit product's limit
        UpdateServerProcess server;
        QVERIFY(server.addSparseFile(kFile, size));
        QVERIFY(server.setCatalogue(testCatalogue(kFile)));
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        ProgressLog progress;
        const DEV_INFO record = downloadRecord();
        QCOMPARE(download(UpdateServerClient(server.address()), record, &progress), 0);
        QList<int> expected;
        for (int p = 1; p <= 100; ++p)
            expected << p;
        // Every percentage from 1 to 100 is reported exactly once, in order.
        QCOMPARE(progress.percents(), expected);
        // Every report carries the record's nIndex.
        QCOMPARE(progress.rows(), QList<int>(100, record.nIndex));
        QCOMPARE(QFileInfo(m_target.filePath("fw.bin")).size(), size);
    }

    void downloadedFileIsTheServersFile()
    {
        UpdateServerProcess server;
        QVERIFY2(prepare(server), qPrintable(server.errorString()));
        QFile old(m_target.filePath("fw.bin"));
        // A stale fw.bin holding "previous" must be replaced by the served file.
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("previous") == 8);
        old.close();
        QCOMPARE(download(UpdateServerClient(server.address()), downloadRecord(), nullptr), 0);
        QFile got(m_target.filePath("fw.bin"));
        QVERIFY(got.open(QIODevice::ReadOnly));
        QVERIFY(got.readAll() == m_file);
        // Only fw.bin remains, so no temporary file is left beside it.
        QCOMPARE(folderEntries(m_target.path()), QStringList{"fw.bin"});
    }

    void requestsCarryOnlyTheFixedBodiesAndHeaders()
    {
        UpdateServerProcess server;
        QVERIFY2(prepare(server), qPrintable(server.errorString()));
        const UpdateServerClient client(server.address());
        std::string answer;
        QCOMPARE(askVersion(client, &answer), 0);
        QCOMPARE(download(client, downloadRecord(), nullptr), 0);

        const QList<CapturedRequest> requests = server.requests();
        // One request for each exchange, in the order they were made.
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].path, QStringLiteral("/list"));
        QCOMPARE(requests[0].body, QByteArray(kListBody));
        QCOMPARE(requests[1].path, QStringLiteral("/download"));
        QCOMPARE(requests[1].body, QByteArray(kDownloadBody));
        for (const CapturedRequest &r : requests) {
            QCOMPARE(r.method, QStringLiteral("POST"));
            QStringList names;
            for (const auto &header : r.headers)
                names << header.first.toLower();
            // Sorted lower-case names make the comparison ignore the headers' case and order.
            names.sort();
            // Nothing else: no Content-Type, no Expect, no Accept.
            QCOMPARE(names, QStringList({"connection", "content-length", "host", "user-agent"}));
            QCOMPARE(r.header("Connection"), QStringLiteral("Keep-Alive"));
            QCOMPARE(r.header("User-Agent"), QStringLiteral("Mozilla/4.0 (compatible; MSIE 5.5; Windows NT 5.0)"));
            // The declared length must equal the body that actually arrived.
            QCOMPARE(r.header("Content-Length"), QString::number(r.body.size()));
            // Host carries the loopback address together with the server's port.
            QCOMPARE(r.header("Host"), QStringLiteral("127.0.0.1:%1").arg(server.port()));
        }
    }

    void valuesAreEscaped()
    {
        UpdateServerProcess server;
        QVERIFY2(prepare(server), qPrintable(server.errorString()));
        // Holds a quote, a backslash, an injected ","DevID":"1 and the control byte 0x01;
        // unescaped, it would add a second DevID to the body.
        const std::string serial = "ab\"c\\d\",\"DevID\":\"1\x01";
        std::string answer;
        // The server parses the body strictly: an answer at all means it stayed valid JSON.
        QCOMPARE(askVersion(UpdateServerClient(server.address()), &answer, serial), 0);
        const QList<CapturedRequest> requests = server.requests();
        QCOMPARE(requests.size(), 1);
        QJsonParseError error;
        const QJsonDocument body = QJsonDocument::fromJson(requests[0].body, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonObject object = body.object();
        // Seven keys, as in kListBody, so the injected text added no key of its own.
        QCOMPARE(object.keys().size(), 7);
        QCOMPARE(object.value("UUID").toString().toStdString(), serial);
        // DevID is still the real one, not the injected "1".
        QCOMPARE(object.value("DevID").toString(), QString::fromLatin1(kTestDevId));
        const QByteArray escapedStart = "{\"UUID\":\"ab\\\"c\\\\d\\\",\\\"DevID\\\":\\\"1\\u0001\","
                                        "\"DevID\":\"3450014010010131800\",\"DevType\":";
        QVERIFY2(requests[0].body.startsWith(escapedStart), requests[0].body.constData());
    }

    void badParametersSendNothing()
    {
        UpdateServerProcess server;
        QVERIFY2(prepare(server), qPrintable(server.errorString()));
        const UpdateServerClient client(server.address());
        std::string answer;
        // Out-of-range numeric parameters are refused with 6 before anything is sent.
        QCOMPARE(client.GetVersionInfo("x", kTestDevId, 3, "2012-06-21", 0, "SimpChinese", 0, answer), 6);
        QCOMPARE(client.GetVersionInfo("x", kTestDevId, 0, "2012-06-21", 2, "SimpChinese", 0, answer), 6);
        QCOMPARE(client.GetVersionInfo("x", kTestDevId, 0, "2012-06-21", 0, "SimpChinese", -1, answer), 6);
        // A body that would not fit the request buffer.
        QCOMPARE(client.GetVersionInfo(std::string(4000, 'u'), kTestDevId, 0, "2012-06-21", 0, "SimpChinese", 0, answer), 6);
        QCOMPARE(client.StartDownload("x", kTestDevId, kFile, kTestDate, 2, downloadRecord(), {}), 6);
        DEV_INFO noPath = downloadRecord();
        copyField(noPath.szProgramPath, "");
        // An empty program path leaves the download nowhere to write, and is refused with 6.
        QCOMPARE(client.StartDownload("x", kTestDevId, kFile, kTestDate, 0, noPath, {}), 6);
        // None of the refusals above reached the server.
        QVERIFY(server.requests().isEmpty());
    }

    void unreachableServerIsANetworkError()
    {
        UpdateServerProcess server;
        QVERIFY2(prepare(server), qPrintable(server.errorString()));
        // The address is kept after the stop, so it points at a port where nothing listens.
        const UpdateServerAddress gone = server.address();
        QVERIFY(server.stop());
        std::string answer;
        const UpdateServerClient client(gone, shortLimits());
        QCOMPARE(askVersion(client, &answer), 3);
        ProgressLog progress;
        QCOMPARE(download(client, downloadRecord(), &progress), 3);
        // A download that never connected reports no progress, not even -1.
        QVERIFY(progress.percents().isEmpty());
    }

    void parallelDownloads()
    {
        UpdateServerProcess server;
        QVERIFY2(prepare(server), qPrintable(server.errorString()));
        const UpdateServerClient client(server.address());
        // Eight threads share one client and one ProgressLog.
        constexpr int kThreads = 8;
        // Starting at -100 makes any thread whose result was never stored fail the check below.
        std::vector<int> codes(kThreads, -100);
        std::vector<std::thread> threads;
        ProgressLog progress;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                // Each thread writes its own file, and its nIndex tells its progress reports apart
                // from the others'.
                DEV_INFO record = downloadRecord(QStringLiteral("fw%1.bin").arg(i));
                record.nIndex = i;
                codes[size_t(i)] = download(client, record, &progress);
            });
        }
        for (std::thread &t : threads)
            t.join();
        for (int i = 0; i < kThreads; ++i) {
            QCOMPARE(codes[size_t(i)], 0);
            QFile got(m_target.filePath(QStringLiteral("fw%1.bin").arg(i)));
            QVERIFY(got.open(QIODevice::ReadOnly));
            QVERIFY(got.readAll() == m_file);
        }
        // Each row's reports rise to 100, whatever the other threads reported meanwhile.
        const QList<int> rows = progress.rows();
        const QList<int> percents = progress.percents();
        for (int i = 0; i < kThreads; ++i) {
            // Within one row's reports each percentage must be above the one before it, and the
            // last must be 100.
            int last = 0;
            for (qsizetype k = 0; k < rows.size(); ++k) {
                if (rows[k] != i)
                    continue;
                QVERIFY(percents[k] > last);
                last = percents[k];
            }
            QCOMPARE(last, 100);
        }
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestUpdateExchange)
#include "tst_updateexchange.moc"
