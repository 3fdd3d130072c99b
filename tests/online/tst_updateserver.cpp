// updateserver itself: what it refuses (malformed requests, oversized bodies, bad catalogues and
// options) and that it streams a large file without holding it in memory.
#include "OnlineTestSupport.h"
#include "base/Socket.h"
#include "online/HttpPost.h"
#include "support/UpdateServerProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The firmware file every test places in the server's folder and names in its catalogue; the
// download requests ask for it by this name.
const char kFile[] = "fw.bin";
// A complete, valid /download request body for kFile. The refusal rows build their own copy, so
// the two must stay in step.
const char kDownloadBody[] = R"({"UUID":"u","DevID":"3450014010010131800","FileName":"fw.bin","Date":"2024-05-01","Manual":"False"})";

// Keeps only the answer's status and a running count of body bytes, dropping the content, so a
// very large download can be measured without being stored.
class StatusSink : public HttpAnswerSink {
public:
    // Stays 0 unless head() is called, so post() returns 0 when no answer head arrived.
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

// Posts body to path on the running server and returns the HTTP status, or 0 if no head came. When
// bytes is given, it receives the number of body bytes that arrived.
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
    // VmHWM in /proc/<pid>/status is the process's resident high-water mark, reported in kB, so it
    // covers memory that was held earlier and later freed.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // mid(6) skips the "VmHWM:" label; the first space-separated field after it is the number,
        // and the trailing "kB" unit is dropped.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// A TCP connection from source (host order, a loopback address) to 127.0.0.1:port, given up after
// waitMs; -1 when it did not stand by then.
int connectFrom(uint32_t source, uint16_t port, int waitMs = 200)
{
    // The socket is non-blocking, so connect() returns at once with EINPROGRESS and the wait below
    // is bounded by waitMs rather than by the kernel's connect time-out.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(source);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding before connect fixes the source address, so every connection can come from a chosen
    // loopback address and the server sees that many distinct clients.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    if (::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
        pollfd p{fd, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        // An in-progress connect counts only once the socket turns writable within waitMs and
        // SO_ERROR reports no error. Any other outcome closes the descriptor and returns -1. The
        // returned descriptor stays non-blocking.
        if (errno != EINPROGRESS || ::poll(&p, 1, waitMs) != 1
            || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

// What arrives on fd within waitMs (up to its end).
QByteArray receivedOn(int fd, int waitMs)
{
    QByteArray text;
    QElapsedTimer timer;
    timer.start();
    char buffer[4096];
    // Each poll waits only for the time left, so the whole read is bounded by waitMs even when
    // data arrives in many pieces.
    while (timer.elapsed() < waitMs) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(waitMs - timer.elapsed())) != 1)
            break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // 0 means the peer ended the connection and a negative value means an error; either one
        // ends the read with whatever arrived so far.
        if (n <= 0)
            break;
        text.append(buffer, qsizetype(n));
    }
    return text;
}

}   // namespace

// Each test starts its own server process with a fresh folder and catalogue, so the rows share no
// state.
class TestUpdateServer : public QObject {
    Q_OBJECT
private slots:
    // Most rows start from a valid /list or /download body and change one thing. That way, the
    // status shows how the server treats that single change: 200 accepted, 400 malformed, 404
    // well-formed but unknown, 413 too large.
    void refusesMalformedRequests_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<long>("status");
        const QByteArray list = R"({"UUID":"u","DevID":"3450014010010131800","DevType":"IPC","CurVersion":"2012-06-21","Expect":"Latest","Language":"SimpChinese","Manual":"False"})";
        QTest::newRow("list answered") << QByteArray("/list") << list << 200L;
        QTest::newRow("not JSON") << QByteArray("/list") << QByteArray("{") << 400L;
        QTest::newRow("empty") << QByteArray("/list") << QByteArray() << 400L;
        // 5000 opening brackets nest far deeper than any real request, so the parser must refuse
        // them with 400.
        QTest::newRow("deep") << QByteArray("/list") << QByteArray(5000, '[') << 400L;
        QTest::newRow("member missing") << QByteArray("/list") << QByteArray(list).replace(R"(,"Manual":"False")", "") << 400L;
        // An unexpected member is refused just like a missing one, so the set of members must
        // match exactly.
        QTest::newRow("extra member") << QByteArray("/list") << QByteArray(list).replace("}", R"(,"X":"1"})") << 400L;
        QTest::newRow("number value") << QByteArray("/list") << QByteArray(list).replace(R"("UUID":"u")", R"("UUID":1)") << 400L;
        QTest::newRow("bad DevType") << QByteArray("/list") << QByteArray(list).replace("IPC", "XVR") << 400L;
        QTest::newRow("bad CurVersion") << QByteArray("/list") << QByteArray(list).replace("2012-06-21", "2012-6-21") << 400L;
        QTest::newRow("bad Manual") << QByteArray("/list") << QByteArray(list).replace("False", "false") << 400L;
        // Non-ASCII text that is valid UTF-8 is accepted; the next three rows show that invalid
        // byte sequences and an escaped lone surrogate are refused.
        QTest::newRow("UTF-8 text answered") << QByteArray("/list") << QByteArray(list).replace("SimpChinese", "\xe4\xb8\xad\xe6\x96\x87") << 200L;
        QTest::newRow("not UTF-8") << QByteArray("/list") << QByteArray(list).replace("SimpChinese", "Simp\xff") << 400L;
        QTest::newRow("overlong UTF-8") << QByteArray("/list") << QByteArray(list).replace(R"("UUID":"u")", "\"UUID\":\"\xc0\xaf\"") << 400L;
        QTest::newRow("lone surrogate escaped") << QByteArray("/list") << QByteArray(list).replace(R"("UUID":"u")", R"("UUID":"\udc00")") << 400L;
        // A syntactically valid request for a DevID the catalogue does not list is a 404, not a
        // 400.
        QTest::newRow("unknown DevID") << QByteArray("/list") << QByteArray(list).replace("3450014010010131800", "1") << 404L;
        // Spaces alone are not JSON, but the size check comes first: 413 here means the body
        // length is judged before its content is parsed.
        QTest::newRow("body over the limit") << QByteArray("/list") << QByteArray(70000, ' ') << 413L;
        const QByteArray download = R"({"UUID":"u","DevID":"3450014010010131800","FileName":"fw.bin","Date":"2024-05-01","Manual":"False"})";
        QTest::newRow("download answered") << QByteArray("/download") << download << 200L;
        QTest::newRow("other date") << QByteArray("/download") << QByteArray(download).replace("2024-05-01", "2024-05-02") << 404L;
        QTest::newRow("other file") << QByteArray("/download") << QByteArray(download).replace("fw.bin", "catalogue.json") << 404L;
        // A name with a path part is refused with the same 404 as an unknown file, so files
        // outside the folder cannot be reached by name.
        QTest::newRow("path in name") << QByteArray("/download") << QByteArray(download).replace("fw.bin", "../fw.bin") << 404L;
        QTest::newRow("download member missing") << QByteArray("/download") << QByteArray(download).replace(R"("UUID":"u",)", "") << 400L;
        QTest::newRow("download not UTF-8") << QByteArray("/download") << QByteArray(download).replace(R"("UUID":"u")", "\"UUID\":\"\xed\xa0\x80\"") << 400L;
    }
    // The catalogue always lists kFile, so only the request body decides the status.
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

    // Each row must stop the server at start-up, either because of the catalogue in its folder or
    // because of the extra command-line arguments.
    void refusesBadCataloguesAndOptions_data()
    {
        QTest::addColumn<QByteArray>("catalogue");
        QTest::addColumn<QStringList>("arguments");
        const QByteArray good = testCatalogue(kFile);
        QTest::newRow("not JSON") << QByteArray("{") << QStringList();
        // The catalogue names a file that is not in the folder; the next row names one through a
        // path.
        QTest::newRow("missing file") << testCatalogue("gone.bin") << QStringList();
        QTest::newRow("path as file name") << testCatalogue("../fw.bin") << QStringList();
        QTest::newRow("bad date") << QByteArray(good).replace("2024-05-01", "May 2024") << QStringList();
        QTest::newRow("unknown member") << QByteArray(good).replace("\"FileLevel\"", "\"Level\"") << QStringList();
        QTest::newRow("unknown option") << good << QStringList{"--bogus"};
        QTest::newRow("bad listen") << good << QStringList{"--listen", "localhost:80"};
        // The rows for --status show that it accepts only known paths and refuses 200 as a forced
        // status.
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
        // The server runs to its end rather than serving. Exit code 2 together with a message
        // prefixed by the program name is what every refusal must produce.
        QCOMPARE(UpdateServerProcess::runToEnd(QStringList{"--folder", server.folder(), "--listen",
                                                           "127.0.0.1:0"}
                                                   + arguments,
                                               &err),
                 2);
        QVERIFY2(err.startsWith("updateserver: "), qPrintable(err));
    }

    // Byte ranges are defined for GET only (RFC 9110, 14.2): both requests are POSTs, so whatever
    // Range a download tool sends, the answer is the whole file with its whole length. Checked
    // with curl, which holds what came against what the head announced.
    void rangeIsIgnored_data()
    {
        // The ranges cover a prefix, an open-ended offset, a suffix, a start past the file's end
        // and a multi-range; every one must still yield the whole file.
        QTest::addColumn<QString>("range");
        QTest::newRow("first bytes") << "0-3";
        QTest::newRow("from an offset") << "2-";
        QTest::newRow("the last bytes") << "-3";
        QTest::newRow("past the end") << "5000-";
        QTest::newRow("two ranges") << "0-1,4-5";
    }
    void rangeIsIgnored()
    {
        QFETCH(QString, range);
        // 300000 bytes is large enough to be sent in many pieces, so any offset or cut would show
        // in the compared output.
        const QByteArray firmware = patternBytes(300000);
        UpdateServerProcess server;
        QVERIFY(server.addFile(kFile, firmware));
        QVERIFY(server.setCatalogue(testCatalogue(kFile)));
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        QTemporaryDir dir;
        const QString out = dir.filePath("out.bin");
        QProcess curl;
        // With a request body curl turns --range into Content-Range (an upload's): the header is given as is.
        curl.start("curl", {"--silent", "--show-error", "--noproxy", "*", "--header", "Range: bytes=" + range, "--output", out,
                            "--write-out", "%{http_code} %{size_download}", "--data-binary", kDownloadBody,
                            QString::fromStdString(server.address().url("/download"))});
        QVERIFY(curl.waitForFinished(30000));
        QCOMPARE(curl.exitCode(), 0);
        // The write-out gives the status and the number of bytes curl received; for example "200
        // 300000" means the full length arrived despite the Range header.
        QCOMPARE(QString::fromLatin1(curl.readAllStandardOutput()), QString("200 %1").arg(firmware.size()));
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == firmware);
        QVERIFY(server.stop());
    }

    // Requests written at once on one connection (pipelined): the first is answered whole, with
    // "Connection: close", and the connection ends at once and cleanly (no reset, no keep-alive
    // wait), so the client knows to send the others again; on connections of their own they are
    // answered. Real sockets.
    // Clients that send half a request and stop, or nothing at all, hold up nobody else: 300 of
    // them from as many addresses and 1000 from one address, and a request from elsewhere is
    // still answered at once. The half requests end after the whole-request time with 408; one
    // address holds at most 16 connections (more are answered 503 and closed).
    void slowAndIdleClientsHoldUpNobody()
    {
        UpdateServerProcess server;
        QVERIFY(server.addFile(kFile, patternBytes(1000)));
        QVERIFY(server.setCatalogue(testCatalogue(kFile)));
        // A request time of 3000 ms makes the half requests expire during the test. The 5000 ms
        // read of a slow connection below leaves room for the 408.
        QVERIFY2(server.start({"--request-time", "3000"}), qPrintable(server.errorString()));
        // The request line and one header, with no blank line ending the head, so the server keeps
        // waiting for the rest.
        static const char halfRequest[] = "POST /list HTTP/1.1\r\nHost: x\r\n";
        const ssize_t halfLength = ssize_t(sizeof halfRequest - 1);
        std::vector<int> slow;
        for (uint32_t i = 0; i < 300; ++i) {
            // This spreads 300 clients over distinct loopback sources. i = 0 gives 0x7f010001, i =
            // 199 gives 0x7f0100c8, i = 200 gives 0x7f010101, so no source exceeds the per-address
            // limit.
            const int fd = connectFrom(0x7f010000 + ((i / 200) << 8) + 1 + i % 200, server.port());
            if (fd >= 0 && ::send(fd, halfRequest, size_t(halfLength), MSG_NOSIGNAL) == halfLength)
                slow.push_back(fd);
        }
        std::vector<int> idle;
        for (int i = 0; i < 1000; ++i) {
            // A 20 ms wait keeps 1000 attempts short; the ones that never connect are left out of
            // idle.
            const int fd = connectFrom(0x7f090909, server.port(), 20);
            if (fd >= 0)
                idle.push_back(fd);
        }
        QElapsedTimer timer;
        timer.start();
        const QByteArray list = R"({"UUID":"u","DevID":"3450014010010131800","DevType":"IPC","CurVersion":"2012-06-21","Expect":"Latest","Language":"SimpChinese","Manual":"False"})";
        // This request comes from the default loopback address, not from any of the slow or idle
        // sources, and must still be answered.
        QCOMPARE(post(server, "/list", list), 200L);
        const qint64 answeredMs = timer.elapsed();
        // The last idle connection from 0x7f090909 is far past the 16 one address may hold, so the
        // server should answer it 503 and close it.
        const QByteArray refused = idle.empty() ? QByteArray() : receivedOn(idle.back(), 1000);
        // The first slow connection should be cut with 408 once its 3000 ms request time runs out,
        // within this 5000 ms read.
        const QByteArray cut = slow.empty() ? QByteArray() : receivedOn(slow.front(), 5000);
        for (int fd : slow)
            ::close(fd);
        for (int fd : idle)
            ::close(fd);
        // The bound is below the 3000 ms request time, so the answer could not have waited for the
        // half requests to expire.
        QVERIFY2(answeredMs < 2000, qPrintable(QStringLiteral("answered after %1 ms").arg(answeredMs)));
        QCOMPARE(slow.size(), size_t(300));
        QVERIFY2(refused.startsWith("HTTP/1.1 503 "), refused.constData());
        QVERIFY2(cut.startsWith("HTTP/1.1 408 "), cut.constData());
        QVERIFY2(server.log().contains(QStringLiteral("POST /list 200 from 127.0.0.1:")), qPrintable(server.log()));
        QVERIFY(server.stop());
    }

    void pipelinedRequestsEndTheConnectionCleanly()
    {
        // 100000 bytes makes the first answer long enough that trailing data from the other two
        // requests would show in the body comparison.
        const QByteArray firmware = patternBytes(100000);
        UpdateServerProcess server;
        QVERIFY(server.addFile(kFile, firmware));
        QVERIFY(server.setCatalogue(testCatalogue(kFile)));
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        const QByteArray list = R"({"UUID":"u","DevID":"3450014010010131800","DevType":"IPC","CurVersion":"2012-06-21","Expect":"Latest","Language":"SimpChinese","Manual":"False"})";
        // Each request asks for keep-alive; extra carries additional header lines, such as a
        // Range, placed before the Content-Length.
        auto request = [](const char *path, const QByteArray &body, const char *extra) {
            return QByteArray("POST ") + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Keep-Alive\r\n" + extra
                 + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        };
        // Everything the server sends on one connection, how it ended and when.
        struct Exchange {
            QByteArray received;
            proto::IoStatus end = proto::IoStatus::Ok;
            qint64 ms = 0;
        };
        // Reads until the server ends the connection or 15000 ms pass without data. If the connect
        // or send fails, the result is left with Ok and nothing received, which no check below
        // accepts.
        const auto exchange = [&](const QByteArray &requests) {
            Exchange e;
            QElapsedTimer timer;
            timer.start();
            const proto::Socket socket = proto::tcpConnect(proto::Endpoint{0x7f000001, server.port()}, 5000);
            if (!socket.valid() || proto::sendAll(socket, requests.constData(), size_t(requests.size()), proto::Deadline(5000)) != proto::IoStatus::Ok)
                return e;
            char buffer[65536];
            for (;;) {
                size_t got = 0;
                e.end = proto::receiveSome(socket, buffer, sizeof buffer, &got, proto::Deadline(15000));
                if (e.end != proto::IoStatus::Ok)
                    break;
                e.received.append(buffer, qsizetype(got));
            }
            e.ms = timer.elapsed();
            return e;
        };
        // The body is everything after the first blank line, so any bytes the server sent after
        // the first answer become part of it.
        const auto bodyOf = [](const QByteArray &answer) {
            const qsizetype headEnd = answer.indexOf("\r\n\r\n");
            return headEnd < 0 ? QByteArray() : answer.mid(headEnd + 4);
        };

        // Three requests in one write: a ranged download, a list, then a download. Only the first
        // may be answered.
        const Exchange first = exchange(request("/download", kDownloadBody, "Range: bytes=10-19\r\n")
                                        + request("/list", list, "") + request("/download", kDownloadBody, ""));
        QCOMPARE(first.end, proto::IoStatus::Closed);
        // This is well below the 15000 ms receive deadline, so the connection ended by itself
        // rather than lingering for keep-alive.
        QVERIFY2(first.ms < 3000, qPrintable(QStringLiteral("%1 ms").arg(first.ms)));
        QVERIFY2(first.received.startsWith("HTTP/1.1 200 OK\r\n"), first.received.left(200).constData());
        QVERIFY(first.received.left(first.received.indexOf("\r\n\r\n")).contains("Connection: close"));
        QVERIFY(bodyOf(first.received) == firmware);   // the whole file, and nothing after it

        // Each follow-up request on a connection of its own is answered and then closed as well.
        const Exchange second = exchange(request("/list", list, ""));
        QCOMPARE(second.end, proto::IoStatus::Closed);
        QVERIFY2(bodyOf(second.received).startsWith("{\"ChangeLog\""), second.received.constData());
        const Exchange third = exchange(request("/download", kDownloadBody, ""));
        QVERIFY(bodyOf(third.received) == firmware);
        QVERIFY(server.stop());
    }

    void streamsWithoutHoldingTheFile()
    {
        // 256 MiB is four times the 64 MiB memory bound checked below, so a server that buffered
        // the file would exceed it.
        const qint64 size = 256LL * 1024 * 1024;
        UpdateServerProcess server;
        // A sparse file takes almost no disk space, yet it is read back at its full length.
        QVERIFY(server.addSparseFile(kFile, size));
        QVERIFY(server.setCatalogue(testCatalogue(kFile)));
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        qint64 bytes = 0;
        QCOMPARE(post(server, "/download", R"({"UUID":"u","DevID":"3450014010010131800","FileName":"fw.bin","Date":"2024-05-01","Manual":"False"})", &bytes), 200L);
        QCOMPARE(bytes, size);
        // The peak is read after the download, so it includes the memory used while streaming.
        const qint64 peak = peakMemoryKiB(server.processId());
        // 64 * 1024 KiB is 64 MiB. A result of -1 or 0 (unreadable status) also fails.
        QVERIFY2(peak > 0 && peak < 64 * 1024, qPrintable(QString::number(peak)));
    }
};

QTEST_GUILESS_MAIN(TestUpdateServer)
#include "tst_updateserver.moc"
