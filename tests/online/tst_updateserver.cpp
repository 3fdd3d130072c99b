// updateserver itself: what it refuses (malformed requests, oversized bodies, bad catalogues and
// options) and that it streams a large file without holding it in memory.
#include "OnlineTestSupport.h"
#include "online/HttpPost.h"
#include "support/UpdateServerProcess.h"

#include <QFile>
#include <QTest>

namespace {

const char kFile[] = "fw.bin";

class StatusSink : public HttpAnswerSink {
public:
    long status = 0;
    qint64 bodyBytes = 0;
    bool head(long answerStatus, int64_t) override
    {
        status = answerStatus;
        return true;
    }
    bool body(const char *, size_t size) override
    {
        bodyBytes += qint64(size);
        return true;
    }
};

long post(const UpdateServerProcess &server, const char *path, const QByteArray &body, qint64 *bytes = nullptr)
{
    HttpPostRequest request;
    request.url = server.address().url(path);
    request.body = body.toStdString();
    StatusSink sink;
    httpPost(request, sink);
    if (bytes)
        *bytes = sink.bodyBytes;
    return sink.status;
}

// Peak resident memory of a process, in KiB, from /proc.
qint64 peakMemoryKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace

class TestUpdateServer : public QObject {
    Q_OBJECT
private slots:
    void refusesMalformedRequests_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<long>("status");
        const QByteArray list = R"({"UUID":"u","DevID":"3450014010010131800","DevType":"IPC","CurVersion":"2012-06-21","Expect":"Latest","Language":"SimpChinese","Manual":"False"})";
        QTest::newRow("list answered") << QByteArray("/list") << list << 200L;
        QTest::newRow("not JSON") << QByteArray("/list") << QByteArray("{") << 400L;
        QTest::newRow("empty") << QByteArray("/list") << QByteArray() << 400L;
        QTest::newRow("deep") << QByteArray("/list") << QByteArray(5000, '[') << 400L;
        QTest::newRow("member missing") << QByteArray("/list") << QByteArray(list).replace(R"(,"Manual":"False")", "") << 400L;
        QTest::newRow("extra member") << QByteArray("/list") << QByteArray(list).replace("}", R"(,"X":"1"})") << 400L;
        QTest::newRow("number value") << QByteArray("/list") << QByteArray(list).replace(R"("UUID":"u")", R"("UUID":1)") << 400L;
        QTest::newRow("bad DevType") << QByteArray("/list") << QByteArray(list).replace("IPC", "XVR") << 400L;
        QTest::newRow("bad CurVersion") << QByteArray("/list") << QByteArray(list).replace("2012-06-21", "2012-6-21") << 400L;
        QTest::newRow("bad Manual") << QByteArray("/list") << QByteArray(list).replace("False", "false") << 400L;
        QTest::newRow("unknown DevID") << QByteArray("/list") << QByteArray(list).replace("3450014010010131800", "1") << 404L;
        QTest::newRow("body over the limit") << QByteArray("/list") << QByteArray(70000, ' ') << 413L;
        const QByteArray download = R"({"UUID":"u","DevID":"3450014010010131800","FileName":"fw.bin","Date":"2024-05-01","Manual":"False"})";
        QTest::newRow("download answered") << QByteArray("/download") << download << 200L;
        QTest::newRow("other date") << QByteArray("/download") << QByteArray(download).replace("2024-05-01", "2024-05-02") << 404L;
        QTest::newRow("other file") << QByteArray("/download") << QByteArray(download).replace("fw.bin", "catalogue.json") << 404L;
        QTest::newRow("path in name") << QByteArray("/download") << QByteArray(download).replace("fw.bin", "../fw.bin") << 404L;
        QTest::newRow("download member missing") << QByteArray("/download") << QByteArray(download).replace(R"("UUID":"u",)", "") << 400L;
    }
    void refusesMalformedRequests()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(long, status);
        UpdateServerProcess server;
        QVERIFY(server.addFile(kFile, "firmware"));
        QVERIFY(server.setCatalogue(testCatalogue(kFile)));
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        QCOMPARE(post(server, path.constData(), body), status);
        QVERIFY(server.stop());
    }

    void refusesBadCataloguesAndOptions_data()
    {
        QTest::addColumn<QByteArray>("catalogue");
        QTest::addColumn<QStringList>("arguments");
        const QByteArray good = testCatalogue(kFile);
        QTest::newRow("not JSON") << QByteArray("{") << QStringList();
        QTest::newRow("missing file") << testCatalogue("gone.bin") << QStringList();
        QTest::newRow("path as file name") << testCatalogue("../fw.bin") << QStringList();
        QTest::newRow("bad date") << QByteArray(good).replace("2024-05-01", "May 2024") << QStringList();
        QTest::newRow("unknown member") << QByteArray(good).replace("\"FileLevel\"", "\"Level\"") << QStringList();
        QTest::newRow("unknown option") << good << QStringList{"--bogus"};
        QTest::newRow("bad listen") << good << QStringList{"--listen", "localhost:80"};
        QTest::newRow("bad status path") << good << QStringList{"--status", "/other=500"};
        QTest::newRow("status 200") << good << QStringList{"--status", "/list=200"};
        QTest::newRow("bad omit") << good << QStringList{"--omit", "Size"};
    }
    void refusesBadCataloguesAndOptions()
    {
        QFETCH(QByteArray, catalogue);
        QFETCH(QStringList, arguments);
        UpdateServerProcess server;
        QVERIFY(server.addFile(kFile, "firmware"));
        QVERIFY(server.setCatalogue(catalogue));
        QString err;
        QCOMPARE(UpdateServerProcess::runToEnd(QStringList{"--folder", server.folder(), "--listen",
                                                           "127.0.0.1:0"} + arguments, &err), 2);
        QVERIFY2(err.startsWith("updateserver: "), qPrintable(err));
    }

    void streamsWithoutHoldingTheFile()
    {
        const qint64 size = 256LL * 1024 * 1024;
        UpdateServerProcess server;
        QVERIFY(server.addSparseFile(kFile, size));
        QVERIFY(server.setCatalogue(testCatalogue(kFile)));
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        qint64 bytes = 0;
        QCOMPARE(post(server, "/download", R"({"UUID":"u","DevID":"3450014010010131800","FileName":"fw.bin","Date":"2024-05-01","Manual":"False"})", &bytes), 200L);
        QCOMPARE(bytes, size);
        const qint64 peak = peakMemoryKiB(server.processId());
        QVERIFY2(peak > 0 && peak < 64 * 1024, qPrintable(QString::number(peak)));
    }
};

QTEST_GUILESS_MAIN(TestUpdateServer)
#include "tst_updateserver.moc"
