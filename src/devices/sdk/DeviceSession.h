#pragma once
// One logged-in TCP session with a device (docs/device-protocol.md, "Sessions"). Requests on a
// session are serialised; any thread may use it.
#include "devices/records/DeviceRecords.h"
#include "devices/protocol/Frame.h"
#include "devices/sdk/TimedMutex.h"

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
    enum Transport { Ok, Timeout, Broken } transport = Broken;
    int32_t result = 0;      // the reply's result, when transport is Ok
    QByteArray body;         // the payload after the result
};

class DeviceSession {
public:
    using Lock = std::unique_lock<TimedMutex>;

    // Connects and logs in. nullptr on failure, with the SDK error code in *error.
    static std::shared_ptr<DeviceSession> open(const proto::Endpoint &device, const char *userName,
                                               const char *password, const ConnectPolicy &policy,
                                               DEVICE_INFO_BLOCK *deviceInfo, int *error);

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

    // Logs out within the deadline (best effort) and closes the connection.
    void logout(const proto::Deadline &deadline);
    // Marks the session dead and wakes any thread waiting on it (device rebooting, shutdown).
    void breakOff();
    bool broken() const { return m_broken; }
    bool loggedOut() const { return m_loggedOut; }

    explicit DeviceSession(proto::Socket socket) : m_socket(std::move(socket)) {}

private:
    Reply exchangeLocked(uint16_t messageId, const QByteArray &payload,
                         const proto::Deadline &deadline);

    TimedMutex m_io;
    proto::Socket m_socket;           // closed only when the session is destroyed
    uint32_t m_sessionId = 0;         // guarded by m_io
    uint32_t m_sequence = 0;          // guarded by m_io
    std::atomic<bool> m_broken{false};
    std::atomic<bool> m_loggedOut{false};
};
