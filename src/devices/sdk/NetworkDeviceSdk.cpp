/*
 * Implements the SDK calls over device sessions kept in a handle table that m_mutex guards. A
 * log-in opens a DeviceSession, which may reuse a connection from m_kept. Log-out hands the
 * connection back to m_kept only when no one else holds the session. LAN scans fill m_sightings,
 * the per-MAC source address and TCP port that a later write without log-in must stick to.
 * Upgrades run as UpgradeTransfer jobs under handles drawn from the same counter as sessions.
 * Failures are reported through a per-thread last-error code.
 */
#include "devices/sdk/NetworkDeviceSdk.h"

#include "base/Ipv4Address.h"
#include "base/MacAddress.h"
#include "devices/protocol/Bytes.h"
#include "devices/records/ConfigRecords.h"
#include "devices/sdk/KnownDevices.h"
#include "devices/sdk/LanDiscovery.h"
#include "devices/sdk/UpgradeTransfer.h"

#include <QFile>

using namespace proto;

namespace {

// Log-outs, including the one after a one-off session write, wait at most this long for the
// device.
constexpr int kLogoutTimeoutMs = 1000;
constexpr int kUpgradeBeginTimeoutMs = 5000;
// Room kept in front of a written record when bounding its size against the TCP payload limit.
constexpr int kConfigHeaderSize = 12;   // command, channel, size / record follows
// Once adding a scan's sightings would pass this count, all earlier ones are dropped first.
constexpr size_t kMaxSightings = 8192;

// Each thread reads its own code; only failures set it, so after a success it still holds that
// thread's last failure.
thread_local int t_lastError = 0;

// Records the failure for SdkLastError() on this thread and hands it back.
int fail(int code)
{
    t_lastError = code;
    return code;
}

// An upgrade that did not start: 0, with the reason for SdkLastError().
int notStarted(int code)
{
    fail(code);
    return 0;
}

// The SDK code of a reply that did not arrive whole.
int transportError(const Reply &reply)
{
    // Any transport state other than Timeout is reported as a generic error.
    return reply.transport == Reply::Timeout ? SDK_TIMEOUT : SDK_ERR_GENERIC;
}

}   // namespace

NetworkDeviceSdk::NetworkDeviceSdk()
    : m_settingsFromConfig(true), m_settings(SdkSettings::fromConfig()),
      m_kept(m_settings.idleConnectionMs)
{
}

NetworkDeviceSdk::NetworkDeviceSdk(const SdkSettings &settings)
    : m_settingsFromConfig(false), m_settings(settings), m_kept(m_settings.idleConnectionMs)
{
}

NetworkDeviceSdk::~NetworkDeviceSdk()
{
    closeEverything();
}

void NetworkDeviceSdk::SdkStartup(int, int)
{
    // Only an SDK built from the configuration reloads it. The idle time goes straight to m_kept,
    // which needs no lock here, before the settings are swapped under m_mutex. Both arguments are
    // ignored.
    if (m_settingsFromConfig) {
        SdkSettings fresh = SdkSettings::fromConfig();
        m_kept.setIdleTime(fresh.idleConnectionMs);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_settings = std::move(fresh);
    }
}

void NetworkDeviceSdk::SdkSetConnectPolicy(int waitMs, int tries)
{
    // Values below 1 are raised to 1; for example, waitMs 0 and tries -3 become 1 and 1.
    m_connectWaitMs = std::max(1, waitMs);
    m_connectTries = std::max(1, tries);
}

void NetworkDeviceSdk::SdkShutdown()
{
    closeEverything();
}

void NetworkDeviceSdk::closeEverything()
{
    // Everything is moved out under the lock and torn down after it. These locals are destroyed in
    // reverse order: finished jobs and jobs are joined before the sessions lose their last
    // references.
    std::map<int, std::shared_ptr<DeviceSession>> sessions;
    std::map<int, std::unique_ptr<UpgradeTransfer>> jobs;
    std::vector<std::unique_ptr<UpgradeTransfer>> finished;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        sessions.swap(m_sessions);
        jobs.swap(m_jobs);
        finished.swap(m_finishedJobs);
    }
    for (auto &job : jobs)
        job.second->cancel();
    for (auto &entry : sessions)
        entry.second->breakOff();   // wakes every job still waiting on its device
    // Cleared after every session was broken off, so no connection remains pooled.
    m_kept.clear();
    // The jobs' destructors join their threads (outside the lock: a last callback may call in).
}

SdkSettings NetworkDeviceSdk::settings()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings;
}

std::shared_ptr<DeviceSession> NetworkDeviceSdk::session(int handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_sessions.find(handle);
    // A shared_ptr is returned, so a session stays alive for the caller even if another thread
    // logs it out meanwhile.
    return it == m_sessions.end() ? nullptr : it->second;
}

int NetworkDeviceSdk::SdkLastError()
{
    return t_lastError;
}

int NetworkDeviceSdk::SdkLogin(const char *ip, uint16_t port, const char *userName,
                               const char *password, DEVICE_INFO_BLOCK *deviceInfo, int,
                               int *errorCode)
{
    return login(ip, port, userName, password, deviceInfo, errorCode, QString());
}

int NetworkDeviceSdk::SdkLoginExpecting(const char *mac, const char *ip, uint16_t port,
                                        const char *userName, const char *password,
                                        DEVICE_INFO_BLOCK *deviceInfo, int *errorCode)
{
    // Reads at most the size of a Mac field, with or without a terminator; a null mac gives the
    // same empty expectation SdkLogin passes.
    const QString expected = mac ? QString::fromLatin1(mac, qstrnlen(mac, sizeof(NET_COMMON_CONFIG::Mac))) : QString();
    return login(ip, port, userName, password, deviceInfo, errorCode, expected);
}

int NetworkDeviceSdk::login(const char *ip, uint16_t port, const char *userName, const char *password,
                            DEVICE_INFO_BLOCK *deviceInfo, int *errorCode, const QString &expectedMac)
{
    // Kept as the error when ip is null, does not parse, or names port 0.
    int error = SDK_LOGIN_NO_DEVICE;
    Endpoint device;
    std::shared_ptr<DeviceSession> opened;
    if (ip && Endpoint::parse(ip, port, &device) && device.port != 0) {
        const ConnectPolicy policy{m_connectWaitMs, m_connectTries};
        // Passing m_kept lets the open reuse a connection kept from an earlier log-out to the same
        // endpoint.
        opened = DeviceSession::open(device, userName, password, policy, deviceInfo, &error, &m_kept,
                                     expectedMac);
    }
    if (!opened) {
        if (errorCode)
            *errorCode = error;
        fail(error);
        return 0;
    }
    // Session and upgrade handles come from one counter, so the two kinds never share a number.
    const int handle = m_nextHandle++;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sessions[handle] = std::move(opened);
    if (errorCode)
        *errorCode = 0;
    return handle;
}

void NetworkDeviceSdk::SdkLogout(int handle)
{
    std::shared_ptr<DeviceSession> s;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_sessions.find(handle);
        if (it == m_sessions.end())
            return;
        s = std::move(it->second);
        m_sessions.erase(it);
    }
    // Out of the table, nobody can take up the session any more: when nobody else holds it
    // either (an upgrade, a call under way), its connection can serve a later log-in.
    const bool sole = s.use_count() == 1;
    // With nullptr the connection is not offered to m_kept.
    s->logout(Deadline(kLogoutTimeoutMs), sole && s->keepable() ? &m_kept : nullptr);
}

int NetworkDeviceSdk::SdkReadConfig(int handle, int command, int channel, void *buffer, int size,
                                    int *bytesReturned, int timeoutMs)
{
    if (bytesReturned)
        *bytesReturned = 0;
    const std::shared_ptr<DeviceSession> s = session(handle);
    // The size must fit the reply's TCP payload with 4 bytes to spare.
    if (!s || !buffer || size <= 0 || size > kMaxTcpPayload - 4)
        return fail(SDK_ERR_GENERIC);
    QByteArray payload;
    // The device is asked for at most size bytes of the record.
    ByteWriter(payload).i32(command).i32(channel).i32(size);
    const Reply reply = s->request(MSG_CONFIG_GET, payload, Deadline(timeoutMs));
    if (reply.transport != Reply::Ok)
        return fail(transportError(reply));
    // A result of 0 counts as a generic failure; negative results are the device's own error codes
    // and are passed through.
    if (reply.result <= 0)
        return fail(reply.result == 0 ? SDK_ERR_GENERIC : reply.result);
    // The record must be whole and no larger than asked for.
    if (reply.result > size || reply.body.size() != reply.result)
        return fail(SDK_ERR_GENERIC);
    // Only result bytes are copied; the rest of buffer is left untouched.
    memcpy(buffer, reply.body.constData(), size_t(reply.result));
    if (bytesReturned)
        *bytesReturned = reply.result;
    return 1;
}

int NetworkDeviceSdk::SdkWriteConfig(int handle, int command, int channel, const void *buffer,
                                     int size, int timeoutMs)
{
    const std::shared_ptr<DeviceSession> s = session(handle);
    if (!s || !buffer || size <= 0 || size > kMaxTcpPayload - kConfigHeaderSize)
        return fail(SDK_ERR_GENERIC);
    QByteArray payload;
    ByteWriter(payload).i32(command).i32(channel).bytes(buffer, size_t(size));
    // A device given new network settings may leave its address: no later log-in may reach it
    // over a connection to the old one, kept already or this session's own.
    if (command == CMD_NET_COMMON) {
        // Forgotten before the request is sent, so even a failed or timed-out write leaves no
        // connection to the old address in use.
        m_kept.forgetDevice(s->deviceMac());
        s->keepNoLonger();
    }
    const Reply reply = s->request(MSG_CONFIG_SET, payload, Deadline(timeoutMs));
    if (reply.transport != Reply::Ok)
        return fail(transportError(reply));
    if (reply.result <= 0)
        return fail(reply.result == 0 ? SDK_ERR_GENERIC : reply.result);
    // On success the device's own positive result is returned, not a fixed 1.
    return reply.result;
}

int NetworkDeviceSdk::SdkWriteConfigWithoutLogin(int command, int flag, const void *buffer,
                                                 int size, int timeoutMs)
{
    // Only the network record can be written this way, and only at its exact size.
    if (command != CMD_NET_COMMON || !buffer || size != int(sizeof(NET_COMMON_CONFIG)))
        return fail(SDK_ERR_GENERIC);
    NET_COMMON_CONFIG record;
    memcpy(&record, buffer, sizeof record);
    const QString mac = macKey(QString::fromLatin1(record.Mac, qstrnlen(record.Mac, sizeof record.Mac)));
    if (mac.isEmpty())
        return fail(SDK_ERR_GENERIC);
    // Only the device the search saw answers for its MAC; without one place to hold it to, a host
    // elsewhere could answer in its name.
    Sighting at;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto seen = m_sightings.find(mac);
        // Refused when the MAC was never seen, when two sources answered for it in the last scan,
        // or when no source was recorded.
        if (seen == m_sightings.end() || seen->second.conflict || seen->second.source == 0)
            return fail(SDK_LOGIN_NO_DEVICE);
        at = seen->second;
    }
    // An unreadable known-devices file refuses the write before anything is sent.
    if (!KnownDevices::problem().isEmpty())
        return fail(SDK_LOGIN_KEYS_UNREADABLE);
    m_kept.forgetDevice(mac);
    // A device with no pinned key gets the UDP write that proves the password; a device with a
    // pinned key is written through a logged-in session expecting that MAC.
    const int result = KnownDevices::pinnedFingerprint(mac).isEmpty()
                         ? writeWithoutLogin(settings().searchDestinations, command, flag, record, timeoutMs, at.source)
                         : writeInSession(record, mac, at, timeoutMs);
    // Results 0 and 1 move the sighting to the record's new address and port. Anything else,
    // SDK_SAVED_RESTART_NEEDED included, leaves the sighting and is recorded as the last error.
    if (result == 0 || result == 1) {
        // In effect: the device answers at its new place from now on.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sightings[mac] = Sighting{ipv4FromBytes(record.HostIP), uint16_t(record.TCPPort), false};
    } else {
        fail(result);
    }
    return result;
}

int NetworkDeviceSdk::writeInSession(const NET_COMMON_CONFIG &record, const QString &mac,
                                     const Sighting &at, int timeoutMs)
{
    NET_COMMON_CONFIG sent = record;
    memset(sent.Password, 0, sizeof sent.Password);   // the session proved it; no need to send it
    QByteArray payload;
    // Channel -1 goes with the network record.
    ByteWriter(payload).i32(CMD_NET_COMMON).i32(-1).bytes(&sent, sizeof sent);
    // A session this SDK already holds with the device (a device takes one per user) carries the
    // write; otherwise one is opened for it and closed after.
    std::shared_ptr<DeviceSession> held;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // When several sessions match, the one with the highest handle is used, because of the
        // map's order.
        for (const auto &[handle, s] : m_sessions)
            if (s->deviceMac() == mac && !s->broken())
                held = s;
    }
    if (held) {
        // The held session's connection must not be pooled at its log-out, since the device may
        // leave its old address.
        held->keepNoLonger();
        const Reply reply = held->request(MSG_CONFIG_SET, payload, Deadline(timeoutMs));
        if (reply.transport != Reply::Ok)
            return transportError(reply);
        return reply.result == 0 ? SDK_ERR_GENERIC : reply.result;
    }
    const Endpoint device{at.source, at.tcpPort};
    // The connect wait is capped by the write's time-out; for example, a wait of 3000 ms with
    // timeoutMs 1000 waits at most 1000 ms per try.
    const ConnectPolicy policy{std::min(int(m_connectWaitMs), timeoutMs), m_connectTries};
    int error = SDK_LOGIN_NO_DEVICE;
    const QByteArray user = fieldText(record.UserName);
    const QByteArray password = fieldText(record.Password);
    DEVICE_INFO_BLOCK info{};
    const std::shared_ptr<DeviceSession> s = DeviceSession::open(device, user.constData(), password.constData(),
                                                                 policy, &info, &error, nullptr, mac);
    if (!s)
        return error;
    s->keepNoLonger();
    const Reply reply = s->request(MSG_CONFIG_SET, payload, Deadline(timeoutMs));
    // Logged out whatever the write's outcome, before the reply is examined.
    s->logout(Deadline(kLogoutTimeoutMs));
    if (reply.transport != Reply::Ok)
        return transportError(reply);
    return reply.result == 0 ? SDK_ERR_GENERIC : reply.result;
}

uint8_t NetworkDeviceSdk::SdkReboot(int handle, int, int timeoutMs)
{
    const std::shared_ptr<DeviceSession> s = session(handle);
    if (!s) {
        fail(SDK_ERR_GENERIC);
        return 0;
    }
    const Reply reply = s->request(MSG_REBOOT, QByteArray(), Deadline(timeoutMs));
    if (reply.transport != Reply::Ok) {
        fail(transportError(reply));
        return 0;
    }
    if (reply.result < 0) {
        fail(reply.result);
        return 0;
    }
    s->breakOff();   // the device drops every session while it restarts
    return 1;
}

uint8_t NetworkDeviceSdk::SdkScanLan(void *buffer, int size, int *bytesWritten, int timeoutMs)
{
    return SdkScanLanWatched(buffer, size, bytesWritten, timeoutMs, {}, SdkScanWatch());
}

uint8_t NetworkDeviceSdk::SdkScanLanWatched(void *buffer, int size, int *bytesWritten, int timeoutMs,
                                            const std::vector<uint32_t> &rangeAddresses,
                                            const SdkScanWatch &watch)
{
    if (bytesWritten)
        *bytesWritten = 0;
    // For example, size 1200 with 560-byte records gives 2 places; the count is also capped at
    // SDK_SCAN_MAX_DEVICES.
    const int capacity = std::min(SDK_SCAN_MAX_DEVICES, size / int(sizeof(SDK_CONFIG_NET_COMMON_V2)));
    if (!buffer || capacity <= 0) {
        fail(SDK_ERR_GENERIC);
        return 0;
    }
    // One copy of the settings serves the whole scan, so a concurrent SdkStartup cannot change it
    // midway.
    const SdkSettings current = settings();
    RangeSend ranges;
    ranges.addresses = rangeAddresses;
    ranges.port = current.searchPort;
    ranges.ratePerSecond = current.searchRangeRate;
    auto *records = static_cast<SDK_CONFIG_NET_COMMON_V2 *>(buffer);
    const SearchOutcome outcome = searchLan(current.searchDestinations, records, capacity, timeoutMs,
                                            ranges, watch, current.searchAnswersPerSource);
    if (outcome.result != 0) {
        fail(outcome.result);
        return 0;
    }
    // Only records gathered by a scan that ran are remembered; a failed scan leaves the sightings
    // as they were.
    rememberSightings(records, outcome.count);
    if (bytesWritten)
        *bytesWritten = outcome.count * int(sizeof(SDK_CONFIG_NET_COMMON_V2));
    return outcome.overflowed ? SDK_SCAN_OVERFLOWED : SDK_SCAN_DONE;
}

void NetworkDeviceSdk::rememberSightings(const SDK_CONFIG_NET_COMMON_V2 *records, int count)
{
    std::map<QString, Sighting> seen;
    for (int i = 0; i < count; ++i) {
        const QString mac = macKey(QString::fromLatin1(records[i].Mac, qstrnlen(records[i].Mac, sizeof records[i].Mac)));
        const Sighting here{ipv4FromBytes(records[i].SourceIP), uint16_t(records[i].TCPPort), false};
        // Within one scan, a MAC answering from two sources is marked as a conflict, and the first
        // source seen is kept.
        const auto [it, added] = seen.emplace(mac, here);
        if (!added && it->second.source != here.source)
            it->second.conflict = true;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // For example, with 8000 stored and 300 new, everything is cleared and only the 300 remain.
    if (m_sightings.size() + seen.size() > kMaxSightings)
        m_sightings.clear();
    for (const auto &[mac, sighting] : seen)
        m_sightings[mac] = sighting;
}

int NetworkDeviceSdk::SdkBeginUpgrade(int handle, const char *filePath, int,
                                      SdkUpgradeProgress callback, void *user)
{
    // Jobs ended from their own callbacks are joined here, on a thread that is not theirs.
    reapFinishedJobs();
    const std::shared_ptr<DeviceSession> s = session(handle);
    if (!s || !filePath)
        return notStarted(SDK_ERR_GENERIC);
    auto file = std::make_unique<QFile>(QString::fromLocal8Bit(filePath));
    // An empty file, or one larger than kMaxUpgradeFileBytes, never reaches the device.
    if (!file->open(QIODevice::ReadOnly) || file->size() <= 0 || file->size() > kMaxUpgradeFileBytes)
        return notStarted(SDK_ERR_GENERIC);

    QByteArray payload;
    ByteWriter(payload).i64(file->size());
    const Reply reply = s->request(MSG_UPGRADE_BEGIN, payload, Deadline(kUpgradeBeginTimeoutMs));
    if (reply.transport != Reply::Ok)
        return notStarted(transportError(reply));
    // Only a result of exactly 1 starts the transfer; other non-negative results count as generic
    // failures.
    if (reply.result != 1)
        return notStarted(reply.result < 0 ? reply.result : SDK_ERR_GENERIC);

    const int upgradeHandle = m_nextHandle++;
    auto job = std::make_unique<UpgradeTransfer>(upgradeHandle, s, std::move(file), callback, user,
                                                 settings().upgradeIdleTimeoutMs);
    UpgradeTransfer *started = job.get();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs[upgradeHandle] = std::move(job);
        // Started under the lock: a callback that ends the job at once finds it registered.
        started->start();
    }
    return upgradeHandle;
}

void NetworkDeviceSdk::SdkEndUpgrade(int upgradeHandle)
{
    std::unique_ptr<UpgradeTransfer> job;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_jobs.find(upgradeHandle);
        if (it == m_jobs.end())
            return;
        job = std::move(it->second);
        m_jobs.erase(it);
        // Tested under the lock, so the job cannot be handed to the reaper and joined twice.
        if (job->onJobThread()) {
            // Called from the job's own callback: it cannot join itself, so it is joined later.
            job->cancel();
            m_finishedJobs.push_back(std::move(job));
            return;
        }
    }
    job.reset();   // cancels and joins
    reapFinishedJobs();
}

void NetworkDeviceSdk::reapFinishedJobs()
{
    // Jobs moved here are destroyed when the function returns, outside the lock, and their
    // destructors join their threads there.
    std::vector<std::unique_ptr<UpgradeTransfer>> finished;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A job still inside its last callback would be joined from its own thread: skip it.
        for (auto it = m_finishedJobs.begin(); it != m_finishedJobs.end();) {
            if ((*it)->onJobThread()) {
                ++it;
                continue;
            }
            finished.push_back(std::move(*it));
            it = m_finishedJobs.erase(it);
        }
    }
}
