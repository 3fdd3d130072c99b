// OnvifSession: the exchange, the log-in, the https key check.
#include "devices/onvif/OnvifSession.h"

#include "devices/onvif/SoapRequest.h"
#include "devices/protocol/Proof.h"
#include "devices/sdk/DeviceSdk.h"
#include "devices/sdk/KnownDevices.h"

#include <memory>

#include <thread>

namespace {

// Sixteen random bytes from proto::randomBytes make the nonce of each UsernameToken that
// exchangeUnlocked builds.
constexpr int kNonceBytes = 16;

// Joins a namespace and an action name with a slash; exchangeUnlocked splits such a URI again at
// its last slash.
QString actionUri(const QString &ns, const QString &action)
{
    return ns + QLatin1Char('/') + action;
}

}   // namespace

// Both addresses start as the caller's; login resets m_service from m_given each time, so a device
// service found earlier does not carry over.
OnvifSession::OnvifSession(const OnvifAddress &address) : m_given(address), m_service(address) {}

OnvifSession::~OnvifSession() = default;

OnvifError OnvifSession::lastError() const
{
    // The recursive_mutex lets the thread that already holds it lock it again, so these getters
    // also work from inside a locked call.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_error;
}

OnvifAddress OnvifSession::deviceService() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_service;
}

bool OnvifSession::plainHttp() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return !m_service.https;
}

QString OnvifSession::deviceKey() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_mac.isEmpty() ? m_service.host : m_mac;
}

QString OnvifSession::mac() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_mac;
}

QString OnvifSession::peerKey() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_peerKey;
}

QString OnvifSession::refusedPinnedKey() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_refusedPinned;
}

qint64 OnvifSession::clockOffsetMs() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_offsetMs;
}

OnvifDeviceInformation OnvifSession::information() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_information;
}

OnvifNetworkInterface OnvifSession::networkInterface() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_interface;
}

// Records the code and reason for lastError() and returns the code unchanged, so callers can write
// "return fail(...)". It takes no lock: every caller already holds m_mutex.
int OnvifSession::fail(int code, const QString &reason)
{
    m_error = OnvifError{code, reason};
    return code;
}

int OnvifSession::succeed()
{
    // Clears the last error and returns 1, the success value every call here passes back.
    m_error = OnvifError{};
    return 1;
}

// Sleeps in steps of at most 50 ms, checking the cancel flag before each step. ms = 120 sleeps
// about 150 ms in three steps. Returns false as soon as the flag is raised; with no flag set it
// always returns true.
bool OnvifSession::waitMs(int ms) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (m_cancel && m_cancel->load())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 50)));
    }
    return !(m_cancel && m_cancel->load());
}

int OnvifSession::login(const QString &user, const QString &password)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Every field a previous log-in set is reset first, so a failure at any step leaves m_loggedIn
    // false. m_peerKey must be empty here, because baseRequest pins every request to it.
    m_loggedIn = false;
    m_user = user;
    m_password = password;
    m_service = m_given;
    m_httpDigest = false;
    m_peerKey.clear();
    m_refusedPinned.clear();
    OnvifDateTime time;
    // The time is read before anything else; the offset it yields is what each later UsernameToken
    // is dated with. Every step passes its non-positive code straight back.
    int result = getSystemDateAndTime(&time);
    if (result <= 0)
        return result;
    if ((result = discoverServices()) <= 0)
        return result;
    // Over https the key check comes before getDeviceInformation, the first step that sends
    // credentials.
    if (m_service.https && (result = checkPeerKey()) <= 0)
        return result;
    if ((result = getDeviceInformation(&m_information)) <= 0)
        return result;
    std::vector<OnvifNetworkInterface> interfaces;
    if ((result = getNetworkInterfaces(&interfaces)) <= 0)
        return result;
    m_mac.clear();
    // The first interface with a MAC is taken, and is replaced by the first enabled one with a
    // MAC. For [disabled, MAC a], [enabled, MAC b] the result is b. When no interface has a MAC,
    // m_mac stays empty and m_interface is the first interface.
    m_interface = interfaces.empty() ? OnvifNetworkInterface{} : interfaces.front();
    for (const OnvifNetworkInterface &i : interfaces)
        if (!i.mac.isEmpty() && (m_mac.isEmpty() || i.enabled)) {
            m_mac = i.mac;
            m_interface = i;
            if (i.enabled)
                break;
        }
    // Once the MAC is known, KnownDevices checks the shown key against the one pinned for it. Only
    // Unreadable and Changed stop the log-in; any other verdict goes on.
    if (m_service.https && !m_mac.isEmpty()) {
        QString pinned;
        const KnownDevices::Verdict verdict = KnownDevices::check(m_mac, m_peerKey, &pinned, m_service.host);
        if (verdict == KnownDevices::Verdict::Unreadable)
            return fail(SDK_LOGIN_KEYS_UNREADABLE, KnownDevices::problem());
        if (verdict == KnownDevices::Verdict::Changed) {
            m_refusedPinned = pinned;
            return fail(SDK_LOGIN_KEY_CHANGED,
                        QStringLiteral("device %1 shows the key %2, not the one pinned for it (%3)")
                            .arg(m_mac, m_peerKey, pinned));
        }
    }
    m_loggedIn = true;
    return succeed();
}

void OnvifSession::logout()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Only the credentials and the logged-in flag are dropped; the service, MAC and peer key stay
    // readable.
    m_loggedIn = false;
    m_password.clear();
    m_user.clear();
}

// GetServices (or GetCapabilities from devices that lack it): the device and media services'
// addresses, an https device service taken in preference. The host stays the one the device
// was reached at; a device behind a translated address often names its own.
int OnvifSession::discoverServices()
{
    std::vector<OnvifService> services;
    int result = getServices(&services);
    // GetCapabilities is tried only when GetServices is unsupported or its answer cannot be read;
    // any other failure keeps the GetServices result.
    if (result == SDK_ERR_NOT_SUPPORTED || result == ONVIF_BAD_ANSWER)
        result = getCapabilities(&services);
    // succeed() also clears the error the failed listing left, so login goes on with m_service as
    // the caller gave it.
    if (result <= 0)
        return succeed();   // no list: the given address serves
    OnvifAddress best = m_service;
    bool bestFound = false;
    for (const OnvifService &service : services) {
        OnvifAddress address;
        if (!parseServiceUrl(service.xaddr, &address))
            continue;
        // Scheme, port and path come from the device's XAddr; only the host is replaced.
        address.host = m_given.host;
        if (service.ns == QLatin1String("http://www.onvif.org/ver10/device/wsdl")) {
            // The first device entry wins unless a later one is https while the best so far is
            // not. So http then https gives https, and https then http keeps https.
            if (!bestFound || (address.https && !best.https)) {
                best = address;
                bestFound = true;
            }
        } else if (service.ns == QLatin1String("http://www.onvif.org/ver10/media/wsdl")) {
            // The first media entry is kept, but any later https entry overwrites it, so the last
            // https one wins.
            if (m_mediaXaddr.isEmpty() || address.https)
                m_mediaXaddr = address.serviceUrl();
        }
    }
    if (bestFound)
        m_service = best;
    return succeed();
}

// The key the https device service shows, before any credential goes there.
int OnvifSession::checkPeerKey()
{
    // No token is passed and, after login's reset, m_httpDigest is false, so this request carries
    // no credentials.
    OnvifHttpRequest request = baseRequest(m_service.serviceUrl());
    request.capturePeerKey = true;
    request.body = soapRequest(nullptr, [](QXmlStreamWriter &xml) {
        xml.writeEmptyElement(onvifns::kDevice, QStringLiteral("GetSystemDateAndTime"));
    });
    request.soapAction = actionUri(onvifns::kDevice, QStringLiteral("GetSystemDateAndTime"));
    // The pin is cleared so that whatever key the device shows is accepted and captured rather
    // than refused.
    request.pinnedKey.clear();
    const OnvifHttpAnswer answer = m_http.exchange(request);
    if (answer.outcome != OnvifHttpAnswer::Ok || answer.peerKey.isEmpty())
        return fail(SDK_NETWORK_ERROR, QStringLiteral("no https answer from %1 (%2)")
                                           .arg(m_service.serviceUrl(), answer.error));
    // No key can be checked while the known-devices file cannot be read: no credential goes out.
    const QString unreadable = KnownDevices::problem();
    if (!unreadable.isEmpty())
        return fail(SDK_LOGIN_KEYS_UNREADABLE, unreadable);
    // The MAC a search supplied comes first; otherwise it is the MAC pinned at this host, if any.
    const QString mac = !m_expectedMac.isEmpty() ? m_expectedMac : KnownDevices::macPinnedAt(m_service.host);
    const QString pinned = mac.isEmpty() ? QString() : KnownDevices::pinnedFingerprint(mac);
    // With nothing pinned, any key is accepted here. It is stored in m_peerKey, which baseRequest
    // pins on every later request, so a key that changes mid-session ends in KeyMismatch.
    if (!pinned.isEmpty() && pinned != answer.peerKey) {
        m_mac = mac;
        m_refusedPinned = pinned;
        return fail(SDK_LOGIN_KEY_CHANGED, QStringLiteral("device %1 at %2 shows the key %3, not the one pinned for it (%4)")
                                               .arg(mac, m_service.host, answer.peerKey, pinned));
    }
    m_peerKey = answer.peerKey;
    return succeed();
}

OnvifHttpRequest OnvifSession::baseRequest(const QString &url) const
{
    OnvifHttpRequest request;
    request.url = url;
    request.connectMs = m_timeouts.connectMs;
    request.totalMs = m_timeouts.exchangeMs;
    request.pinnedKey = m_peerKey;
    request.cancel = m_cancel;
    // Digest credentials are added only after a device has answered 401 with a Digest challenge.
    if (m_httpDigest) {
        request.digestUser = m_user;
        request.digestPassword = m_password;
    }
    return request;
}

QString OnvifSession::mediaUrl() const
{
    // Without a media XAddr from discovery, media calls go to the device service.
    return m_mediaXaddr.isEmpty() ? m_service.serviceUrl() : m_mediaXaddr;
}

int OnvifSession::call(const QString &action, const std::function<void(QXmlStreamWriter &)> &writeBody,
                       SoapNode *answer, bool authenticated, const QString &serviceUrl)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // An empty serviceUrl means the device service chosen at log-in.
    const QString url = serviceUrl.isEmpty() ? m_service.serviceUrl() : serviceUrl;
    return exchangeUnlocked(url, action, authenticated, answer, writeBody);
}

int OnvifSession::exchangeUnlocked(const QString &url, const QString &action, bool authenticated, SoapNode *answer,
                                   const std::function<void(QXmlStreamWriter &)> &writeBody)
{
    // The action's namespace is the service's: "tds:GetDNS" style names come as full URIs.
    const int slash = action.lastIndexOf(QLatin1Char('/'));
    const QString ns = action.left(slash), name = action.mid(slash + 1);
    // The second pass happens only after a 401 Digest challenge switched the session to HTTP
    // Digest.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool digestNow = authenticated && m_httpDigest;
        std::unique_ptr<UsernameToken> token;
        // A WS-Security token is built only for authenticated calls that do not use Digest and
        // have a user name. It is dated with this PC's UTC time plus the device's clock offset.
        if (authenticated && !digestNow && !m_user.isEmpty())
            token = std::make_unique<UsernameToken>(UsernameToken::make(
                m_user, m_password, QDateTime::currentDateTimeUtc().addMSecs(m_offsetMs),
                proto::randomBytes(kNonceBytes)));
        OnvifHttpRequest request = baseRequest(url);
        // baseRequest adds Digest credentials whenever m_httpDigest is set; they are removed here
        // for unauthenticated calls and for token calls.
        if (!digestNow) {
            request.digestUser.clear();
            request.digestPassword.clear();
        }
        request.soapAction = action;
        request.body = soapRequest(token.get(), [&](QXmlStreamWriter &xml) {
            xml.writeStartElement(ns, name);
            if (writeBody)
                writeBody(xml);
            xml.writeEndElement();
        });
        const OnvifHttpAnswer reply = m_http.exchange(request);
        switch (reply.outcome) {
        case OnvifHttpAnswer::Ok:
            break;
        case OnvifHttpAnswer::Refused:
            return fail(SDK_LOGIN_NO_DEVICE, QStringLiteral("nothing answers at %1").arg(url));
        case OnvifHttpAnswer::Timeout:
            return fail(SDK_TIMEOUT, QStringLiteral("%1 did not answer %2 in time").arg(url, name));
        case OnvifHttpAnswer::KeyMismatch:
            // The key that was pinned and not shown is kept for refusedPinnedKey().
            m_refusedPinned = m_peerKey;
            return fail(SDK_LOGIN_KEY_CHANGED, QStringLiteral("%1 now shows another key than %2").arg(url, m_peerKey));
        case OnvifHttpAnswer::TooLarge:
            return fail(ONVIF_BAD_ANSWER, QStringLiteral("the answer to %1 is larger than %2 bytes")
                                              .arg(name)
                                              .arg(kMaxSoapAnswerBytes));
        case OnvifHttpAnswer::Cancelled:
            return fail(ONVIF_CANCELLED, QStringLiteral("stopped"));
        case OnvifHttpAnswer::Failed:
            return fail(SDK_NETWORK_ERROR, reply.error);
        }
        if (reply.status == 401) {
            // The switch happens once. After it, m_httpDigest is true, so a second 401 fails as a
            // bad password.
            if (reply.digestAsked && authenticated && !m_httpDigest && !m_user.isEmpty()) {
                m_httpDigest = true;   // the device wants HTTP Digest: ask again that way
                continue;
            }
            return fail(SDK_LOGIN_BAD_PASSWORD, QStringLiteral("%1 refused the credentials (HTTP 401)").arg(url));
        }
        const SoapAnswer soap = readSoapAnswer(reply.body);
        if (soap.kind == SoapAnswer::Fault)
            return fail(codeForFault(soap.fault), faultText(soap.fault));
        // An unreadable body with a non-200 status is reported as an HTTP error; with 200 it is
        // reported as a malformed answer.
        if (soap.kind == SoapAnswer::Malformed) {
            if (reply.status != 200)
                return fail(ONVIF_HTTP_ERROR, QStringLiteral("%1 answered %2 with HTTP status %3").arg(url, name).arg(reply.status));
            return fail(ONVIF_BAD_ANSWER, QStringLiteral("the answer to %1 cannot be read: %2").arg(name, soap.problem));
        }
        // The body must be the matching response, e.g. GetDNSResponse for GetDNS.
        if (soap.body.name != name + QStringLiteral("Response"))
            return fail(ONVIF_BAD_ANSWER, QStringLiteral("%1 was answered with %2").arg(name, soap.body.name));
        // answer may be null when the caller needs only the result code.
        if (answer)
            *answer = soap.body;
        return succeed();
    }
    return fail(SDK_LOGIN_BAD_PASSWORD, QStringLiteral("%1 refused the credentials (HTTP 401)").arg(url));
}
