#pragma once
// The status watcher of one row's upgrade: once the device burns the firmware it connects to the
// device's status channel (TCP, port 34560 by default) and shows the progress the device reports
// there, until the device reports its final status (515 or 514), the row's stop flag is raised,
// or the channel fails. It only receives, and it never decides the outcome: the channel is plain
// and unauthenticated, so a host on the segment can write to it. The outcome comes from the
// device's session alone (the SDK's final callback).
#include <cstdint>

class DeviceTable;
class RowUpgradeTracker;

constexpr uint16_t kDefaultUpgradeStatusPort = 34560;

struct StatusChannelSettings {
    uint16_t port = kDefaultUpgradeStatusPort;
    int connectTimeoutMs = 3000;   // per attempt; three attempts
    int waitMs = 10000;            // one wait for the socket; the stop flag is read between waits
    int failedWaitPauseMs = 100;   // pause after a failed wait, before the watcher ends
};

// The watcher's thread routine. Waits for the row's event; does nothing more when the stop flag
// is raised by then. Shows "connect Failed: <code>" when three connection attempts fail and
// "Upgrade Progress: <percent>" for each progress message; a final status ends the watcher
// without a text. A failed wait shows "select Failed: <code>", a failed receive
// "recv Error: <code>", a channel the device closes "Upgrade status connection closed"; each
// ends the watcher.
void watchUpgradeStatus(RowUpgradeTracker &job, DeviceTable &rows, const StatusChannelSettings &settings);

// Logs the session loginId out when the row's record still holds it, and marks the record logged
// out.
void logoutRowSession(DeviceTable &rows, int row, int loginId);
