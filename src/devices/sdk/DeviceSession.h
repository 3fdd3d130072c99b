#pragma once
// One logged-in TCP session with a device (docs/device-protocol.md, "Sessions"). Requests on a
// session are serialised; any thread may use it.
#include "devices/records/DeviceRecords.h"
#include "devices/sdk/FrameIo.h"
#include "devices/sdk/TlsClient.h"
#include "devices/sdk/TimedMutex.h"

class KeptConnections;

#include <QByteArray>

#include <atomic>
#include <memory>
#include <mutex>

struct ConnectPolicy {
    int waitMs = 2000;   // per connection attempt, and per log-in reply
    int tries = 1;
};

// How one request ended on the wire.
struct Reply {
    enum Transport { Ok,
                     Timeout,
                     Broken } transport = Broken;
    int32_t result = 0;   // the reply's result, when transport is Ok
    QByteArray body;      // the payload after the result
};

// Who answered a TLS handshake: the MAC its certificate names (canonical) and its key's
// fingerprint; for a refused session also who was expected there.
struct DeviceIdentity {
    QString mac;
    QString fingerprint;
    QString pinned;                // what the known-devices file holds for the MAC (empty: nothing)
    QString expectedMac;           // the device the session was opened for, when another answered
    QString expectedFingerprint;   // the key pinned for expectedMac (empty: nothing)
    QString problem;               // why the known-devices file cannot be read (SDK_LOGIN_KEYS_UNREADABLE)
};

class DeviceSession {
public:
    // Connects and completes the TLS handshake only: who the device at that address says it
    // is, for accepting a changed key. SDK error code in *error on failure.
    static bool identify(const proto::Endpoint &device, int waitMs, DeviceIdentity *identity,
                         int *error);
    // The identity behind this thread's last log-in refused with SDK_LOGIN_KEY_CHANGED or
    // SDK_LOGIN_KEYS_UNREADABLE.
    static DeviceIdentity lastRefusedIdentity();

    using Lock = std::unique_lock<TimedMutex>;

    // Logs in, on a connection kept from an earlier session when kept holds one for the device
    // (a fresh one when the device has closed it meanwhile), else on a new connection. nullptr
    // on failure, with the SDK error code in *error.
    //
    // Before any proof is sent the device must be the one expected: expectedMac when given (a
    // listed device's), else the device the known-devices file records at the address, if any;
    // and its key the one pinned for its MAC. Any other answers SDK_LOGIN_KEY_CHANGED. The
    // device must prove in its answer that it holds the user's keys (SDK_DEVICE_UNPROVEN).
    static std::shared_ptr<DeviceSession> open(const proto::Endpoint &device, const char *userName,
                                               const char *password, const ConnectPolicy &policy,
                                               DEVICE_INFO_BLOCK *deviceInfo, int *error,
                                               KeptConnections *kept = nullptr,
                                               const QString &expectedMac = QString());

    // One request and its reply, waiting for the session's turn within the deadline.
    Reply request(uint16_t messageId, const QByteArray &payload, const proto::Deadline &deadline);

    // Exclusive use of the connection for a longer exchange (an upgrade). Not owned on time-out.
    Lock acquire(const proto::Deadline &deadline);
    Reply exchange(Lock &lock, uint16_t messageId, const QByteArray &payload,
                   const proto::Deadline &deadline);
    proto::IoStatus send(Lock &lock, uint16_t messageId, const QByteArray &payload,
                         const proto::Deadline &deadline);
    // True when bytes (or the connection's end) wait to be read.
    bool waitForData(Lock &lock, const proto::Deadline &deadline);
    // The next frame the device sends; anything but Ok and Timeout breaks the session.
    proto::ReadStatus receive(Lock &lock, proto::Frame *frame, const proto::Deadline &deadline);

    // Logs out within the deadline (best effort). The connection goes to keepIn when given and
    // the device answered the log-out, else it is closed. Only the session's last user may pass
    // keepIn: nothing else may touch the session meanwhile.
    void logout(const proto::Deadline &deadline, KeptConnections *keepIn = nullptr);
    // Marks the session dead and wakes any thread waiting on it (device rebooting, shutdown).
    void breakOff();
    bool broken() const { return m_broken; }
    // The MAC the device's certificate names (canonical).
    const QString &deviceMac() const { return m_mac; }
    // After a write that may move the device, its connection must not serve a later log-in.
    void keepNoLonger() { m_keepable = false; }
    bool keepable() const { return m_keepable; }
    bool loggedOut() const { return m_loggedOut; }

    DeviceSession() = default;
    // Takes a connected socket and completes the TLS handshake on it (no log-in).
    proto::IoStatus attach(proto::Socket socket, const proto::Deadline &deadline)
    {
        return m_tls.handshake(std::move(socket), deadline);
    }

private:
    // The identity check of the device behind the connection (see open()); SDK error code, 0
    // when it passes.
    int checkIdentity(const proto::Endpoint &device, const QString &expectedMac);
    // The log-in exchange on the connected session. *closed tells that the connection turned out
    // closed before the device answered anything.
    bool logIn(const char *userName, const char *password, const ConnectPolicy &policy,
               DEVICE_INFO_BLOCK *deviceInfo, int *error, bool *closed);
    Reply exchangeLocked(uint16_t messageId, const QByteArray &payload,
                         const proto::Deadline &deadline);

    TimedMutex m_io;
    proto::Endpoint m_device;
    QString m_mac;              // set once by open()
    proto::TlsClient m_tls;     // closed when the session is destroyed, or kept
    uint32_t m_sessionId = 0;   // guarded by m_io
    uint32_t m_sequence = 0;    // guarded by m_io
    std::atomic<bool> m_broken{false};
    std::atomic<bool> m_loggedOut{false};
    std::atomic<bool> m_keepable{true};
};
