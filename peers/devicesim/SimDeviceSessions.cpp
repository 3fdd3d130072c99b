// SimDevice: TCP sessions (log-in, records, restart, factory reset).
#include "SimDevice.h"

#include "RecordText.h"
#include "devices/records/ConfigRecords.h"
#include "devices/protocol/Bytes.h"
#include "devices/protocol/Proof.h"
#include "devices/protocol/ResultCodes.h"

#include <QRandomGenerator>

namespace {

// Gives the log name of each known message id. Any other id gets nullptr, which onSessionFrame
// uses both to log "message <id>" and to answer SDK_ERR_NOT_SUPPORTED.
const char *messageName(uint16_t id)
{
    switch (id) {
    case proto::MSG_LOGIN_CHALLENGE: return "LOGIN_CHALLENGE";
    case proto::MSG_LOGIN: return "LOGIN";
    case proto::MSG_LOGOUT: return "LOGOUT";
    case proto::MSG_CONFIG_GET: return "CONFIG_GET";
    case proto::MSG_CONFIG_SET: return "CONFIG_SET";
    case proto::MSG_REBOOT: return "REBOOT";
    case proto::MSG_UPGRADE_BEGIN: return "UPGRADE_BEGIN";
    case proto::MSG_UPGRADE_DATA: return "UPGRADE_DATA";
    case proto::MSG_UPGRADE_END: return "UPGRADE_END";
    case proto::MSG_KEEPALIVE: return "KEEPALIVE";
    default: return nullptr;
    }
}

}   // namespace

// The frame is taken by value, so only this copy is altered. With the garbled fault, every byte is
// XORed with a fixed value and then the first byte is overwritten. The length stays the same, but
// the client can no longer parse the frame. Without the fault the frame passes through unchanged.
QByteArray SimDevice::dressFrame(QByteArray frame) const
{
    if (m_spec.faults.garbled) {
        // Same length, but no start marker and scrambled fields.
        for (qsizetype i = 0; i < frame.size(); ++i)
            frame[i] = char(frame[i] ^ 0x5a);
        frame[0] = char(0x3c);
    }
    return frame;
}

// The answer's id is the request's id plus one, and its sequence echoes the request's sequence.
// Its payload is the 32-bit result followed by data. The wrongReply fault adds a further two to
// the id and one to the sequence, so the client cannot match the answer: request id 10 with
// sequence 5 is answered with id 13 and sequence 6. noAnswer drops the answer, and slowMs delays
// it.
void SimDevice::reply(Session &s, const proto::Frame &request, int32_t result, const QByteArray &data)
{
    if (m_spec.faults.noAnswer)
        return;
    uint16_t id = uint16_t(request.header.messageId + 1);
    uint32_t sequence = request.header.sequence;
    if (m_spec.faults.wrongReply) {
        id = uint16_t(id + 2);
        ++sequence;
    }
    QByteArray payload;
    proto::ByteWriter(payload).i32(result).bytes(data);
    s.conn->sendAfter(m_spec.faults.slowMs,
                      dressFrame(proto::encodeFrame(id, s.sessionId, sequence, payload)));
}

// Sends a frame that answers no request: the caller picks the id, the sequence is 0 and the
// payload is just the value. It is subject to the same noAnswer, garbled and slowMs faults as
// reply().
void SimDevice::sendUnrequested(Session &s, uint16_t id, int32_t value)
{
    if (m_spec.faults.noAnswer)
        return;
    QByteArray payload;
    proto::ByteWriter(payload).i32(value);
    s.conn->sendAfter(m_spec.faults.slowMs,
                      dressFrame(proto::encodeFrame(id, s.sessionId, 0, payload)));
}

// An id that is no longer in the map is ignored. If the closing session held the upload, the
// upload is released so another session can begin one. The entry is erased last because the log
// line still reads its peer.
void SimDevice::onSessionClosed(uint64_t id, const std::string &why)
{
    auto it = m_sessions.find(id);
    if (it == m_sessions.end())
        return;
    logEvent("connection ended",
             "connection from " + it->second.conn->peer().toString() + " ended: " + why);
    if (m_uploadSession == id)
        m_uploadSession = 0;
    m_sessions.erase(it);
}

// The checks run in this order: logging, the noAnswer fault, the three messages allowed before a
// log-in (challenge, log-in, keep-alive), unknown ids, and then a check that the session is logged
// in and that the frame's header names this session's id.
void SimDevice::onSessionFrame(uint64_t id, const proto::Frame &f)
{
    auto it = m_sessions.find(id);
    if (it == m_sessions.end())
        return;
    Session &s = it->second;
    const uint16_t msg = f.header.messageId;
    const char *name = messageName(msg);
    // Messages with an outcome of their own are logged with it; data chunks are summed up
    // at UPGRADE_END.
    const bool loggedLater = msg == proto::MSG_LOGIN || msg == proto::MSG_CONFIG_GET
                          || msg == proto::MSG_CONFIG_SET || msg == proto::MSG_UPGRADE_BEGIN
                          || msg == proto::MSG_UPGRADE_DATA || msg == proto::MSG_UPGRADE_END;
    // Before a log-in anyone can send anything as fast as they like: such lines are
    // rate-limited.
    const std::string kind = name ? name : "unknown message";
    // Before a log-in, lines go through logEvent with the message kind so that floods are
    // rate-limited. After a log-in they are written one by one.
    auto logRequest = [&](const std::string &what) {
        if (s.user.empty())
            logEvent(kind, what);
        else
            log(what);
    };
    // Under noAnswer even the messages that are normally logged later are logged here, because
    // their handlers never run.
    if (!loggedLater || m_spec.faults.noAnswer)
        logRequest(std::string(name ? name : "message " + std::to_string(msg)) + " from "
                   + s.conn->peer().toString() + " size=" + std::to_string(f.payload.size())
                   + (m_spec.faults.noAnswer ? " (not answering)" : ""));
    if (m_spec.faults.noAnswer)
        return;
    switch (msg) {
    case proto::MSG_LOGIN_CHALLENGE: {
        char user[proto::kNameFieldSize] = {};
        if (!proto::ByteReader(f.payload).text(user, sizeof user))
            return s.conn->close("short LOGIN_CHALLENGE");
        logRequest("LOGIN_CHALLENGE user=" + std::string(user));
        // The challenge remembers the user and a fresh nonce for handleLogin. The reply is the
        // nonce followed by whatever kdfFor(user) encodes.
        s.challengeUser = user;
        s.nonce = proto::randomNonce();
        return reply(s, f, 0, s.nonce + kdfFor(user).encode());
    }
    case proto::MSG_LOGIN:
        return handleLogin(id, s, f);
    case proto::MSG_KEEPALIVE:
        // A keep-alive is answered with 1 whether or not the session is logged in.
        return reply(s, f, 1);
    default:
        break;
    }
    if (!name) {
        logRequest("unknown message " + std::to_string(msg) + " -> "
                   + std::to_string(SDK_ERR_NOT_SUPPORTED));
        return reply(s, f, SDK_ERR_NOT_SUPPORTED);
    }
    // A logged-in connection must also put its own session id in the header. A frame carrying
    // another id is refused like a frame from a session that is not logged in.
    if (s.user.empty() || f.header.session != s.sessionId) {
        if (msg == proto::MSG_UPGRADE_DATA)
            return;   // never answered; UPGRADE_BEGIN was refused already
        logRequest(std::string(name) + " refused: not logged in on this session");
        return reply(s, f, SDK_ERR_GENERIC);
    }
    switch (msg) {
    // The reply is sent before sessionId is zeroed, because reply() puts s.sessionId into the
    // frame. The connection then becomes evictable again and regains the idle time-out.
    case proto::MSG_LOGOUT:
        log("user " + s.user + " logged out");
        s.user.clear();
        reply(s, f, 1);
        s.sessionId = 0;
        s.conn->setEvictable(true);
        s.conn->setIdleTimeout(m_spec.idleTimeoutMs);
        return;
    case proto::MSG_CONFIG_GET:
        return handleConfigGet(s, f);
    case proto::MSG_CONFIG_SET:
        return handleConfigSet(s, f);
    case proto::MSG_REBOOT:
        // The restart is scheduled on the loop, with the same delay as the reply, rather than run
        // inside this handler.
        reply(s, f, 1);
        m_loop.after(m_spec.faults.slowMs, [this] { restart("REBOOT"); });
        return;
    case proto::MSG_UPGRADE_BEGIN:
        return handleUpgradeBegin(id, s, f);
    case proto::MSG_UPGRADE_DATA:
        return handleUpgradeData(id, s, f);
    case proto::MSG_UPGRADE_END:
        return handleUpgradeEnd(id, s, f);
    default:
        return;
    }
}

DEVICE_INFO_BLOCK SimDevice::deviceInfo() const
{
    // Zero-initialised so that the unused bytes of each text field are zero. BuildTime is copied
    // raw, at its full size.
    DEVICE_INFO_BLOCK info{};
    setText(info.SoftwareVersion, m_version);
    memcpy(info.BuildTime, m_buildTime, sizeof info.BuildTime);
    setText(info.SerialNo, m_spec.serialNo);
    info.DeviceType = m_spec.deviceType;
    setText(info.ModelName, m_spec.model);
    return info;
}

// The payload is the user name field followed by exactly kProofSize bytes of proof. Anything
// shorter closes the connection.
void SimDevice::handleLogin(uint64_t id, Session &s, const proto::Frame &f)
{
    char user[proto::kNameFieldSize] = {};
    QByteArray proof(proto::kProofSize, '\0');
    proto::ByteReader in(f.payload);
    if (!in.text(user, sizeof user) || !in.bytes(proof.data(), size_t(proof.size())))
        return s.conn->close("short LOGIN");
    // The user's keys first (derived off the loop): the log-in is taken up again once they are,
    // if the connection is still there.
    if (keysPending(user, [this, id, f] {
            const auto it = m_sessions.find(id);
            if (it != m_sessions.end())
                handleLogin(id, it->second, f);
        }))
        return;
    // The nonce is used only if the challenge named the same user. It is cleared either way, so
    // one challenge serves at most one attempt.
    const QByteArray nonce = s.challengeUser == user ? s.nonce : QByteArray();
    s.nonce.clear();   // single use
    s.challengeUser.clear();

    // Only a successful log-in carries the device's signature (its proof that it holds the
    // user's keys) and the device information: that is how a client tells a session id of 7 from
    // "busy".
    QByteArray signature;
    // The lambda captures signature by reference. Every early return therefore answers without
    // signature or device information; only the final call, made after signature is set, carries
    // them.
    auto answer = [&](int32_t result, const std::string &why) {
        logEvent("LOGIN", "LOGIN user=" + std::string(user) + " -> " + std::to_string(result)
                              + (why.empty() ? "" : " (" + why + ")"));
        if (!signature.isEmpty())
            reply(s, f, result, signature + recordBytes(deviceInfo()));
        else
            reply(s, f, result);
    };
    // The checks run in this order: busy, session already logged in, no challenge, the proof, and
    // another session of the same user. The first check that fails gives the result.
    if (m_spec.faults.busy)
        return answer(SDK_SYSTEM_BUSY, "busy");
    if (!s.user.empty())
        return answer(SDK_LOGIN_ALREADY, "this session is logged in already");
    if (nonce.isEmpty()) {
        // Without a challenge nothing can be proven; it is not the user's mistake, so no
        // lock counting, but the answer is the wrong-password one.
        return answer(SDK_LOGIN_BAD_PASSWORD, "no challenge before the log-in");
    }
    // The signed message binds the nonce, the user and the connection's TLS binding. authenticate
    // checks the proof against it, fills keys and returns 0 or an error code, which becomes the
    // answer's result.
    const QByteArray message = proto::loginMessage(nonce, user, s.conn->tlsBinding());
    StoredKeys keys;
    const int auth = authenticate(user, s.conn->peer().address, message, proof, &keys);
    if (auth != 0)
        return answer(auth, "");
    // A user may hold only one logged-in session across all connections.
    for (const auto &[key, other] : m_sessions)
        if (&other != &s && other.user == user)
            return answer(SDK_LOGIN_ALREADY, "user has a session");
    uint32_t sessionId;
    bool taken;
    do {
        // Draws an id from [1, 0x7fffffff), since the upper bound is exclusive. Zero is excluded
        // because a logged-out session has id 0, and the bound keeps the id positive when it is
        // sent as an int32 result. The loop draws again until no other session has the id.
        sessionId = QRandomGenerator::global()->bounded(1u, 0x7fffffffu);
        taken = false;
        for (const auto &[key, other] : m_sessions)
            taken = taken || other.sessionId == sessionId;
    } while (taken);
    s.user = user;
    s.sessionId = sessionId;
    // A logged-in session is the client's until it logs out or closes: clients keep one
    // open between requests without keep-alives, so no idle time-out and no eviction.
    s.conn->setEvictable(false);
    s.conn->setIdleTimeout(0);
    // Computed only after every check has passed, so only the success answer carries the
    // signature.
    signature = proto::serverSignature(keys.serverKey, message);
    answer(int32_t(sessionId), "logged in");
}

// result starts at 1. Ability, network and upgrade records are built from the spec on each call.
// The other records come from m_records and are gated by the spec's feature flags. A missing
// stored record, or a disabled feature, gives SDK_ERR_NOT_SUPPORTED with empty bytes.
QByteArray SimDevice::readRecord(int command, int32_t *result) const
{
    *result = 1;
    auto stored = [&](bool supported) {
        auto it = m_records.find(command);
        if (!supported || it == m_records.end()) {
            *result = SDK_ERR_NOT_SUPPORTED;
            return QByteArray();
        }
        return it->second;
    };
    switch (command) {
    case CMD_ABILITY: {
        CONFIG_ABILITY a{};
        a.bDDNS = m_spec.hasDdns;
        a.bDNS = m_spec.hasDns;
        a.bMobilePort = m_spec.hasMobilePort;
        a.bWifi = m_spec.hasWifi;
        return recordBytes(a);
    }
    case CMD_NET_COMMON:
        return recordBytes(m_net);
    case CMD_UPGRADE_INFO: {
        UPGRADE_INFO info{};
        setText(info.szHardware, m_spec.hardware);
        setText(info.szVendor, m_spec.vendor);
        info.dwLogoStart = m_spec.logoStart;
        info.dwLogoEnd = m_spec.logoEnd;
        return recordBytes(info);
    }
    case CMD_DDNS_TYPES:
    case CMD_DDNS:
        return stored(m_spec.hasDdns);
    case CMD_DNS:
        return stored(m_spec.hasDns);
    case CMD_MOBILE_PORT:
        return stored(m_spec.hasMobilePort);
    case CMD_WIFI:
    case CMD_WIFI_SCAN:
        return stored(m_spec.hasWifi);
    case CMD_DHCP:
        return stored(true);
    default:
        *result = SDK_ERR_NOT_SUPPORTED;
        return QByteArray();
    }
}

void SimDevice::handleConfigGet(Session &s, const proto::Frame &f)
{
    int32_t command = 0, channel = 0, size = 0;
    proto::ByteReader in(f.payload);
    // The payload holds three int32 values: command, channel and size. size is how many bytes the
    // client will accept.
    if (!in.i32(&command) || !in.i32(&channel) || !in.i32(&size))
        return s.conn->close("short CONFIG_GET");
    int32_t result = 0;
    QByteArray record = readRecord(command, &result);
    // The faults are applied only to a successful read, and only the first that matches applies:
    // failCommands or failReads, then scanError for a Wi-Fi scan, then a non-positive size.
    if (result > 0 && (m_spec.faults.failCommands.count(command) || m_spec.faults.failReads.count(command)))
        result = SDK_ERR_GENERIC;
    else if (result > 0 && command == CMD_WIFI_SCAN && m_spec.faults.scanError != 0)
        result = m_spec.faults.scanError;
    else if (result > 0 && size <= 0)
        result = SDK_ERR_GENERIC;
    if (result > 0) {
        // The record is cut to the client's size, and the result is the byte count. A 120-byte
        // record with size 64 returns 64 bytes and result 64; with size 200 it returns all 120.
        record.truncate(std::min<qsizetype>(record.size(), size));
        result = int32_t(record.size());
    } else {
        record.clear();
    }
    log("CONFIG_GET command=" + std::to_string(command) + " size=" + std::to_string(size) + " -> "
        + std::to_string(result));
    reply(s, f, result, record);
}

int SimDevice::writeRecord(int command, const QByteArray &record)
{
    switch (command) {
    case CMD_NET_COMMON: {
        // Only a record of the exact struct size is accepted. The result is whatever changeNetwork
        // returns.
        if (record.size() != int(sizeof(NET_COMMON_CONFIG)))
            return SDK_ERR_GENERIC;
        NET_COMMON_CONFIG net = recordFrom<NET_COMMON_CONFIG>(record);
        bool moved = false;
        return changeNetwork(net, &moved);
    }
    case CMD_FACTORY_RESET:
        // Only the size is checked here. The reset itself runs in handleConfigSet, after the
        // reply.
        return record.size() == int(sizeof(CONFIG_FACTORY_RESET)) ? 1 : SDK_ERR_GENERIC;
    case CMD_DDNS:
    case CMD_DHCP:
    case CMD_DNS:
    case CMD_MOBILE_PORT:
    case CMD_WIFI: {
        int32_t readable = 0;
        // A write is accepted only for a record that can currently be read: its feature is enabled
        // and the record is stored. It must also have the same size as the stored record.
        const QByteArray current = readRecord(command, &readable);
        if (readable <= 0)
            return SDK_ERR_NOT_SUPPORTED;
        if (record.size() != current.size())
            return SDK_ERR_GENERIC;
        QByteArray next = record;
        if (command == CMD_DDNS) {
            // The online state is the device's own report, never taken from a write.
            for (int i = 0; i < DDNS_ENTRY_MAX; ++i) {
                // Treats the record as DDNS_ENTRY_MAX entries packed back to back from offset 0.
                // The first byte of each entry's bOnline is copied back from the current record.
                const int at = i * int(sizeof(CONFIG_DDNS_ENTRY)) + int(offsetof(CONFIG_DDNS_ENTRY, bOnline));
                next[at] = current[at];
            }
        }
        // A write that changes nothing returns 1 and never asks for a restart.
        if (next == current)
            return 1;
        m_records[command] = next;
        // A change asks for a restart when the spec requires one for every write or lists this
        // command.
        return m_spec.restartToApply || m_spec.restartWrites.count(command) ? SDK_SAVED_RESTART_NEEDED
                                                                            : 1;
    }
    default:
        return SDK_ERR_NOT_SUPPORTED;   // read-only or unknown
    }
}

void SimDevice::handleConfigSet(Session &s, const proto::Frame &f)
{
    int32_t command = 0, channel = 0;
    proto::ByteReader in(f.payload);
    if (!in.i32(&command) || !in.i32(&channel))
        return s.conn->close("short CONFIG_SET");
    // The record is everything after the two int32 values, command and channel, at offset 8.
    const QByteArray record = f.payload.mid(8);
    const bool fail = m_spec.faults.failCommands.count(command) || m_spec.faults.failWrites.count(command);
    const int result = fail ? SDK_ERR_GENERIC : writeRecord(command, record);
    log("CONFIG_SET command=" + std::to_string(command) + " size=" + std::to_string(record.size())
        + " -> " + std::to_string(result));
    reply(s, f, result);
    // The reset runs only after a successful write, and the reply goes out first.
    if (command == CMD_FACTORY_RESET && result > 0) {
        // Answer first, then restore the defaults and restart like a real device.
        m_loop.after(m_spec.faults.slowMs, [this] {
            factoryReset();
            restart("factory reset");
        });
    }
}
