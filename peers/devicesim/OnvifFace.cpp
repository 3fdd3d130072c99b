// OnvifFace: listeners, HTTP requests, credentials, and which operation answers.
#include "OnvifFace.h"

#include "RecordText.h"

#include "SimDevice.h"
#include "SimLog.h"
#include "SnapshotPicture.h"
#include "UpgradeCheck.h"

#include <QCryptographicHash>
#include <QDateTime>

#include <cstring>

namespace {

// The routes onHead accepts. The device and media paths must match exactly. The firmware and
// snapshot paths are prefixes, followed by an upload token or a profile file name.
const char kDevicePath[] = "/onvif/device_service";
const char kMediaPath[] = "/onvif/media_service";
const char kFirmwarePrefix[] = "/onvif/firmware/";
const char kSnapshotPrefix[] = "/onvif/snapshot/";
// How long, in seconds, onHead accepts an upload address after StartFirmwareUpgrade issued it. 300
// s is the same five minutes that startFirmwareUpgrade uses when it prunes old addresses.
constexpr int kUploadTokenLifetimeS = 300;

// Operations every client may call before it authenticates (the ONVIF access class PRE_AUTH).
bool isPreAuth(const QString &operation)
{
    // The static list is built on the first call and kept. Lookup is an exact, case-sensitive
    // match on the operation name.
    static const QStringList open = {QStringLiteral("GetSystemDateAndTime"), QStringLiteral("GetServices"),
                                     QStringLiteral("GetCapabilities"), QStringLiteral("GetHostname"),
                                     QStringLiteral("GetWsdlUrl"), QStringLiteral("GetServiceCapabilities"),
                                     QStringLiteral("GetEndpointReference")};
    return open.contains(operation);
}

// Operations that change the device: for administrators only.
bool changesDevice(const QString &operation)
{
    // The match is by prefix, so every operation named Set…, Create… or Delete… counts, including
    // SetUser and SetSystemDateAndTime. The two exact names are added because they match no
    // prefix.
    return operation.startsWith(QLatin1String("Set")) || operation.startsWith(QLatin1String("Create"))
        || operation.startsWith(QLatin1String("Delete")) || operation == QLatin1String("SystemReboot")
        || operation == QLatin1String("StartFirmwareUpgrade");
}

bool startsWith(const std::string &text, const char *prefix)
{
    // compare(0, n, prefix) compares at most n leading characters of text with the whole prefix. A
    // text shorter than the prefix therefore compares unequal. For example,
    // "/onvif/snapshot/profile_1.jpg" starts with "/onvif/snapshot/" but "/onvif/snap" does not.
    return text.compare(0, strlen(prefix), prefix) == 0;
}

}   // namespace

// Both listeners share the device's event loop. Nothing listens until open hands them sockets.
OnvifFace::OnvifFace(EventLoop &loop, SimDevice &device) : m_loop(loop), m_device(device), m_http(loop), m_https(loop) {}

OnvifFace::~OnvifFace()
{
    // Destruction takes the same path as a restart, so the listeners and every session end
    // together with this object.
    closeAll();
}

void OnvifFace::log(const std::string &what) const
{
    simlog::line(m_device.who(), what);
}

void OnvifFace::logEvent(const std::string &kind, const std::string &what) const
{
    simlog::event(m_device.who(), kind, what);
}

void OnvifFace::open(sim::Socket http, sim::Socket https)
{
    // Each listener forwards its accepted sockets to onAccept with a fixed TLS flag. One handler
    // therefore serves both ports, and the flag follows the request down to serviceUrl choices.
    m_http.open(std::move(http), [this](sim::Socket s, const sim::Endpoint &peer) { onAccept(std::move(s), peer, false); });
    m_https.open(std::move(https), [this](sim::Socket s, const sim::Endpoint &peer) { onAccept(std::move(s), peer, true); });
}

void OnvifFace::closeAll()
{
    m_http.close();
    m_https.close();
    // The sessions are moved into a local map first. Any erase done by the close callback from
    // onAccept then hits the already emptied m_sessions, not the map being iterated. clear()
    // leaves the moved-from member in a defined empty state.
    auto sessions = std::move(m_sessions);
    m_sessions.clear();
    for (auto &[key, session] : sessions)
        session->drop("device restarting");
}

std::string OnvifFace::serviceUrl(bool https) const
{
    // The HTTP port comes from the network record and is narrowed to 16 bits. The HTTPS port is
    // kept separately on the device.
    const uint16_t port = https ? m_device.m_httpsPort : uint16_t(m_device.m_net.HttpPort);
    return std::string(https ? "https://" : "http://") + m_device.who() + ":" + std::to_string(port) + kDevicePath;
}

void OnvifFace::onAccept(sim::Socket socket, const sim::Endpoint &peer, bool tls)
{
    // The limit of 32 counts plain and TLS sessions together, because both live in m_sessions. A
    // refused socket is never wrapped in a connection.
    if (m_sessions.size() >= kMaxConnections) {
        logEvent("onvif connection refused", "ONVIF connection from " + peer.toString() + " refused: too many connections");
        return;
    }
    auto connection = std::make_shared<TcpConnection>(m_loop, std::move(socket), peer);
    // TLS is switched on with the device's own identity before the session starts reading.
    if (tls)
        connection->enableTls(m_device.m_identity);
    auto session = std::make_shared<HttpSession>(m_loop, connection);
    // Keys only grow and are not handed out twice. A close callback of an old session therefore
    // erases only its own entry, never a newer session's.
    const uint64_t key = m_nextSession++;
    m_sessions[key] = session;
    logEvent("onvif connection", std::string("ONVIF ") + (tls ? "https" : "http") + " connection from " + peer.toString());
    // The head callback decides the body limit or a refusal before any body is read. The request
    // callback handles the complete request. The close callback removes the session by its key.
    session->start([this](HttpRequest &head) { return onHead(head); },
                   [this, tls](const std::shared_ptr<HttpSession> &http, HttpRequest &request) { onRequest(http, request, tls); },
                   [this, key](const std::string &) { m_sessions.erase(key); });
    connection->setTimeouts(m_device.m_spec.idleTimeoutMs, m_device.m_spec.frameTimeoutMs);
    // linkMbps is converted to bytes per second. For example, 100 Mbps gives 100·1000·1000/8 =
    // 12,500,000 B/s. The int64 cast keeps the product out of int range.
    connection->setReceiveRate(int64_t(m_device.m_spec.linkMbps) * 1000 * 1000 / 8);
}

bool OnvifFace::passwordOf(const QString &user, std::string *password) const
{
    // This is a linear scan, and the first account with the name decides. A blacklisted or locked
    // account reports false, exactly like an unknown name, so digest checks against it fail.
    for (const auto &u : m_device.m_users)
        if (QString::fromStdString(u.account.name) == user && !u.account.blacklisted && !u.locked) {
            *password = u.account.password;
            return true;
        }
    return false;
}

bool OnvifFace::isAdministrator(const QString &user) const
{
    // Administrator rights rest only on the account name "admin", not on any stored level.
    // getUsers reports levels by the same rule.
    return user == QLatin1String("admin");
}

HttpSession::HeadVerdict OnvifFace::onHead(HttpRequest &head)
{
    // Left untouched, the verdict accepts the head with the limit HttpSession applies when maxBody
    // is not set.
    HttpSession::HeadVerdict verdict;
    // Fills the captured verdict with a plain-text refusal and returns a copy of it, so each
    // branch can refuse in one line.
    auto refuse = [&](int status, const std::string &why) {
        verdict.refuse = true;
        verdict.refusal = HttpResponse{status, {{"Content-Type", "text/plain"}}, QByteArray::fromStdString(why + "\n"), true};
        return verdict;
    };
    if (head.path == kDevicePath || head.path == kMediaPath) {
        if (head.method != "POST")
            return refuse(405, "SOAP requests are POSTed");
        // SOAP bodies are capped at kMaxSoapBytes, 256 KiB.
        verdict.maxBody = kMaxSoapBytes;
        return verdict;
    }
    if (startsWith(head.path, kSnapshotPrefix)) {
        if (head.method != "GET")
            return refuse(405, "snapshots are fetched with GET");
        // Snapshots need no body limit here. Their digest is checked in answerSnapshot once the
        // request is complete.
        return verdict;
    }
    if (startsWith(head.path, kFirmwarePrefix)) {
        if (head.method != "POST")
            return refuse(405, "firmware is POSTed");
        // The whole path is the key, so only the exact address handed out by startFirmwareUpgrade
        // matches.
        const auto token = m_uploadTokens.find(head.path);
        // An expired address is refused but stays in the map until startFirmwareUpgrade prunes it
        // or an upload to it erases it.
        if (token == m_uploadTokens.end()
            || EventLoop::Clock::now() - token->second > std::chrono::seconds(kUploadTokenLifetimeS))
            return refuse(404, "no such upload address (ask StartFirmwareUpgrade for one)");
        // The credentials are checked before the file is sent (Expect: 100-continue).
        QString user;
        // Only the head is checked, so a client waiting on 100-continue learns of a bad password
        // before it sends the image.
        const auto check = m_auth.checkDigest(
            head.header("authorization"), head.method,
            [this](const QString &u, std::string *p) { return passwordOf(u, p); },
            m_device.m_spec.faults.wrongDigest, &user);
        // The head passes only on an Ok verdict for the admin account. A Stale verdict gets a
        // challenge flagged stale, so a client can retry with a fresh nonce.
        if (check != OnvifAuth::Verdict::Ok || !isAdministrator(user)) {
            log("firmware upload from " + head.peer.toString() + " refused: " + OnvifAuth::describe(check));
            verdict.refuse = true;
            verdict.refusal = HttpResponse{401, {{"WWW-Authenticate", m_auth.digestChallenge(check == OnvifAuth::Verdict::Stale)}}, "authentication required\n", true};
            return verdict;
        }
        // Recorded on the request. answerUpload takes an empty verifiedUser as proof that this
        // check did not pass.
        head.verifiedUser = user;
        // The busy check repeats in answerUpload because another upgrade may begin while this body
        // is still arriving.
        if (m_device.m_burning || m_device.m_uploadSession != 0)
            return refuse(503, "another upgrade is under way");
        // A firmware body may be as large as the spec's maxUpgradeBytes, independent of the SOAP
        // cap.
        verdict.maxBody = m_device.m_spec.maxUpgradeBytes;
        return verdict;
    }
    return refuse(404, "no such service");
}

void OnvifFace::onRequest(const std::shared_ptr<HttpSession> &http, HttpRequest &request, bool tls)
{
    const SimFaults &faults = m_device.m_spec.faults;
    // With noAnswer, nothing at all is sent and the connection stays open.
    if (faults.noAnswer) {
        logEvent("onvif request", "ONVIF " + request.method + " " + request.path + " (not answering)");
        return;
    }
    if (faults.dropOnvif) {
        log("ONVIF " + request.method + " " + request.path + ": connection dropped (fault dropOnvif)");
        // With dropOnvif, the connection is closed instead of answered.
        return http->drop("dropped (fault dropOnvif)");
    }
    // Routing repeats onHead's prefixes. Only requests whose head passed onHead reach this point.
    if (startsWith(request.path, kFirmwarePrefix))
        return answerUpload(http, request);
    if (startsWith(request.path, kSnapshotPrefix))
        return answerSnapshot(http, request);
    answerSoap(http, request, tls);
}

bool OnvifFace::digestPasses(const std::shared_ptr<HttpSession> &http, const HttpRequest &request, QString *user)
{
    const auto check = m_auth.checkDigest(
        request.header("authorization"), request.method,
        [this](const QString &u, std::string *p) { return passwordOf(u, p); },
        m_device.m_spec.faults.wrongDigest, user);
    if (check == OnvifAuth::Verdict::Ok)
        return true;
    // A request with no credentials is the normal first step of Digest, so only wrong or stale
    // attempts are logged.
    if (check != OnvifAuth::Verdict::NoCredentials)
        log("ONVIF " + request.path + " from " + request.peer.toString() + ": HTTP Digest refused (" + OnvifAuth::describe(check) + ")");
    // The 401 carries a new challenge, flagged stale when the nonce had aged out. Like every other
    // answer, it is delayed by slowMs.
    http->respond(HttpResponse{401, {{"WWW-Authenticate", m_auth.digestChallenge(check == OnvifAuth::Verdict::Stale)}, {"Content-Type", "text/plain"}}, "authentication required\n", false},
                  m_device.m_spec.faults.slowMs);
    return false;
}

void OnvifFace::reply(Call &call, const QByteArray &body, int status)
{
    // Every SOAP answer, fault or success, goes through here with the same content type and slowMs
    // delay.
    call.http->respond(HttpResponse{status, {{"Content-Type", "application/soap+xml; charset=utf-8"}}, body, false},
                       m_device.m_spec.faults.slowMs);
}

void OnvifFace::replyFault(Call &call, const char *code, std::vector<const char *> subcodes, const QString &reason)
{
    // For example, code "Sender" with subcodes {"ter:InvalidArgVal", "ter:InvalidDateTime"} logs
    // "env:Sender ter:InvalidArgVal ter:InvalidDateTime".
    std::string codes = std::string("env:") + code;
    for (const char *sub : subcodes)
        codes += std::string(" ") + sub;
    log("ONVIF " + call.soap.operation.name.toStdString() + " -> fault " + codes + " (" + reason.toStdString() + ")");
    // SOAP 1.2 over HTTP: a sender's fault is 400, the receiver's 500.
    reply(call, simsoap::fault(code, subcodes, reason), strcmp(code, "Sender") == 0 ? 400 : 500);
}

void OnvifFace::answerSoap(const std::shared_ptr<HttpSession> &http, const HttpRequest &request, bool tls)
{
    // The request is borrowed by pointer for the duration of the call. user starts empty, which
    // means not yet authenticated.
    Call call{http, &request, {}, QString(), tls};
    const bool wantsDigest = m_device.m_spec.onvif.httpDigest;
    const bool digestSent = !request.header("authorization").empty();
    // HTTP Digest is checked first when it is sent; a device that wants it challenges an empty
    // request (a client's first step of HTTP authentication).
    if (digestSent || (wantsDigest && request.body.isEmpty())) {
        if (!digestPasses(http, request, &call.user))
            return;
    }
    QString why;
    // On a parse failure the operation name is set to a marker so that replyFault's log line names
    // something.
    if (!simsoap::readRequest(request.body, &call.soap, &why)) {
        call.soap.operation.name = QStringLiteral("(unreadable)");
        return replyFault(call, "Sender", {"ter:WellFormed"}, QStringLiteral("Well-formed Error: ") + why);
    }
    const QString operation = call.soap.operation.name;
    const simsoap::UsernameToken &token = call.soap.token;
    // Pre-auth operations skip every credential check. A user already found by HTTP Digest also
    // skips the UsernameToken check.
    if (!isPreAuth(operation) && call.user.isEmpty()) {
        if (wantsDigest) {
            // A UsernameToken alone gets the challenge, as the ONVIF Core standard asks of a
            // device that wants HTTP Digest.
            if (!digestPasses(http, request, &call.user))
                return;
        } else if (!token.present) {
            return replyFault(call, "Sender", {"ter:NotAuthorized"}, QStringLiteral("Sender not Authorized"));
        } else {
            // The token's Created time is judged against the device clock, host time plus
            // m_clockOffsetMs. SetSystemDateAndTime therefore moves the window in which tokens are
            // accepted.
            const auto verdict = m_auth.checkToken(
                token.user, token.password, token.digest, token.nonce, token.created,
                QDateTime::currentMSecsSinceEpoch() + m_device.m_clockOffsetMs,
                [this](const QString &u, std::string *p) { return passwordOf(u, p); }, m_device.m_spec.faults.wrongDigest,
                m_device.m_spec.onvif.allowNonceReuse);
            if (verdict != OnvifAuth::Verdict::Ok) {
                log("ONVIF " + operation.toStdString() + " user=" + token.user.toStdString() + " refused: "
                    + OnvifAuth::describe(verdict));
                return replyFault(call, "Sender", {"ter:NotAuthorized"}, QStringLiteral("Sender not Authorized"));
            }
            call.user = token.user;
        }
    }
    // This runs after authentication, so a valid non-admin user still gets NotAuthorized for any
    // operation that changes the device.
    if (!isPreAuth(operation) && changesDevice(operation) && !isAdministrator(call.user))
        return replyFault(call, "Sender", {"ter:NotAuthorized"},
                          QStringLiteral("Sender not Authorized: %1 needs an administrator").arg(operation));
    logEvent("onvif request", "ONVIF " + operation.toStdString()
                                  + (call.user.isEmpty() ? std::string() : " user=" + call.user.toStdString()));
    dispatch(call);
}

void OnvifFace::answerUpload(const std::shared_ptr<HttpSession> &http, HttpRequest &request)
{
    // The address is erased before any check. Even a refused upload uses it up, and a retry needs
    // a new StartFirmwareUpgrade.
    m_uploadTokens.erase(request.path);   // single use
    auto answer = [&](int status, const std::string &text) {
        // The digest lets a test tell that the file arrived byte for byte.
        const QByteArray digest = QCryptographicHash::hash(request.body, QCryptographicHash::Sha256).toHex();
        log("ONVIF firmware upload of " + std::to_string(request.body.size()) + " bytes sha256="
            + digest.toStdString() + " -> " + std::to_string(status) + " (" + text + ")");
        http->respond(HttpResponse{status, {{"Content-Type", "text/plain"}}, QByteArray::fromStdString(text + "\n"), false},
                      m_device.m_spec.faults.slowMs);
    };
    // Only onHead's firmware branch sets verifiedUser.
    if (request.verifiedUser.isEmpty())
        return answer(401, "not authenticated");
    if (m_device.m_burning || m_device.m_uploadSession != 0)
        return answer(503, "another upgrade is under way");
    // checkUpgrade decides whether the image is acceptable. Any code other than UPGRADE_OK becomes
    // a 415 carrying that code and its reason.
    const UpgradeVerdict verdict = m_device.checkUpgrade(request.body);
    if (verdict.code != UPGRADE_OK)
        return answer(415, "code " + std::to_string(verdict.code) + ": " + verdict.reason);
    // The 200 is queued before the identity is taken and the burn starts.
    answer(200, "accepted: " + verdict.reason);
    m_device.m_burntIdentity = verdict.identity;
    m_device.startBurn(0);
}

void OnvifFace::answerSnapshot(const std::shared_ptr<HttpSession> &http, const HttpRequest &request)
{
    QString user;
    // Snapshots always require HTTP Digest, whatever the httpDigest setting says for SOAP.
    if (!digestPasses(http, request, &user))
        return;
    const QString name = QString::fromStdString(m_device.hostName());
    // The JPEG is drawn lazily and redrawn only when the host name changes. An empty result is
    // retried on the next request.
    if (m_snapshot.isEmpty() || m_snapshotName != name) {
        m_snapshot = snapshotJpeg(name, QString::fromStdString(m_device.who()));
        m_snapshotName = name;
    }
    logEvent("onvif request", "ONVIF snapshot user=" + user.toStdString() + " -> " + std::to_string(m_snapshot.size()) + " bytes");
    if (m_snapshot.isEmpty())
        return http->respond(HttpResponse{500, {}, "cannot draw a JPEG here\n", false});
    http->respond(HttpResponse{200, {{"Content-Type", "image/jpeg"}}, m_snapshot, false}, m_device.m_spec.faults.slowMs);
}

void OnvifFace::dispatch(Call &call)
{
    using Handler = void (OnvifFace::*)(Call &);
    // Both tables are built once on the first dispatch. Operation names are matched exactly.
    static const std::map<QString, Handler> device = {
        {QStringLiteral("GetSystemDateAndTime"), &OnvifFace::getSystemDateAndTime},
        {QStringLiteral("SetSystemDateAndTime"), &OnvifFace::setSystemDateAndTime},
        {QStringLiteral("GetDeviceInformation"), &OnvifFace::getDeviceInformation},
        {QStringLiteral("GetServices"), &OnvifFace::getServices},
        {QStringLiteral("GetCapabilities"), &OnvifFace::getCapabilities},
        {QStringLiteral("GetScopes"), &OnvifFace::getScopes},
        {QStringLiteral("GetNetworkInterfaces"), &OnvifFace::getNetworkInterfaces},
        {QStringLiteral("SetNetworkInterfaces"), &OnvifFace::setNetworkInterfaces},
        {QStringLiteral("GetNetworkDefaultGateway"), &OnvifFace::getNetworkDefaultGateway},
        {QStringLiteral("SetNetworkDefaultGateway"), &OnvifFace::setNetworkDefaultGateway},
        {QStringLiteral("GetDNS"), &OnvifFace::getDns},
        {QStringLiteral("SetDNS"), &OnvifFace::setDns},
        {QStringLiteral("GetNTP"), &OnvifFace::getNtp},
        {QStringLiteral("SetNTP"), &OnvifFace::setNtp},
        {QStringLiteral("GetHostname"), &OnvifFace::getHostname},
        {QStringLiteral("SetHostname"), &OnvifFace::setHostname},
        {QStringLiteral("GetNetworkProtocols"), &OnvifFace::getNetworkProtocols},
        {QStringLiteral("SetNetworkProtocols"), &OnvifFace::setNetworkProtocols},
        {QStringLiteral("SystemReboot"), &OnvifFace::systemReboot},
        {QStringLiteral("SetSystemFactoryDefault"), &OnvifFace::setSystemFactoryDefault},
        {QStringLiteral("GetUsers"), &OnvifFace::getUsers},
        {QStringLiteral("SetUser"), &OnvifFace::setUser},
        {QStringLiteral("StartFirmwareUpgrade"), &OnvifFace::startFirmwareUpgrade},
    };
    static const std::map<QString, Handler> media = {
        {QStringLiteral("GetProfiles"), &OnvifFace::getProfiles},
        {QStringLiteral("GetProfile"), &OnvifFace::getProfile},
        {QStringLiteral("GetStreamUri"), &OnvifFace::getStreamUri},
        {QStringLiteral("GetSnapshotUri"), &OnvifFace::getSnapshotUri},
    };
    // An operation in the media namespace uses the media table. Every other namespace uses the
    // device table.
    const auto &table = call.soap.operation.ns == QLatin1String(simsoap::kMedia) ? media : device;
    // An operation from a namespace that is neither media nor device gets end(), and so
    // ActionNotSupported, even when its name appears in a table.
    const auto found = call.soap.operation.ns == QLatin1String(simsoap::kMedia)
                            || call.soap.operation.ns == QLatin1String(simsoap::kDevice)
                         ? table.find(call.soap.operation.name)
                         : table.end();
    // Receiver makes this a 500, per replyFault's status rule.
    if (found == table.end())
        return replyFault(call, "Receiver", {"ter:ActionNotSupported"},
                          QStringLiteral("Optional Action Not Implemented: %1").arg(call.soap.operation.name));
    (this->*found->second)(call);
}
