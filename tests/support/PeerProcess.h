#pragma once
// Runs one of our peers (devicesim, updateserver, wsdresponder) beside a test: starts it, waits
// for its ready line, keeps its log and standard error, and stops it. Every peer writes the line
// "NAME ready: ..." on standard output once it listens, and takes --log FILE.
//
//     PeerProcess responder(QStringLiteral("wsdresponder"));
//     QVERIFY2(responder.start({"--listen", "127.0.0.1:0", "--devices", file},
//                              QRegularExpression("ready: (\\S+),")),
//              qPrintable(responder.errorString()));
//     const QString at = responder.readyMatch().captured(1);
//     ... QVERIFY(responder.waitForLog("Probe")) ...
//     QVERIFY(responder.stop());   // true when it ended cleanly (status 0, no crash)
//
// Start and stop it from one thread that lives as long as the peer should: if that thread (or
// the whole test) dies, the peer is ended with it. DeviceSimProcess and UpdateServerProcess build
// on it with what their peer needs (loopback ranges, fleets; served files, captured requests).
// For a program run to its end, see ProcessRun.
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class PeerProcess {
public:
    // program: a program of this build (bin/, beside the tests' own), or a path.
    explicit PeerProcess(QString program);
    ~PeerProcess();   // stop()
    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;

    // Changes to the test's environment for the next start(): "NAME=value" sets NAME, "NAME"
    // alone removes it. Secrets go here, never among the arguments (visible to every user).
    void setEnvironment(const QStringList &changes) { m_environment = changes; }
    // The next start() runs the peer with at most this many open descriptors (its soft and hard
    // limit; 0: the test's own limits).
    void setDescriptorLimit(int limit) { m_descriptorLimit = limit; }

    // Starts the program with arguments, plus --log to a private file unless they name one, and
    // waits until a line of its standard output matches ready. False, with errorString(), when
    // it did not start, ended first or was not ready within timeoutMs (it is then stopped).
    bool start(const QStringList &arguments, const QRegularExpression &ready, int timeoutMs = 15000);
    // Ends it (SIGTERM, then SIGKILL after 5 s). True when it had been running and ended cleanly
    // with status 0; otherwise errorString() says how it ended, with its standard error.
    bool stop();
    bool isRunning() const;
    qint64 processId() const;   // 0 when none runs
    // The ready line's match (its captures: the address and port the peer took).
    QRegularExpressionMatch readyMatch() const { return m_ready; }
    QString errorString() const { return m_error; }
    // Its standard error so far.
    QString standardError();

    // The log file: the one the arguments named, else the private one start() hands over.
    QString logPath() const;
    QString log() const;
    // Waits until the log contains text; false after timeoutMs.
    bool waitForLog(const QString &text, int timeoutMs = 5000) const;

    // A program of this build: $QUILLMARK_BIN/name (as ctest sets it), else bin/ of the build
    // tree the test runs from.
    static QString programPath(const QString &name);

private:
    QString m_program;
    QString m_name;
    std::unique_ptr<QProcess> m_process;
    QTemporaryDir m_dir;
    QString m_logPath;   // named by the arguments
    QStringList m_environment;
    int m_descriptorLimit = 0;
    QRegularExpressionMatch m_ready;
    QString m_error;
    QByteArray m_stderr;
};
