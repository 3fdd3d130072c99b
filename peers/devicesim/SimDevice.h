#pragma once
// One simulated device on the event loop: answers the fleet's search socket, accepts sessions
// on its TCP port, keeps its records and users, restarts, resets and burns upgrades with an
// upgrade status channel (docs/device-protocol.md, docs/simulator.md).
#include "DeviceSpec.h"
#include "EventLoop.h"
#include "KeyStore.h"
#include "Listener.h"
#include "OnvifFace.h"
#include "TcpConnection.h"
#include "UpgradeCheck.h"
#include "WsdMessages.h"
#include "SimSocket.h"
#include "devices/protocol/Frame.h"
#include "devices/protocol/Proof.h"
#include "DeviceTls.h"
#include "devices/records/DeviceRecords.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

class SimDevice {
public:
    // answerDelayMs: how long after a search request this device answers (the fleet spreads
    // its answers so a searcher's socket is not flooded).
    // keys: where the users' password keys are derived and kept (the fleet's).
    SimDevice(EventLoop &loop, const DeviceSpec &spec, int answerDelayMs, KeyStore &keys);
    ~SimDevice();
    SimDevice(const SimDevice &) = delete;
    SimDevice &operator=(const SimDevice &) = delete;

    bool start(std::string *error);
    std::string who() const;
    std::string hostName() const { return std::string(m_net.HostName, strnlen(m_net.HostName, sizeof m_net.HostName)); }
    uint32_t address() const;
    uint16_t tcpPort() const;
    int answerDelayMs() const { return m_answerDelayMs; }
    // Answers a search now (after slowMs when that fault is set). False when it stays silent
    // (restarting, or the noAnswer fault).
    bool answerSearch(uint32_t sequence, const sim::Endpoint &to);
    // A write-without-log-in datagram the fleet's search socket received: every device of the
    // segment sees it; the one whose MAC it names answers.
    void onSegmentRequest(const proto::Frame &request, const sim::Endpoint &from);
    // A WS-Discovery Probe the fleet's discovery socket received (messageId and the requested
    // types' local names): an ONVIF device that matches answers the sender with ProbeMatches
    // from its own address.
    void answerProbe(const Probe &probe, const sim::Endpoint &from);
    bool speaksOnvif() const { return m_spec.onvif.enabled; }

private:
    friend class OnvifFace;
    // A user: the protocol's log-in checks only the keys derived from the password under kdf
    // (KeyStore); the password itself serves the ONVIF face, whose digests need it.
    struct UserState {
        SimUser account;        // the fleet's definition
        bool locked = false;    // locked for everyone (the fleet file says so)
        proto::KdfParams kdf;   // the user's salt and the device's cost
    };
    // Wrong proofs of one user from one requester address: five in a row lock that address
    // out for that user, for a time that doubles with each lock-out.
    struct Strikes {
        int wrongInRow = 0;
        int lockouts = 0;
        EventLoop::Clock::time_point lockedUntil{};
        EventLoop::Clock::time_point last{};
    };
    struct Session {
        std::shared_ptr<TcpConnection> conn;
        QByteArray nonce;   // from the last LOGIN_CHALLENGE, single use
        std::string challengeUser;
        std::string user;   // empty until logged in
        uint32_t sessionId = 0;
        bool uploading = false;
        int64_t expected = 0;
        QByteArray file;
        bool overflow = false;
    };
    struct Nonce {
        QByteArray value;
        EventLoop::Clock::time_point issued;
    };
    struct Sockets {
        sim::Socket udp;
        sim::Socket listener;
        sim::Socket onvifHttp;   // the ONVIF face, when the device has one
        sim::Socket onvifHttps;
    };

    // Network and life cycle (SimDevice.cpp).
    void resetState();
    bool bindSockets(uint32_t address, uint16_t *tcpPort, uint16_t httpPort, Sockets *out, std::string *error);
    // Moves the ONVIF face to other HTTP and HTTPS ports (https 0: none); false when a port
    // cannot be bound, and nothing changes.
    bool changeOnvifPorts(int httpPort, int httpsPort, std::string *error);
    void useSockets(Sockets sockets);
    void closeEverything();
    void onAccept(sim::Socket socket, const sim::Endpoint &peer);
    bool evictQuietestSession();
    void closeConnectionsNotLoggedIn(const std::string &why);
    void restart(const std::string &why);
    void boot();
    int changeNetwork(const NET_COMMON_CONFIG &requested, bool *moved);
    // Records and users back to the fleet's definition; hard: the network settings too.
    void factoryReset(bool hard = false);
    void sendDatagram(uint16_t id, uint32_t sequence, const QByteArray &payload,
                      const sim::Endpoint &to);
    void answerNoLoginChallenge(const proto::Frame &request, const sim::Endpoint &from);
    void answerNoLoginWrite(const proto::Frame &request, const sim::Endpoint &from);
    SDK_CONFIG_NET_COMMON_V2 searchRecord() const;
    // 0 when proof is the user's client proof over message, with the user's keys in *keys; else
    // the log-in error code. requester: the source address, whose own wrong proofs count towards
    // its lock-out. The user's keys must be derived (keysPending()).
    int authenticate(const std::string &user, uint32_t requester, const QByteArray &message,
                     const QByteArray &proof, StoredKeys *keys);
    // True when authenticating user needs keys not yet derived: retry then runs once they are.
    bool keysPending(const std::string &user, std::function<void()> retry);
    // The salt and cost a challenge for user carries; for an unknown user a stable made-up
    // salt, so the challenge does not tell whether the user exists.
    proto::KdfParams kdfFor(const std::string &user) const;
    void log(const std::string &what) const;
    // An event a peer can repeat at will: rate-limited (see simlog::event).
    void logEvent(const std::string &kind, const std::string &what) const;

    // Sessions (DeviceSession.cpp).
    void onSessionFrame(uint64_t id, const proto::Frame &frame);
    void onSessionClosed(uint64_t id, const std::string &why);
    void reply(Session &s, const proto::Frame &request, int32_t result,
               const QByteArray &data = QByteArray());
    void sendUnrequested(Session &s, uint16_t id, int32_t value);
    QByteArray dressFrame(QByteArray frame) const;
    void handleLogin(uint64_t id, Session &s, const proto::Frame &f);
    void handleConfigGet(Session &s, const proto::Frame &f);
    void handleConfigSet(Session &s, const proto::Frame &f);
    QByteArray readRecord(int command, int32_t *result) const;
    int writeRecord(int command, const QByteArray &record);
    DEVICE_INFO_BLOCK deviceInfo() const;

    // Upgrade (DeviceUpgrade.cpp).
    UpgradeVerdict checkUpgrade(const QByteArray &file) const;
    void handleUpgradeBegin(uint64_t id, Session &s, const proto::Frame &f);
    void handleUpgradeData(uint64_t id, Session &s, const proto::Frame &f);
    void handleUpgradeEnd(uint64_t id, Session &s, const proto::Frame &f);
    void startBurn(uint64_t sessionId);
    void burnStep();
    void finishBurn(bool ok);
    void reportProgress(int percent);
    void sendStatus(int ret);
    // Sends a status frame to one client (garbled and cut in two with the fault garbledStatus).
    void sendStatusTo(TcpConnection &client, const QByteArray &frame);
    void openStatusChannel();
    void closeStatusChannel();
    void onStatusAccept(sim::Socket socket, const sim::Endpoint &peer);

    EventLoop &m_loop;
    KeyStore &m_keys;
    const DeviceSpec m_spec;   // the factory state
    const int m_answerDelayMs;

    std::string m_version;             // the firmware it runs: the fleet file's until a program with
    int32_t m_buildTime[8] = {};       // an identity of its own is burnt (a factory reset keeps it)
    ProgramIdentity m_burntIdentity;   // of the program burnt, run from the next restart
    qint64 m_clockOffsetMs = 0;        // the device's clock minus the host's
    bool m_timeFromNtp = false;
    std::vector<std::string> m_ntpServers;
    bool m_ntpFromDhcp = false;
    bool m_dnsFromDhcp = false;
    bool m_wiredDhcp = false;
    int m_rtspPort = 554;
    uint16_t m_httpsPort = 0;   // the ONVIF face's https port, 0: none
    std::unique_ptr<OnvifFace> m_onvif;

    NET_COMMON_CONFIG m_net{};   // in effect
    bool m_pendingNet = false;   // m_nextNet takes effect at the next restart
    NET_COMMON_CONFIG m_nextNet{};
    std::map<int, QByteArray> m_records;
    std::vector<UserState> m_users;
    std::map<std::pair<std::string, uint32_t>, Strikes> m_strikes;   // by user and address
    std::shared_ptr<sim::TlsIdentity> m_identity;                    // the device's key pair
    QByteArray m_secret;                                             // keys the made-up salts of unknown users
    std::map<uint64_t, Nonce> m_noLoginNonces;                       // by requester (address << 16 | port)

    QByteArray m_searchAnswer;   // the search answer frame for m_searchAnswerNet
    NET_COMMON_CONFIG m_searchAnswerNet{};
    sim::Socket m_udp;
    Listener m_listener;
    bool m_silent = false;   // restarting
    uint64_t m_bootTimer = 0;
    std::map<uint64_t, Session> m_sessions;
    uint64_t m_nextSessionKey = 1;

    // Upgrade state.
    uint64_t m_uploadSession = 0;   // the session sending a file, 0 for none
    bool m_burning = false;
    uint64_t m_burnSession = 0;
    int m_burnPercent = 0;
    uint64_t m_burnTimer = 0;
    uint64_t m_lingerTimer = 0;
    Listener m_statusListener;
    QByteArray m_lastStatus;                       // the last status frame, for clients that come late
    EventLoop::Clock::time_point m_garbledDue{};   // when the last garbled part is sent
    std::map<uint64_t, std::shared_ptr<TcpConnection>> m_statusClients;
};
