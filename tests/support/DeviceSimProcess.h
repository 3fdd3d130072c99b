#pragma once
// Runs devicesim (the simulated device fleet) for a test.
//
// Link it: in tests/<subsystem>/<name>.cmake,
//     quillmark_test(NAME test_x SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_x.cpp
//                    LIBS quillmark_test_support)
//
// Every instance claims its own loopback range 127.X.0.0/16 (a lock file under the temporary
// folder), so tests may run in parallel: the search socket is 127.X.0.1 on a free port and the
// generated devices sit at 127.X.1.10, 127.X.1.11, ... Everything stays on loopback.
//
//     DeviceSimProcess sim;
//     sim.setAdminPassword("secret");     // optional; never put a password among arguments
//     QVERIFY2(sim.start({"--count", "4", "--set", "2:{\"faults\":{\"busy\":true}}"}),
//              qPrintable(sim.errorString()));
//     ... search sim.searchDestination(), log in to sim.deviceAddress(0) port 34567 ...
//     QVERIFY(sim.waitForLog("LOGIN user=admin"));
//     QVERIFY(sim.stop());      // true when the simulator ended cleanly (no crash)
//
// Start and stop it from one thread that lives as long as the simulator should: if that thread
// (or the whole test) dies, the simulator is ended with it (it runs as a PeerProcess).
//
// start() hands each "--set INDEX:JSON" to devicesim as INDEX:@FILE (a file of its own), so no
// password or key shows among the arguments; it adds --base and --search for the claimed range
// unless the arguments give them, and
// --log to a private file (log() and waitForLog() read it). startWithFleet() writes a JSON
// fleet file first; rangePrefix() (known from construction on) puts its addresses inside the
// claimed range (the --search start() adds wins over the file's).
#include "support/PeerProcess.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class DeviceSimProcess {
public:
    DeviceSimProcess();
    ~DeviceSimProcess();
    DeviceSimProcess(const DeviceSimProcess &) = delete;
    DeviceSimProcess &operator=(const DeviceSimProcess &) = delete;

    // The admin password of generated devices for the next start(), handed over in the
    // environment (arguments are visible to every user of the machine).
    void setAdminPassword(const QString &password) { m_adminPassword = password; }
    // The next start() runs devicesim with at most this many open descriptors (its soft and
    // hard limit; 0: the test's own limits).
    void setDescriptorLimit(int limit) { m_peer.setDescriptorLimit(limit); }
    // Device keys pinned by this test process: unless a file is given here, every start() points
    // QUILLMARK_KNOWNDEVICESFILE at an empty file of its own, since a new simulator process has
    // new device keys. With a file given, pins are kept across starts (to test pinning).
    void setKnownDevicesFile(const QString &path) { m_knownDevicesFile = path; }
    QString knownDevicesFile() const;
    // Whether the next start() gives every device a user's one salt (--shared-salts, the default):
    // the fleet and the test then derive a user's password keys once, not once per device, at
    // the protocol's full cost. False: a salt of its own per device, as devices have.
    void setSharedSalts(bool shared) { m_sharedSalts = shared; }
    // Starts devicesim with these arguments and waits for its ready line.
    bool start(const QStringList &arguments, int timeoutMs = 15000);
    // Writes fleetJson to a file and starts with --fleet FILE plus the arguments.
    bool startWithFleet(const QByteArray &fleetJson, const QStringList &arguments = {},
                        int timeoutMs = 15000);
    // Ends the simulator (SIGTERM, then SIGKILL after 5 s). True when it had been running and
    // ended cleanly with status 0.
    bool stop();
    bool isRunning() const { return m_peer.isRunning(); }
    // The running simulator's process id (0 when none runs).
    qint64 processId() const { return m_peer.processId(); }
    QString errorString() const { return m_error.isEmpty() ? m_peer.errorString() : m_error; }

    // "127.X", the claimed range; addresses a test puts in a fleet file should start with it.
    QString rangePrefix() const;
    // The address devicesim's search socket listens on and its port, "127.X.0.1:port".
    QString searchDestination() const;
    QString searchAddress() const { return m_searchAddress; }
    quint16 searchPort() const { return m_searchPort; }
    // Address of the index-th generated device (default base 127.X.1.10).
    QString deviceAddress(int index) const;

    // The simulator's log so far (what each device received and answered).
    QString log() const { return m_peer.log(); }
    // Waits until the log contains text; false after timeoutMs.
    bool waitForLog(const QString &text, int timeoutMs = 5000) const { return m_peer.waitForLog(text, timeoutMs); }
    // Waits until the fleet has derived every user's password keys (log-ins that come earlier
    // wait for their user's); false after timeoutMs.
    bool waitForKeys(int timeoutMs = 60000) const { return waitForLog(QStringLiteral("keys ready"), timeoutMs); }
    // Waits until device index, having restarted after log position mark (log().size() taken
    // before the operation), is up again; false after timeoutMs.
    bool waitForRestart(int index, qsizetype mark, int timeoutMs = 10000) const;
    // Standard error of the process (messages about bad options and the like).
    QString standardError() { return m_peer.standardError(); }

private:
    bool claimRange();

    PeerProcess m_peer{QStringLiteral("devicesim")};
    QTemporaryDir m_dir;
    QString m_knownDevicesFile;
    int m_lockFd = -1;
    int m_range = -1;
    QString m_searchAddress;
    quint16 m_searchPort = 0;
    QString m_error;   // before the simulator runs (the range, the fleet file); then the peer's
    QString m_adminPassword;
    bool m_sharedSalts = true;
};
