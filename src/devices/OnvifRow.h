#pragma once
// A device table row that holds an ONVIF device. Such a row keeps a DEV_INFO as every row does
// (address, port, MAC, version, model: what the cells and the export show), and beside it this:
// where the device service is, what the probe said, the credentials and the logged-in session.
// A row is tickable once it is logged in; every row operation then reaches the device through
// session() (devices/DeviceKind.h dispatches between our protocol and ONVIF).
//
//     auto device = std::make_shared<OnvifRow>(address, probed);
//     if (device->login("admin", password) > 0) {
//         DEV_INFO record = device->record();          // the row's record, filled
//         table.addRow(record, true, device);          // HeadlessDeviceTable, or the panel's list
//     }
//
// Calls may come from any thread: the state is guarded, and the session's calls take turns.
#include "devices/onvif/OnvifSession.h"
#include "devices/onvif/ProbeMatches.h"
#include "devices/records/DeviceRecords.h"

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

// What a log-in read of an ONVIF device, for cells, messages and the command line.
struct OnvifRowState {
    OnvifAddress address;   // where the device service is (moves with a new address)
    QString user;
    bool loggedIn = false;
    bool https = false;   // the session runs over https (pinned key)
    QString mac;          // lower case, "" before the log-in
    OnvifDeviceInformation information;
    OnvifNetworkInterface networkInterface;
    QString gateway;   // the first IPv4 default gateway, "" when none
    OnvifError lastError;
};

class OnvifRow {
public:
    explicit OnvifRow(const OnvifAddress &address, const OnvifDevice &probed = OnvifDevice());

    // What the probe said (name, hardware, location, endpoint); empty for a device typed in.
    const OnvifDevice &probed() const { return m_probed; }
    OnvifRowState state() const;
    OnvifAddress address() const;
    QString mac() const;

    // Logs in with user and password (a new session each time, so a new password takes effect);
    // the result code (> 0 logged in). The MAC a search found, when known, is checked first.
    int login(const QString &user, const QString &password, const QString &expectedMac = QString());
    // Keeps user and password in memory for a later log-in (a batch logs in side by side);
    // loginWithKeptCredentials() uses them (ONVIF_NOT_LOGGED_IN without any).
    void keepCredentials(const QString &user, const QString &password);
    int loginWithKeptCredentials();
    bool loggedIn() const;
    void logout();
    // The logged-in session, or nullptr. Kept alive for as long as the caller holds it.
    std::shared_ptr<OnvifSession> session() const;
    // Reads the session's address, interface and last error back into the state after a call
    // that may have moved the device (a new address, a new firmware version).
    void refresh();
    // The default gateway after a write of it.
    void setGateway(const QString &gateway);
    // The RTSP address of each media profile, as last read (the export lists them).
    void setStreams(const std::vector<OnvifStream> &streams);
    std::vector<OnvifStream> streams() const;

    // The row's record: szIP and nPort the device service's host and port, the user, the MAC,
    // address and mask, the version (SoftwareVersion), serial number (SerialNo) and model
    // (ModelName) the log-in read. lLoginID stays 0: no SDK handle stands behind it.
    DEV_INFO record() const;

    // Timeouts for the sessions this row opens (tests and benchmarks shorten them).
    void setTimeouts(const OnvifTimeouts &timeouts);

private:
    mutable std::mutex m_mutex;
    const OnvifDevice m_probed;
    OnvifRowState m_state;
    OnvifTimeouts m_timeouts;
    std::shared_ptr<OnvifSession> m_session;
    std::vector<OnvifStream> m_streams;
    QString m_keptUser, m_keptPassword;
};

// Where a probed device's device service is: its first http(s) XAddr, else port 80 and the
// default path at the address it answered from.
OnvifAddress onvifAddressOf(const OnvifDevice &probed);

// Logs every device in with user and password, at most `parallel` at once (a site's cameras
// answer slowly one by one, quickly side by side); returns when all have ended. Each device's
// state() tells its outcome.
void loginOnvifDevices(const std::vector<std::shared_ptr<OnvifRow>> &devices, const QString &user,
                       const QString &password, int parallel = 16);

// The Type cell of an ONVIF row and the cells of a row for record and state (escaped device
// texts): NO., IP, Port (the ONVIF port), MAC, CloudID (the serial number), Version, Type.
QList<QString> onvifRowCells(const OnvifRowState &state, int row);
