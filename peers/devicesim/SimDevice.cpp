/*
 * Simulates one networked device on an event loop. It binds a UDP socket plus TCP and ONVIF
 * listeners for its network record, answers searches and WS-Discovery probes, and accepts network
 * writes over UDP without a log-in after a challenge and proof exchange. The live record m_net and
 * a pending record m_nextNet, which boot() applies after restart(), are the main shared state,
 * alongside the challenge table, the session map and the per-user, per-address strike records.
 * bindSockets always builds a complete Sockets set before useSockets swaps it in, so a caller can
 * bind, fail and rebind the previous ports.
 */
#include "SimDevice.h"

#include "RecordText.h"
#include "SimLog.h"
#include "devices/records/ConfigRecords.h"
#include "devices/protocol/Bytes.h"
#include "devices/protocol/Proof.h"
#include "devices/protocol/ResultCodes.h"

#include <QUrl>

#include <algorithm>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>

namespace {

// A challenge older than this is stale: it is purged when a new challenge is asked for, and a
// write that relies on it is refused.
constexpr int kNonceLifetimeMs = 10000;
// Bound on challenges held across all requesters; answerNoLoginChallenge evicts before inserting,
// so the table never exceeds it.
constexpr size_t kMaxNoLoginNonces = 64;
// One requester address holds at most this many challenges: a host that asks for more drops
// its own oldest, not another host's.
constexpr size_t kMaxNoLoginNoncesPerAddress = 8;
// At this many open connections onAccept must evict one that is not logged in, or refuse the
// newcomer.
constexpr size_t kMaxSessions = 64;
// Consecutive wrong proofs for one user from one address that trigger a lock-out.
constexpr int kWrongProofsBeforeLockout = 5;
// Doubled for each earlier lock-out and capped by kLongestLockoutMs: 30 s, 60 s, 120 s, and so on.
// The eighth lock-out would be 30000 << 7 = 3,840,000 ms, so it is capped at 3,600,000.
constexpr int kFirstLockoutMs = 30000;
constexpr int kLongestLockoutMs = 3600000;
// Bound on the strike table; authenticate forgets one record before adding a new one when full.
constexpr size_t kMaxStrikeRecords = 4096;

uint32_t octets(const uint8_t in[4])
{
    // Big-endian packing, first octet highest: {192, 168, 1, 10} gives 0xC0A8010A.
    return uint32_t(in[0]) << 24 | uint32_t(in[1]) << 16 | uint32_t(in[2]) << 8 | in[3];
}

bool isContiguousMask(uint32_t mask)
{
    const uint32_t inverted = ~mask;
    return mask != 0 && (inverted & (inverted + 1)) == 0;
}

}   // namespace

SimDevice::SimDevice(EventLoop &loop, const DeviceSpec &spec, int answerDelayMs, KeyStore &keys)
    : m_loop(loop), m_keys(keys), m_spec(spec), m_answerDelayMs(answerDelayMs), m_listener(loop),
      m_statusListener(loop)
{
    setText(m_net.HostName, spec.hostName);
    putOctets(m_net.HostIP, spec.address);
    putOctets(m_net.Submask, spec.mask);
    putOctets(m_net.Gateway, spec.gateway);
    m_net.HttpPort = spec.httpPort;
    m_net.TCPPort = spec.tcpPort;
    const int32_t extra[6] = {10, 0, 1, 0, 0, 0};   // connections, transfer plan, ...
    memcpy(m_net.ExtraParams, extra, sizeof extra);
    setText(m_net.Mac, spec.mac);
    m_version = spec.version;
    memcpy(m_buildTime, spec.buildTime, sizeof m_buildTime);
    // Widened before multiplying so that large offsets in seconds do not overflow int.
    m_clockOffsetMs = qint64(spec.clockOffsetSeconds) * 1000;
    m_rtspPort = spec.rtspPort;
    m_httpsPort = spec.onvif.httpsPort;
    m_ntpServers = spec.ntpServers;
    // With no NTP servers configured, the gateway's address is used as the only server.
    if (m_ntpServers.empty())
        m_ntpServers.push_back(ipv4Text(spec.gateway));
    if (spec.onvif.enabled)
        m_onvif = std::make_unique<OnvifFace>(loop, *this);
    // Runs last, because it reads m_spec and queues key derivation in m_keys, both set above.
    resetState();
}

SimDevice::~SimDevice()
{
    // Sockets and sessions are closed first. A pending boot timer is cancelled so that its lambda
    // never runs on a destroyed device.
    closeEverything();
    if (m_bootTimer)
        m_loop.cancel(m_bootTimer);
    m_onvif.reset();
}

void SimDevice::resetState()
{
    // Records, users and lock states return to the spec; resetState clears neither challenges nor
    // open sessions.
    m_records = m_spec.records;
    m_users.clear();
    // The passwords are set: their keys are derived now, off the event loop, as a device
    // derives them when a password is set (a blacklisted user never gets to use them).
    for (const SimUser &u : m_spec.users) {
        UserState state{u, u.locked, proto::KdfParams{}};
        // Without shared salts every reset draws a new random salt, so every user's keys are
        // derived again.
        state.kdf.salt = m_spec.sharedSalts ? m_keys.sharedSalt(u.name) : proto::randomBytes(proto::kSaltSize);
        state.kdf.opsLimit = uint32_t(m_spec.kdfOps);
        state.kdf.memoryKiB = uint32_t(m_spec.kdfMemoryKiB);
        if (!u.blacklisted)
            m_keys.prepare(u.password, state.kdf);
        m_users.push_back(std::move(state));
    }
    m_strikes.clear();
    // Any saved network record is dropped; factoryReset(true) sets a new one after this call.
    m_pendingNet = false;
}

std::string SimDevice::who() const
{
    return ipv4Text(address());
}

uint32_t SimDevice::address() const
{
    return octets(m_net.HostIP);
}

uint16_t SimDevice::tcpPort() const
{
    return uint16_t(m_net.TCPPort);
}

void SimDevice::log(const std::string &what) const
{
    simlog::line(who(), what);
}

void SimDevice::logEvent(const std::string &kind, const std::string &what) const
{
    simlog::event(who(), kind, what);
}

bool SimDevice::start(std::string *error)
{
    // A new secret each start; kdfFor derives made-up salts for unknown names from it, so those
    // salts stay fixed for one run.
    m_secret = proto::randomBytes(32);
    m_identity = m_spec.privateKeyPem.empty()
                   ? sim::TlsIdentity::generate(m_spec.mac, error)
                   : sim::TlsIdentity::fromPrivateKeyPem(QByteArray::fromStdString(m_spec.privateKeyPem),
                                                         m_spec.mac, error);
    if (!m_identity)
        return false;
    // The requested port may be 0; bindSockets writes back the port actually bound, and m_net
    // takes it.
    uint16_t port = tcpPort();
    Sockets sockets;
    if (!bindSockets(address(), &port, uint16_t(m_net.HttpPort), &sockets, error))
        return false;
    m_net.TCPPort = port;
    useSockets(std::move(sockets));
    return true;
}

bool SimDevice::bindSockets(uint32_t addr, uint16_t *port, uint16_t httpPort, Sockets *out, std::string *error)
{
    // UDP is bound on the device address with port 0, so the system chooses the port.
    out->udp = sim::udpBind(sim::Endpoint{addr, 0});
    if (!out->udp.valid()) {
        *error = "cannot bind UDP on " + ipv4Text(addr) + ": " + strerror(errno);
        return false;
    }
    // Under the notListening fault only UDP exists: the call succeeds with every TCP socket left
    // invalid.
    if (m_spec.faults.notListening)
        return true;
    if (m_onvif) {
        const std::pair<sim::Socket *, uint16_t> faces[] = {{&out->onvifHttp, httpPort},
                                                            {&out->onvifHttps, m_httpsPort}};
        for (const auto &[socket, facePort] : faces) {
            // A face whose port is 0 is not opened, for example no HTTPS listener.
            if (facePort == 0)
                continue;
            *socket = sim::tcpListen(sim::Endpoint{addr, facePort}, 128);
            if (!socket->valid()) {
                *error = "cannot listen for ONVIF on " + ipv4Text(addr) + ":" + std::to_string(facePort) + ": "
                       + strerror(errno);
                return false;
            }
        }
        // ONVIF-only devices open no SDK listener; answerSearch also stays quiet for them.
        if (m_spec.onvif.only)
            return true;
    }
    out->listener = sim::tcpListen(sim::Endpoint{addr, *port}, 128);
    if (!out->listener.valid()) {
        *error = "cannot listen on " + ipv4Text(addr) + ":" + std::to_string(*port) + ": "
               + strerror(errno);
        return false;
    }
    *port = out->listener.localEndpoint().port;
    return true;
}

void SimDevice::useSockets(Sockets sockets)
{
    // Passing an empty Sockets() lets go of the current sockets, which callers do before binding
    // the same address and port again.
    m_udp = std::move(sockets.udp);
    m_listener.open(std::move(sockets.listener), [this](sim::Socket socket, const sim::Endpoint &peer) {
        onAccept(std::move(socket), peer);
    });
    if (m_onvif)
        m_onvif->open(std::move(sockets.onvifHttp), std::move(sockets.onvifHttps));
}

bool SimDevice::changeOnvifPorts(int httpPort, int httpsPort, std::string *error)
{
    // Nothing changes when both ports are as they are now.
    if (httpPort == m_net.HttpPort && httpsPort == m_httpsPort)
        return true;
    const uint16_t oldHttps = m_httpsPort;
    uint16_t port = tcpPort();
    Sockets sockets;
    useSockets(Sockets());   // every port of the device is bound anew; open connections stay
    m_httpsPort = uint16_t(httpsPort);
    // The SDK TCP port stays tcpPort(); only the HTTP and HTTPS faces take new ports.
    if (!bindSockets(address(), &port, uint16_t(httpPort), &sockets, error)) {
        // On failure the old HTTPS port is restored and the old ports are bound again. The error
        // from that second attempt goes into `again` and is dropped, so the caller sees the first
        // error.
        m_httpsPort = oldHttps;
        std::string again;
        bindSockets(address(), &port, uint16_t(m_net.HttpPort), &sockets, &again);
        useSockets(std::move(sockets));
        return false;
    }
    // The HTTP port is stored only once binding has succeeded.
    m_net.HttpPort = httpPort;
    useSockets(std::move(sockets));
    log("ONVIF ports now http " + std::to_string(httpPort) + ", https " + std::to_string(httpsPort));
    return true;
}

void SimDevice::closeEverything()
{
    useSockets(Sockets());
    // Closing calls onSessionClosed, which edits the map: close from a copy.
    std::vector<std::shared_ptr<TcpConnection>> open;
    for (auto &[key, s] : m_sessions)
        open.push_back(s.conn);
    for (auto &c : open)
        c->close("device restarting");
    m_sessions.clear();
    // Upload and burn state go with the sessions, so no timer outlives the connections.
    m_uploadSession = 0;
    if (m_burnTimer)
        m_loop.cancel(m_burnTimer);
    m_burnTimer = 0;
    m_burning = false;
    closeStatusChannel();
}

void SimDevice::onAccept(sim::Socket socket, const sim::Endpoint &peer)
{
    // A full device makes room: connections that never log in must not lock it out.
    if (m_sessions.size() >= kMaxSessions && !evictQuietestSession()) {
        logEvent("connection refused",
                 "connection from " + peer.toString() + " refused: too many connections");
        return;
    }
    auto conn = std::make_shared<TcpConnection>(m_loop, std::move(socket), peer);
    // Keys only grow, so a key is never handed to two connections.
    const uint64_t key = m_nextSessionKey++;
    m_sessions[key].conn = conn;
    // TLS is set up before start() so the first bytes already go through it.
    conn->enableTls(m_identity);
    logEvent("connection", "connection from " + peer.toString());
    conn->start([this, key](const proto::Frame &f) { onSessionFrame(key, f); },
                [this, key](const std::string &why) { onSessionClosed(key, why); });
    conn->setTimeouts(m_spec.idleTimeoutMs, m_spec.frameTimeoutMs);
    // Megabits per second into bytes per second in 64 bits: 100 Mbps gives 100 * 1,000,000 / 8 =
    // 12,500,000.
    conn->setReceiveRate(int64_t(m_spec.linkMbps) * 1000 * 1000 / 8);
}

// Closes the connection that has been quiet longest among those not logged in.
bool SimDevice::evictQuietestSession()
{
    std::shared_ptr<TcpConnection> quietest;
    // The smallest quietSince among evictable connections is the one quiet longest. The loop ends
    // before close(), which edits m_sessions through onSessionClosed.
    for (const auto &[key, s] : m_sessions)
        if (s.conn->evictable() && (!quietest || s.conn->quietSince() < quietest->quietSince()))
            quietest = s.conn;
    // Nothing evictable: onAccept refuses the new connection instead.
    if (!quietest)
        return false;
    quietest->close("closed to make room: the device takes " + std::to_string(kMaxSessions)
                    + " connections and this one was the quietest");
    return true;
}

void SimDevice::closeConnectionsNotLoggedIn(const std::string &why)
{
    // Closing calls onSessionClosed, which edits the map: close from a copy.
    std::vector<std::shared_ptr<TcpConnection>> idle;
    for (const auto &[key, s] : m_sessions)
        if (s.user.empty())
            idle.push_back(s.conn);
    for (auto &c : idle)
        c->close(why);
}

void SimDevice::restart(const std::string &why)
{
    // A device already restarting or down ignores further restarts.
    if (m_silent)
        return;
    closeEverything();
    if (m_onvif)
        m_onvif->closeAll();
    // While silent, searches, datagrams, segment requests and probe answers are all dropped.
    m_silent = true;
    if (m_spec.faults.neverBack) {
        log("restarting (" + why + "), never to come back (fault neverBack)");
        return;
    }
    log("restarting (" + why + "), silent for " + std::to_string(m_spec.rebootMs) + " ms");
    // The timer id is kept so that the destructor can cancel a boot still to come.
    m_bootTimer = m_loop.after(m_spec.rebootMs, [this] {
        m_bootTimer = 0;
        boot();
    });
}

void SimDevice::boot()
{
    // A record saved by changeNetwork or factoryReset(true) takes effect here.
    NET_COMMON_CONFIG net = m_pendingNet ? m_nextNet : m_net;
    uint16_t port = uint16_t(net.TCPPort);
    Sockets sockets;
    std::string error;
    if (!bindSockets(octets(net.HostIP), &port, uint16_t(net.HttpPort), &sockets, &error)) {
        // The saved settings cannot be used here: come back as before, as a device would
        // fall back on its last working configuration.
        log("saved network settings unusable (" + error + "); keeping the old ones");
        net = m_net;
        port = tcpPort();
        if (!bindSockets(address(), &port, uint16_t(net.HttpPort), &sockets, &error)) {
            log("cannot come back: " + error);
            // When even the old settings cannot be bound, m_silent stays true and the device never
            // comes back.
            return;
        }
    }
    m_net = net;
    // The port actually bound, which can differ when the record asked for 0.
    m_net.TCPPort = port;
    m_pendingNet = false;
    // Run-time lock states fall back to the accounts' configured ones.
    for (UserState &u : m_users)
        u.locked = u.account.locked;
    m_strikes.clear();
    // Strikes and outstanding challenges do not survive a restart.
    m_noLoginNonces.clear();
    useSockets(std::move(sockets));
    m_silent = false;
    log("up at " + who() + ":" + std::to_string(tcpPort()));
}

// Returns 1 when applied, SDK_SAVED_RESTART_NEEDED when kept for the next restart, and
// SDK_ERR_GENERIC when refused; *moved is true only when the device now listens elsewhere.
int SimDevice::changeNetwork(const NET_COMMON_CONFIG &requested, bool *moved)
{
    *moved = false;
    const uint32_t addr = octets(requested.HostIP);
    const uint32_t mask = octets(requested.Submask);
    if (addr == 0 || addr == 0xffffffff || !isContiguousMask(mask) || requested.TCPPort < 1
        || requested.TCPPort > 65535 || requested.HttpPort < 1 || requested.HttpPort > 65535) {
        log("network settings refused: address, mask or port out of range");
        return SDK_ERR_GENERIC;
    }
    // Built on the pending record, so several saved writes add up. copyNetworkFields leaves the
    // MAC alone, so a write never changes it.
    NET_COMMON_CONFIG next = m_pendingNet ? m_nextNet : m_net;
    copyNetworkFields(next, requested);

    if (m_spec.restartToApply) {
        m_nextNet = next;
        m_pendingNet = true;
        log("network settings saved for the next restart");
        return SDK_SAVED_RESTART_NEEDED;
    }
    // A move means a new address or TCP port, or a new HTTP port while ONVIF serves on it. A
    // change to the mask or gateway alone only edits m_net.
    const bool newPlace = addr != address() || next.TCPPort != m_net.TCPPort
                       || (m_onvif && next.HttpPort != m_net.HttpPort);
    if (newPlace) {
        uint16_t port = uint16_t(next.TCPPort);
        Sockets sockets;
        std::string error;
        // The same address and port are bound already: let go of them first.
        if (addr == address())
            useSockets(Sockets());
        if (!bindSockets(addr, &port, uint16_t(next.HttpPort), &sockets, &error)) {
            // When the address differed, the old sockets were never released, so there is nothing
            // to bind again.
            if (addr == address()) {
                uint16_t oldPort = tcpPort();
                bindSockets(address(), &oldPort, uint16_t(m_net.HttpPort), &sockets, &error);
                useSockets(std::move(sockets));
            }
            log("network settings refused: " + error);
            return SDK_ERR_GENERIC;
        }
        // Taken before m_net changes, so the log names the old place.
        const std::string from = who() + ":" + std::to_string(tcpPort());
        // For a new address, this is where the old sockets are let go.
        useSockets(std::move(sockets));
        m_net = next;
        log("moved from " + from + " to " + who() + ":" + std::to_string(tcpPort()));
        // A client keeping a connection for a later log-in must not reach the device at its
        // old place any more.
        closeConnectionsNotLoggedIn("the device moved to " + who() + ":" + std::to_string(tcpPort()));
        *moved = true;
    } else {
        m_net = next;
    }
    return 1;
}

void SimDevice::factoryReset(bool hard)
{
    log(hard ? "hard factory reset: records, users and network settings back to their defaults"
             : "factory reset: records and users back to their defaults");
    // resetState clears m_pendingNet, so the hard branch below must set it after this call.
    resetState();
    m_dnsFromDhcp = m_ntpFromDhcp = m_timeFromNtp = false;
    m_ntpServers = m_spec.ntpServers;
    if (m_ntpServers.empty())
        m_ntpServers.push_back(ipv4Text(m_spec.gateway));
    if (hard) {
        // Comes back at its factory address at the next restart.
        m_nextNet = m_net;
        putOctets(m_nextNet.HostIP, m_spec.address);
        putOctets(m_nextNet.Submask, m_spec.mask);
        putOctets(m_nextNet.Gateway, m_spec.gateway);
        setText(m_nextNet.HostName, m_spec.hostName);
        m_nextNet.HttpPort = m_spec.httpPort;
        m_pendingNet = true;
        m_wiredDhcp = false;
        m_httpsPort = m_spec.onvif.httpsPort;
        m_rtspPort = m_spec.rtspPort;
    }
}

// ---- UDP: search and the write without log-in ------------------------------------------

SDK_CONFIG_NET_COMMON_V2 SimDevice::searchRecord() const
{
    // Zero-filled, so unset fields and padding go out as zeros. The MAC is copied separately
    // because copyNetworkFields skips it, and the serial number may fill its field with no
    // terminator.
    SDK_CONFIG_NET_COMMON_V2 r{};
    copyNetworkFields(r, m_net);
    memcpy(r.Mac, m_net.Mac, sizeof r.Mac);
    setTextFull(r.SerialNo, m_spec.serialNo);
    setText(r.SoftwareVersion, m_version);
    memcpy(r.BuildTime, m_buildTime, sizeof r.BuildTime);
    return r;
}

void SimDevice::sendDatagram(uint16_t id, uint32_t sequence, const QByteArray &payload,
                             const sim::Endpoint &to)
{
    uint16_t sentId = id;
    // The wrongReply fault sends an id two higher and the next sequence, so the reply matches no
    // request.
    if (m_spec.faults.wrongReply) {
        sentId = uint16_t(id + 2);
        ++sequence;
    }
    const QByteArray bytes = dressFrame(proto::encodeFrame(sentId, 0, sequence, payload));
    // Bytes and target are captured by value because sending may be delayed by slowMs. m_silent is
    // checked at send time, so a restart in between drops the datagram.
    auto send = [this, bytes, to] {
        if (!m_silent && m_udp.valid())
            sim::sendTo(m_udp, bytes.constData(), size_t(bytes.size()), to);
    };
    if (m_spec.faults.slowMs > 0)
        m_loop.after(m_spec.faults.slowMs, send);
    else
        send();
}

bool SimDevice::answerSearch(uint32_t sequence, const sim::Endpoint &to)
{
    // Returns false when the device stays quiet, so the caller can tell.
    if (m_silent || m_spec.faults.noAnswer || m_spec.onvif.only)
        return false;
    // Under any of these faults, the answer goes through sendDatagram, which applies them, and the
    // cache is bypassed.
    if (m_spec.faults.slowMs || m_spec.faults.wrongReply || m_spec.faults.garbled) {
        sendDatagram(proto::MSG_SEARCH_REPLY, sequence, recordBytes(searchRecord()), to);
        return true;
    }
    // A large fleet answers every search: the answer is built once for the settings in
    // effect, and only its sequence changes.
    if (m_searchAnswer.isEmpty() || memcmp(&m_searchAnswerNet, &m_net, sizeof m_net) != 0) {
        m_searchAnswer = proto::encodeFrame(proto::MSG_SEARCH_REPLY, 0, 0, recordBytes(searchRecord()));
        m_searchAnswerNet = m_net;
    }
    // Only the four bytes at offset 8 of the cached frame change, taking this search's sequence.
    proto::putU32(reinterpret_cast<uint8_t *>(m_searchAnswer.data()) + 8, sequence);
    if (m_udp.valid())
        sim::sendTo(m_udp, m_searchAnswer.constData(), size_t(m_searchAnswer.size()), to);
    return true;
}

void SimDevice::onSegmentRequest(const proto::Frame &request, const sim::Endpoint &from)
{
    if (m_silent)
        return;
    switch (request.header.messageId) {
    case proto::MSG_NOLOGIN_CHALLENGE:
        answerNoLoginChallenge(request, from);
        break;
    case proto::MSG_NOLOGIN_WRITE:
        answerNoLoginWrite(request, from);
        break;
    default:
        break;   // the fleet logs datagrams no device takes
    }
}

void SimDevice::answerProbe(const Probe &probe, const sim::Endpoint &from)
{
    if (!m_onvif || m_silent || m_spec.faults.noAnswer || !m_udp.valid())
        return;
    // A stable endpoint reference from the MAC (RFC 4122 form), the scopes and the XAddrs.
    QString hex = QString::fromStdString(m_spec.mac).remove(QLatin1Char(':')).toLower().rightJustified(12, QLatin1Char('0'));
    AnnouncedDevice device;
    device.endpoint = QStringLiteral("urn:uuid:5f5a69c2-e0ae-504f-829b-") + hex.right(12);
    device.types = QStringLiteral("dn:NetworkVideoTransmitter tds:Device");
    // Name and model are percent-encoded because scopes are separated by spaces, and a space in a
    // name would split it.
    device.scopes = QStringLiteral("onvif://www.onvif.org/Profile/Streaming onvif://www.onvif.org/type/video_encoder "
                                   "onvif://www.onvif.org/name/%1 onvif://www.onvif.org/hardware/%2")
                        .arg(QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(hostName()))),
                             QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(m_spec.model))));
    device.xaddrs = QString::fromStdString(m_onvif->serviceUrl(false));
    // The HTTPS address is listed only when an HTTPS port is set.
    if (m_httpsPort != 0)
        device.xaddrs += QLatin1Char(' ') + QString::fromStdString(m_onvif->serviceUrl(true));
    // A probe asking for other types or scopes gets no answer at all.
    if (!deviceMatches(device, probe))
        return;
    const QByteArray answer = probeMatches(probe.messageId, {device}, 1);
    logEvent("probe", "WS-Discovery Probe from " + from.toString() + " answered");
    auto send = [this, answer, from] {
        if (!m_silent && m_udp.valid())
            sim::sendTo(m_udp, answer.constData(), size_t(answer.size()), from);
    };
    // Probe answers are always delayed by the fleet's delay plus any slowMs fault, even when both
    // are 0.
    m_loop.after(m_answerDelayMs + m_spec.faults.slowMs, send);
}

static uint64_t requesterKey(const sim::Endpoint &from)
{
    return uint64_t(from.address) << 16 | from.port;
}

static bool sameMac(const char *a, const char *b)
{
    // Case is ignored and the comparison stops at a NUL or after kNameFieldSize characters.
    return strncasecmp(a, b, proto::kNameFieldSize) == 0;
}

void SimDevice::answerNoLoginChallenge(const proto::Frame &request, const sim::Endpoint &from)
{
    char mac[proto::kNameFieldSize] = {};
    char user[proto::kNameFieldSize] = {};
    proto::ByteReader in(request.payload);
    // A challenge naming another MAC, or a short payload, is dropped with no answer.
    if (!in.text(mac, sizeof mac) || !sameMac(mac, m_net.Mac) || !in.text(user, sizeof user))
        return;
    logEvent("NOLOGIN_CHALLENGE", "NOLOGIN_CHALLENGE from " + from.toString() + " user=" + user
                                      + (m_spec.faults.noAnswer ? " (not answering)" : ""));
    if (m_spec.faults.noAnswer)
        return;
    const auto now = EventLoop::Clock::now();
    const auto lifetime = std::chrono::milliseconds(kNonceLifetimeMs);
    for (auto it = m_noLoginNonces.begin(); it != m_noLoginNonces.end();)
        it = now - it->second.issued > lifetime ? m_noLoginNonces.erase(it) : std::next(it);
    m_noLoginNonces.erase(requesterKey(from));   // a new challenge replaces the requester's last
    // Full: the oldest challenge goes, the requester's own when its address holds its share.
    size_t sameAddress = 0;
    auto oldest = m_noLoginNonces.end(), oldestOfAddress = m_noLoginNonces.end();
    for (auto it = m_noLoginNonces.begin(); it != m_noLoginNonces.end(); ++it) {
        if (oldest == m_noLoginNonces.end() || it->second.issued < oldest->second.issued)
            oldest = it;
        if (it->first >> 16 == from.address) {
            ++sameAddress;
            if (oldestOfAddress == m_noLoginNonces.end()
                || it->second.issued < oldestOfAddress->second.issued)
                oldestOfAddress = it;
        }
    }
    // For example, if this address already holds 8 challenges on other ports, its own oldest goes
    // even when the table is below 64. Otherwise the oldest challenge overall goes only when the
    // table holds 64.
    if (sameAddress >= kMaxNoLoginNoncesPerAddress)
        m_noLoginNonces.erase(oldestOfAddress);
    else if (m_noLoginNonces.size() >= kMaxNoLoginNonces)
        m_noLoginNonces.erase(oldest);
    const QByteArray nonce = proto::randomNonce();
    m_noLoginNonces[requesterKey(from)] = Nonce{nonce, now};
    QByteArray payload;
    // Zero status, nonce, MAC and the user's KDF parameters. For an unknown name kdfFor makes
    // parameters up, so the reply looks the same as for a real user.
    proto::ByteWriter(payload).i32(0).bytes(nonce).bytes(m_net.Mac, sizeof m_net.Mac).bytes(kdfFor(user).encode());
    sendDatagram(proto::MSG_NOLOGIN_CHALLENGE_REPLY, request.header.sequence, payload, from);
}

void SimDevice::answerNoLoginWrite(const proto::Frame &request, const sim::Endpoint &from)
{
    proto::ByteReader in(request.payload);
    int32_t command = 0, flag = 0, length = 0;
    char user[proto::kNameFieldSize] = {};
    QByteArray proof(proto::kProofSize, '\0');
    // Read in this order: command, flag, user, proof, length, then exactly length bytes; anything
    // left over or missing drops the datagram.
    if (!in.i32(&command) || !in.i32(&flag) || !in.text(user, sizeof user)
        || !in.bytes(proof.data(), size_t(proof.size())) || !in.i32(&length) || length < 0
        || size_t(length) != in.remaining())
        return;   // malformed: nobody can tell whom it was for
    // Given the check above, these are exactly the bytes left after the length.
    const QByteArray record = request.payload.right(length);
    // The record must reach past the MAC field before it can be read.
    if (record.size() < int(offsetof(NET_COMMON_CONFIG, Mac) + sizeof(NET_COMMON_CONFIG::Mac)))
        return;
    char recordMac[sizeof(NET_COMMON_CONFIG::Mac)];
    memcpy(recordMac, record.constData() + offsetof(NET_COMMON_CONFIG, Mac), sizeof recordMac);
    // A record for another device's MAC is ignored without an answer.
    if (!sameMac(recordMac, m_net.Mac))
        return;
    logEvent("NOLOGIN_WRITE", "NOLOGIN_WRITE from " + from.toString() + " command="
                                  + std::to_string(command) + " user=" + user + " size="
                                  + std::to_string(length)
                                  + (m_spec.faults.noAnswer ? " (not answering)" : ""));
    if (m_spec.faults.noAnswer)
        return;

    // Every answer carries a signature: over the write's message and the result when the user
    // proved the password (the device's proof that it holds the user's keys), else zeros.
    StoredKeys signer;
    // signer is captured by reference, so the signature uses the keys that authenticate fills in
    // later.
    auto answer = [&](int32_t result, const std::string &why, const QByteArray &message = QByteArray()) {
        logEvent("NOLOGIN_WRITE", "NOLOGIN_WRITE -> " + std::to_string(result)
                                      + (why.empty() ? "" : " (" + why + ")"));
        const QByteArray signature = message.isEmpty()
                                       ? QByteArray(proto::kSignatureSize, '\0')
                                       : proto::serverSignature(signer.serverKey, proto::noLoginReplyMessage(message, result));
        QByteArray payload;
        proto::ByteWriter(payload).i32(result).bytes(m_net.Mac, sizeof m_net.Mac).bytes(signature);
        sendDatagram(proto::MSG_NOLOGIN_WRITE_REPLY, request.header.sequence, payload, from);
    };
    // The user's keys first (derived off the loop): the write is taken up again once they are.
    if (keysPending(user, [this, request, from] { answerNoLoginWrite(request, from); }))
        return;
    auto nonce = m_noLoginNonces.find(requesterKey(from));
    const bool fresh = nonce != m_noLoginNonces.end()
                    && EventLoop::Clock::now() - nonce->second.issued
                           <= std::chrono::milliseconds(kNonceLifetimeMs);
    const QByteArray nonceValue = fresh ? nonce->second.value : QByteArray();
    if (nonce != m_noLoginNonces.end())
        m_noLoginNonces.erase(nonce);   // single use, whatever follows
    if (!fresh)
        return answer(SDK_ERR_GENERIC, "no fresh challenge from this requester");
    if (command != CMD_NET_COMMON || length != int(sizeof(NET_COMMON_CONFIG)))
        return answer(SDK_ERR_GENERIC, "not a 400-byte network record");
    NET_COMMON_CONFIG requested{};
    memcpy(&requested, record.constData(), sizeof requested);
    // Any nonzero byte in the Password field refuses the write.
    for (char c : requested.Password)
        if (c != 0)
            return answer(SDK_ERR_GENERIC, "the record carries a password in clear");
    // The proof covers the nonce, this device's MAC and the whole record, so it cannot be replayed
    // for another challenge, device or record.
    const QByteArray message = proto::noLoginMessage(nonceValue, m_net.Mac, record);
    int auth = authenticate(user, from.address, message, proof, &signer);
    // Over UDP anyone may ask: an unknown user gets the wrong-password answer, so the write
    // does not tell which users exist.
    if (auth == SDK_LOGIN_NO_USER)
        auth = SDK_LOGIN_BAD_PASSWORD;
    // A failed log-in is answered with an all-zero signature.
    if (auth != 0)
        return answer(auth, "", QByteArray());
    bool moved = false;
    const int result = changeNetwork(requested, &moved);
    // Whatever changeNetwork returns, whether applied, saved or refused, goes out signed over the
    // write's message.
    answer(result, "", message);
}

// Parameters for the first user with this name. For a name no user has, the salt is an HMAC of the
// per-start secret over the name, so repeated challenges for it get the same salt during one run.
proto::KdfParams SimDevice::kdfFor(const std::string &name) const
{
    for (const UserState &u : m_users)
        if (u.account.name == name)
            return u.kdf;
    proto::KdfParams made;
    made.salt = proto::hmacSha256(m_secret, QByteArray::fromStdString(name)).left(proto::kSaltSize);
    made.opsLimit = uint32_t(m_spec.kdfOps);
    made.memoryKiB = uint32_t(m_spec.kdfMemoryKiB);
    return made;
}

// True only when a usable user, one neither blacklisted nor locked, has keys not yet in the store;
// retry then runs once derivation finishes. False means authenticate can proceed now.
bool SimDevice::keysPending(const std::string &name, std::function<void()> retry)
{
    for (const UserState &u : m_users) {
        if (u.account.name != name || u.account.blacklisted || u.locked
            || m_keys.find(u.account.password, u.kdf))
            continue;
        m_keys.whenReady(u.account.password, u.kdf, [retry](const StoredKeys &) { retry(); });
        return true;
    }
    return false;
}

// Returns 0 and fills *keys only for a valid proof. Strikes are kept per user name and requester
// address, so wrong guesses from one address do not lock the user out for another.
int SimDevice::authenticate(const std::string &name, uint32_t requester, const QByteArray &message,
                            const QByteArray &proof, StoredKeys *keys)
{
    for (UserState &u : m_users) {
        if (u.account.name != name)
            continue;
        if (u.account.blacklisted)
            return SDK_LOGIN_BLACKLISTED;
        if (u.locked)
            return SDK_LOGIN_USER_LOCKED;
        const auto now = EventLoop::Clock::now();
        const auto key = std::make_pair(name, requester);
        auto found = m_strikes.find(key);
        // A strike lock-out answers the same as a locked account.
        if (found != m_strikes.end() && now < found->second.lockedUntil)
            return SDK_LOGIN_USER_LOCKED;
        const StoredKeys *stored = m_keys.find(u.account.password, u.kdf);
        // A user whose keys are still missing from the store fails here like a wrong proof, and
        // earns a strike.
        if (stored && stored->valid() && proto::clientProofValid(stored->storedKey, message, proof)) {
            if (found != m_strikes.end())
                found->second.wrongInRow = 0;
            *keys = *stored;
            return 0;
        }
        if (found == m_strikes.end()) {
            if (m_strikes.size() >= kMaxStrikeRecords) {
                // Full: forget the record touched longest ago that is not locked out; when all
                // are, the one whose lock-out ends first, so the table never grows past its bound.
                const auto forgetFirst = [&](const Strikes &a, const Strikes &b) {
                    const bool aLocked = a.lockedUntil > now, bLocked = b.lockedUntil > now;
                    // Records that are not locked out are forgotten before locked ones.
                    if (aLocked != bLocked)
                        return !aLocked;
                    return aLocked ? a.lockedUntil < b.lockedUntil : a.last < b.last;
                };
                m_strikes.erase(std::min_element(m_strikes.begin(), m_strikes.end(),
                                                 [&](const auto &a, const auto &b) {
                                                     return forgetFirst(a.second, b.second);
                                                 }));
            }
            found = m_strikes.emplace(key, Strikes{}).first;
        }
        Strikes &strikes = found->second;
        strikes.last = now;
        // The fifth wrong proof in a row locks. After two earlier lock-outs: 30000 << 2 = 120000
        // ms. The shift is held at 16, and 30000 << 16 still fits in 64 bits.
        if (++strikes.wrongInRow >= kWrongProofsBeforeLockout) {
            const int64_t ms = std::min<int64_t>(int64_t(kFirstLockoutMs) << std::min(strikes.lockouts, 16),
                                                 kLongestLockoutMs);
            // The run starts again from zero, so five more wrong proofs are needed after the
            // lock-out ends.
            strikes.wrongInRow = 0;
            ++strikes.lockouts;
            strikes.lockedUntil = now + std::chrono::milliseconds(ms);
            log("user " + name + " locked for " + ipv4Text(requester) + " for " + std::to_string(ms)
                + " ms after " + std::to_string(kWrongProofsBeforeLockout) + " wrong passwords");
        }
        return SDK_LOGIN_BAD_PASSWORD;
    }
    // No user has this name; answerNoLoginWrite then reports a wrong password instead.
    return SDK_LOGIN_NO_USER;
}
