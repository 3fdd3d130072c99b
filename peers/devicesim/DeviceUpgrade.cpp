// SimDevice: receiving, checking and burning an upgrade, and the upgrade status channel.
#include "SimDevice.h"

#include "SimLog.h"
#include "UpgradeCheck.h"
#include "devices/protocol/ResultCodes.h"
#include "devices/protocol/Bytes.h"

#include <poll.h>

namespace {

constexpr int kBurnSteps = 10;        // progress goes up in tenths
constexpr int kGarbledSplitMs = 15;   // between the two parts of a garbled status message

// With the fault garbledStatus a status frame reaches a client behind bytes that are no message
// (stray bytes, a 0xFF announcing a negative length, one announcing more than any message, and
// a whole frame of another id claiming success), itself cut in two.
QByteArray garbageBeforeStatus()
{
    QByteArray garbage("\x01\x02garbage\xfe\x00", 11);
    QByteArray negative = proto::encodeFrame(proto::MSG_UPGRADE_STATUS, 0, 0, "{}");
    negative[16] = char(0xF6);   // length -10
    negative[17] = negative[18] = negative[19] = char(0xFF);
    QByteArray huge = proto::encodeFrame(proto::MSG_UPGRADE_STATUS, 0, 0);
    huge[16] = huge[17] = huge[18] = char(0xFF);   // length 0x7FFFFFFF
    huge[19] = char(0x7F);
    const QByteArray otherId = proto::encodeFrame(
        proto::MSG_UPGRADE_STATUS + 1, 0, 0, "{\"Name\":\"OPSystemUpgrade\",\"Type\":\"UpgradeProcess\",\"Ret\":515}");
    return garbage + negative.left(proto::kHeaderSize) + huge.left(proto::kHeaderSize) + otherId;
}

}   // namespace

// Answers 1 when the upload is accepted, otherwise an error code; the busy check comes first, so a
// busy device reports busy even for an empty or oversized file. A session that already owns the
// upload may send UPGRADE_BEGIN again, which starts its file over from empty.
void SimDevice::handleUpgradeBegin(uint64_t id, Session &s, const proto::Frame &f)
{
    int64_t size = 0;
    // A payload too short for the 64-bit size closes the session without an answer.
    if (!proto::ByteReader(f.payload).i64(&size))
        return s.conn->close("short UPGRADE_BEGIN");
    int32_t result = 1;
    std::string why;
    // Busy while a burn runs or while a different session holds the upload.
    const bool busy = m_burning || (m_uploadSession != 0 && m_uploadSession != id);
    if (busy) {
        result = SDK_ERR_GENERIC;
        why = "another upgrade is under way";
    } else if (size <= 0) {
        result = UPGRADE_BAD_PACKET;
        why = "empty file";
    } else if (size > m_spec.maxUpgradeBytes) {
        result = UPGRADE_NO_MEMORY;
        why = "larger than " + std::to_string(m_spec.maxUpgradeBytes) + " bytes";
    }
    log("UPGRADE_BEGIN size=" + std::to_string(size) + " -> " + std::to_string(result)
        + (why.empty() ? "" : " (" + why + ")"));
    // Only an accepted upload takes ownership; the file and overflow flag are reset so nothing of
    // an earlier attempt remains.
    if (result == 1) {
        m_uploadSession = id;
        s.uploading = true;
        s.expected = size;
        s.file.clear();
        s.overflow = false;
    }
    reply(s, f, result);
}

// Data from a session that does not own the upload is ignored. A chunk larger than
// kMaxUpgradeChunk, or one that would pass the announced size, is not stored but marks the upload
// overflowed, which handleUpgradeEnd answers with UPGRADE_BAD_PACKET.
void SimDevice::handleUpgradeData(uint64_t id, Session &s, const proto::Frame &f)
{
    if (!s.uploading || m_uploadSession != id)
        return;   // no reply to data; UPGRADE_END will tell
    if (f.payload.size() > proto::kMaxUpgradeChunk || s.file.size() + f.payload.size() > s.expected)
        s.overflow = true;
    else
        s.file.append(f.payload);
    // expected is above zero once BEGIN was accepted; with 1000 bytes expected the session closes
    // once 500 are stored.
    if (m_spec.faults.dropMidUpgrade && s.file.size() * 2 >= s.expected) {
        log("closing the session halfway through the upgrade file (fault dropMidUpgrade), "
            + std::to_string(s.file.size()) + " of " + std::to_string(s.expected) + " bytes");
        s.conn->close("dropped mid-upgrade");
    }
}

void SimDevice::handleUpgradeEnd(uint64_t id, Session &s, const proto::Frame &f)
{
    // Built before the file is moved out below, so the log shows the count that actually arrived.
    const std::string received = "received=" + std::to_string(s.file.size()) + " of "
                               + std::to_string(s.expected);
    if (!s.uploading || m_uploadSession != id) {
        log("UPGRADE_END without UPGRADE_BEGIN -> " + std::to_string(SDK_ERR_GENERIC));
        return reply(s, f, SDK_ERR_GENERIC);
    }
    // The upload is released before the file is checked, so a refused file leaves the device free
    // for a new UPGRADE_BEGIN.
    const QByteArray file = std::move(s.file);
    s.file.clear();
    s.uploading = false;
    m_uploadSession = 0;

    UpgradeVerdict verdict;
    // A size mismatch takes precedence over the upgradeError fault, and both skip
    // checkUpgradeFile.
    if (s.overflow || file.size() != s.expected) {
        verdict.code = UPGRADE_BAD_PACKET;
        verdict.reason = "file size differs from UPGRADE_BEGIN";
    } else if (m_spec.faults.upgradeError != 0) {
        verdict.code = m_spec.faults.upgradeError;
        verdict.reason = "fault upgradeError";
    } else {
        verdict = checkUpgrade(file);
    }
    // UPGRADE_OK is answered as 1, the success value UPGRADE_BEGIN also uses; any other verdict
    // code goes to the client unchanged.
    const int32_t result = verdict.code == UPGRADE_OK ? 1 : verdict.code;
    log("UPGRADE_END " + received + " -> " + std::to_string(result) + " (" + verdict.reason + ")");
    // The status channel listens before the answer leaves, so a client that connects as soon
    // as it reads the answer finds it open.
    if (result == 1) {
        m_burntIdentity = verdict.identity;
        openStatusChannel();
    }
    reply(s, f, result);
    // The burn is started after the answer, so the first progress message follows it on the
    // session.
    if (result == 1)
        startBurn(id);
}

// Copies the device's identity and limits from m_spec into an UpgradeTarget and leaves the verdict
// to checkUpgradeFile; no upload state is read.
UpgradeVerdict SimDevice::checkUpgrade(const QByteArray &file) const
{
    UpgradeTarget target;
    target.hardware = m_spec.hardware;
    target.vendor = m_spec.vendor;
    target.logoStart = m_spec.logoStart;
    target.logoEnd = m_spec.logoEnd;
    target.compatibleVersion = m_spec.compatibleVersion;
    target.maxBytes = m_spec.maxUpgradeBytes;
    return checkUpgradeFile(file, target);
}

void SimDevice::startBurn(uint64_t sessionId)
{
    m_burning = true;
    // Progress and the result go to this session while it exists; the second openStatusChannel
    // call only clears the last status when the listener is already open.
    m_burnSession = sessionId;
    m_burnPercent = 0;
    openStatusChannel();
    reportProgress(0);
    m_burnTimer = m_loop.after(m_spec.burnMs / kBurnSteps, [this] { burnStep(); });
}

void SimDevice::burnStep()
{
    m_burnTimer = 0;
    // Progress runs 10, 20 and so on; at 100 the burn ends without a 100 percent message, so
    // clients see 0 to 90 and then the outcome. With burnFail it ends at 50, so they see 0 to 40
    // and then failure.
    m_burnPercent += 100 / kBurnSteps;
    if (m_spec.faults.burnFail && m_burnPercent >= 50)
        return finishBurn(false);
    if (m_burnPercent >= 100)
        return finishBurn(true);
    reportProgress(m_burnPercent);
    m_burnTimer = m_loop.after(m_spec.burnMs / kBurnSteps, [this] { burnStep(); });
}

void SimDevice::reportProgress(int percent)
{
    log("burning " + std::to_string(percent) + "%");
    // The uploading session may be gone; then only status clients hear of progress.
    auto it = m_sessions.find(m_burnSession);
    if (it != m_sessions.end())
        sendUnrequested(it->second, proto::MSG_UPGRADE_PROGRESS, percent);
    sendStatus(percent);
}

void SimDevice::finishBurn(bool ok)
{
    // Cleared first so a new upload can begin while the channel lingers; a later successful
    // UPGRADE_END cancels the linger timer through openStatusChannel, and with it the pending
    // close and restart.
    m_burning = false;
    log(ok ? "upgrade burnt" : "burning failed (fault burnFail)");
    auto it = m_sessions.find(m_burnSession);
    if (it != m_sessions.end())
        sendUnrequested(it->second, proto::MSG_UPGRADE_RESULT, ok ? -1 : -2);
    sendStatus(ok ? 515 : 514);
    // Clients that connect late still learn the outcome for a while; then a burnt device
    // restarts into its new firmware.
    m_lingerTimer = m_loop.after(m_spec.statusLingerMs, [this, ok] {
        m_lingerTimer = 0;
        closeStatusChannel();
        if (!ok)
            return;
        // Only the identity fields the checked file supplied replace the running version and build
        // time; a missing one keeps the old value.
        if (m_burntIdentity.version)
            m_version = *m_burntIdentity.version;
        if (m_burntIdentity.buildTime)
            std::copy(m_burntIdentity.buildTime->begin(), m_burntIdentity.buildTime->end(), m_buildTime);
        // Cleared so the next search answer is built again with the new version.
        m_searchAnswer.clear();   // it carries the version
        restart("new firmware" + (m_burntIdentity.version ? " " + m_version : std::string()));
    });
}

void SimDevice::sendStatus(int ret)
{
    const QByteArray json = "{\"Name\":\"OPSystemUpgrade\",\"Type\":\"UpgradeProcess\",\"Ret\":"
                          + QByteArray::number(ret) + "}";
    // Kept so a status client that connects later receives it on accept.
    m_lastStatus = proto::encodeFrame(proto::MSG_UPGRADE_STATUS, 0, 0, json);
    // Clients are copied out first because closing one may run its end callback, which erases it
    // from m_statusClients during the loop.
    std::vector<std::shared_ptr<TcpConnection>> clients;
    for (auto &[key, c] : m_statusClients)
        clients.push_back(c);
    for (auto &c : clients) {
        sendStatusTo(*c, m_lastStatus);
        if (m_spec.faults.statusDropped)
            c->close("dropped (fault statusDropped)");
    }
}

void SimDevice::sendStatusTo(TcpConnection &client, const QByteArray &frame)
{
    if (!m_spec.faults.garbledStatus)
        return client.send(frame);
    // Every part goes through a timer due a little after the part before it, so the stream
    // stays in order.
    auto sendAfterLast = [&](int gapMs, const QByteArray &bytes) {
        // m_garbledDue is shared by every client, so parts for different clients are also spaced
        // out in one sequence.
        const auto now = EventLoop::Clock::now();
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::max(m_garbledDue, now) - now);
        // The next part goes at least 1 ms after the last scheduled one plus the gap: with nothing
        // pending, the first part leaves after 1 ms and the second after about 17.
        const int ms = int(wait.count()) + 1 + gapMs;
        m_garbledDue = now + std::chrono::milliseconds(ms);
        client.sendAfter(ms, bytes);
    };
    // The cut lies five bytes into the payload, so the header comes with the garbage and the rest
    // of the JSON arrives separately.
    const int cut = proto::kHeaderSize + 5;
    sendAfterLast(0, garbageBeforeStatus() + frame.left(cut));
    sendAfterLast(kGarbledSplitMs, frame.mid(cut));
}

void SimDevice::openStatusChannel()
{
    // Cancelling the linger timer keeps a channel that is still lingering open for the new burn.
    if (m_lingerTimer) {
        m_loop.cancel(m_lingerTimer);
        m_lingerTimer = 0;
    }
    // Cleared so a client connecting before the first progress does not receive the previous
    // burn's outcome.
    m_lastStatus.clear();
    if (m_statusListener.isOpen())
        return;
    if (m_spec.faults.statusRefused) {
        log("status channel not opened (fault statusRefused)");
        return;
    }
    sim::Socket listener = sim::tcpListen(sim::Endpoint{address(), m_spec.statusPort}, 16);
    if (!listener.valid()) {
        log("cannot open the status channel on port " + std::to_string(m_spec.statusPort) + ": "
            + strerror(errno));
        return;
    }
    m_statusListener.open(std::move(listener), [this](sim::Socket socket, const sim::Endpoint &peer) {
        onStatusAccept(std::move(socket), peer);
    });
}

void SimDevice::closeStatusChannel()
{
    if (m_lingerTimer) {
        m_loop.cancel(m_lingerTimer);
        m_lingerTimer = 0;
    }
    m_statusListener.close();
    // Copied first for the same reason as in sendStatus: closing may erase entries.
    std::vector<std::shared_ptr<TcpConnection>> clients;
    for (auto &[key, c] : m_statusClients)
        clients.push_back(c);
    for (auto &c : clients)
        c->close("status channel closed");
    m_statusClients.clear();
}

void SimDevice::onStatusAccept(sim::Socket socket, const sim::Endpoint &peer)
{
    // The accepted socket is not kept once 16 clients are connected, and gets no status.
    if (m_statusClients.size() >= 16) {
        logEvent("status client", "status client " + peer.toString() + " refused: too many");
        return;
    }
    auto conn = std::make_shared<TcpConnection>(m_loop, std::move(socket), peer);
    const uint64_t key = m_nextSessionKey++;
    m_statusClients[key] = conn;
    logEvent("status client", "status client " + peer.toString() + " connected");
    // Status clients only listen; the channel closes by itself after the burn.
    conn->setEvictable(false);
    // The callback captures the key, so it erases exactly this client's entry.
    conn->start(nullptr, [this, key, peer](const std::string &why) {
        logEvent("status client", "status client " + peer.toString() + " ended: " + why);
        m_statusClients.erase(key);
    });
    // A late client gets the latest status at once, and the garbledStatus and statusDropped faults
    // apply to it as to the others.
    if (!m_lastStatus.isEmpty()) {
        sendStatusTo(*conn, m_lastStatus);
        if (m_spec.faults.statusDropped)
            conn->close("dropped (fault statusDropped)");
    }
}
