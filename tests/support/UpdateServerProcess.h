#pragma once
// Runs updateserver (peers/updateserver) for a test or a benchmark, on 127.0.0.1 with a port
// it picks itself, serving a private temporary folder.
//
//     UpdateServerProcess server;
//     server.addFile("fw.bin", QByteArray(1000, 'x'));
//     server.setCatalogue(R"({"123": {"FileName": "fw.bin", "Date": "2024-05-01"}})");
//     QVERIFY2(server.start({"--cut", "/download=100"}), qPrintable(server.errorString()));
//     UpdateServerClient client(server.address());
//     ... exchanges ...
//     QCOMPARE(server.requests().size(), 2);   // what the server received, from its capture
//
// Start and stop it from one thread; if the test dies, the server is ended with it (it runs as a
// PeerProcess).
#include "online/UpdateServerSetting.h"
#include "support/PeerProcess.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct CapturedRequest {
    QString method;
    QString path;
    QList<QPair<QString, QString>> headers;   // as the server kept them (sorted by name)
    QByteArray body;

    // The value of the header, matched without regard to case; null when absent.
    QString header(const QString &name) const;
    bool hasHeader(const QString &name) const;
};

class UpdateServerProcess {
public:
    UpdateServerProcess();
    ~UpdateServerProcess();
    UpdateServerProcess(const UpdateServerProcess &) = delete;
    UpdateServerProcess &operator=(const UpdateServerProcess &) = delete;

    QString folder() const { return m_dir.path(); }
    bool setCatalogue(const QByteArray &json);
    bool addFile(const QString &name, const QByteArray &bytes);
    // A file of this size that takes no room on disk (all zero bytes).
    bool addSparseFile(const QString &name, qint64 size);

    // Starts updateserver with --folder, --listen 127.0.0.1:0, --capture and --log (unless the
    // arguments give them) and waits for its ready line.
    bool start(const QStringList &arguments = {}, int timeoutMs = 15000);
    // Ends it (SIGTERM, then SIGKILL after 5 s); true when it ended cleanly with status 0.
    bool stop() { return m_peer.stop(); }
    // Runs updateserver with these arguments to its end (ProcessRun); its exit code (-1 when it
    // did not end by itself within timeoutMs), standard error in *err.
    static int runToEnd(const QStringList &arguments, QString *err, int timeoutMs = 15000);
    QString errorString() const { return m_error.isEmpty() ? m_peer.errorString() : m_error; }

    UpdateServerAddress address() const;
    quint16 port() const { return m_port; }
    qint64 processId() const { return m_peer.processId(); }

    // Every request captured so far, in arrival order.
    QList<CapturedRequest> requests() const;
    QString log() const { return m_peer.log(); }

    static QString programPath() { return PeerProcess::programPath(QStringLiteral("updateserver")); }

private:
    PeerProcess m_peer{QStringLiteral("updateserver")};
    QTemporaryDir m_dir;
    QTemporaryDir m_work;   // the capture, outside the served folder
    quint16 m_port = 0;
    QString m_error;   // before the server runs; then the peer's
};
