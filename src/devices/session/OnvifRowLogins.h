#pragma once
// Logs ONVIF rows of a device table in off the user-interface thread, side by side, and hands
// each row's outcome back on the thread that owns this object (the device panel's).
//
//     auto *logins = new OnvifRowLogins(panel, panel);
//     connect(logins, &OnvifRowLogins::rowDone, panel, &Panel::showOnvifLogin);
//     logins->start({3, 5}, "admin", password);   // returns at once
//
// A log-in fills the row's record (loginOnvifRow) from its worker; the cells are the receiver's
// (onvifRowCells of the row's state). While log-ins run the list counts them as a job, so a new
// search waits; an outcome for a list a new search has since replaced is dropped.
#include "devices/DeviceTable.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <thread>
#include <vector>

class OnvifRowLogins : public QObject {
    Q_OBJECT
public:
    // At most this many devices are logged in at once.
    static constexpr int kParallel = 16;

    OnvifRowLogins(DeviceTable &rows, QObject *parent = nullptr);
    // Waits for the log-ins still running.
    ~OnvifRowLogins() override;

    // Logs the ONVIF devices of rows in with user and password (rows of our own protocol are
    // skipped). Each device keeps the credentials in memory for later log-ins.
    void start(const QList<int> &rows, const QString &user, const QString &password);
    bool running() const { return m_running > 0; }
    // Blocks until every log-in started so far has ended (tests, shutting down).
    void waitForAll();

signals:
    // On the owner's thread, once per row: logged in or not, and the text for the Status cell.
    void rowDone(int row, bool loggedIn, const QString &status);
    // Every log-in of one start() has ended.
    void finished();

private:
    DeviceTable &m_rows;
    int m_running = 0;   // start()s not yet finished; owner's thread only
    std::vector<std::thread> m_runs;
};
