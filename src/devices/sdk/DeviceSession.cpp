#include "devices/sdk/DeviceSession.h"

#include "base/MacAddress.h"
#include "devices/protocol/Bytes.h"
#include "devices/protocol/Proof.h"
#include "devices/sdk/DeviceSdk.h"
#include "devices/sdk/KdfMemory.h"
#include "devices/sdk/KeptConnections.h"
#include "devices/sdk/KnownDevices.h"
#include "devices/sdk/PasswordDerivation.h"
#include "devices/sdk/SessionTickets.h"

#include <QRandomGenerator>

#include <chrono>

using namespace proto;

namespace {

int connectError(IoStatus status)
{
    return status == IoStatus::Timeout ? SDK_TIMEOUT : SDK_LOGIN_NO_DEVICE;
}

// Log-in replies: no answer in time is a time-out, anything broken a network error.
int loginTransportError(const Reply &reply)
{
    return reply.transport == Reply::Timeout ? SDK_TIMEOUT : SDK_NETWORK_ERROR;
}

thread_local DeviceIdentity t_refused;

int handshakeError(IoStatus status)
{
    return status == IoStatus::Timeout ? SDK_TIMEOUT : SDK_NETWORK_ERROR;
}

// Connects (as the policy says) and completes the TLS handshake, offering to resume ticket's
// session when given; SDK error code on failure.
int connectTls(const Endpoint &device, const ConnectPolicy &policy, TlsClient *tls,
               const TlsTicket &ticket = TlsTicket())
{
    Socket socket;
    IoStatus status = IoStatus::Error;
    for (int attempt = 0; attempt < std::max(1, policy.tries) && !socket.valid(); ++attempt)
        socket = tcpConnect(device, policy.waitMs, &status);
    if (!socket.valid())
        return connectError(status);
    const IoStatus shaken = tls->handshake(std::move(socket), Deadline(policy.waitMs), nullptr, ticket);
    return shaken == IoStatus::Ok ? 0 : handshakeError(shaken);
}

}   // namespace

bool DeviceSession::identify(const Endpoint &device, int waitMs, DeviceIdentity *identity, int *error)
{
    TlsClient tls;
    *error = connectTls(device, ConnectPolicy{waitMs, 1}, &tls);
    if (*error != 0)
        return false;
    identity->mac = canonicalMac(tls.peerName());
    identity->fingerprint = keyFingerprint(tls.peerPublicKey());
    if (identity->mac.isEmpty()) {
        *error = SDK_NETWORK_ERROR;
        return false;
    }
    identity->pinned = KnownDevices::pinnedFingerprint(identity->mac);
    return true;
}

DeviceIdentity DeviceSession::lastRefusedIdentity()
{
    return t_refused;
}

std::shared_ptr<DeviceSession> DeviceSession::open(const Endpoint &device, const char *userName,
                                                   const char *password,
                                                   const ConnectPolicy &policy,
                                                   DEVICE_INFO_BLOCK *deviceInfo, int *error,
                                                   KeptConnections *kept, const QString &expectedMac)
{
    if (kept) {
        while (std::optional<KeptConnections::Connection> connection = kept->take(device)) {
            auto session = std::make_shared<DeviceSession>();
            session->m_device = device;
            session->m_tls = std::move(connection->tls);
            session->m_sequence = connection->sequence;
            // A key pinned anew since the connection was made is checked on a fresh handshake.
            if (session->checkIdentity(device, expectedMac) != 0)
                continue;
            bool closed = false;
            if (session->logIn(userName, password, policy, deviceInfo, error, &closed))
                return session;
            if (!closed)
                return nullptr;
            // The device closed the connection meanwhile (idle, restarted): start afresh.
        }
    }
    auto session = std::make_shared<DeviceSession>();
    session->m_device = device;
    *error = connectTls(device, policy, &session->m_tls, SessionTickets::find(device));
    if (*error != 0)
        return nullptr;
    *error = session->checkIdentity(device, expectedMac);
    if (*error == SDK_LOGIN_KEY_CHANGED)
        SessionTickets::forget(device);
    if (*error != 0)
        return nullptr;
    session->m_sequence = QRandomGenerator::global()->generate();
    bool closed = false;
    if (!session->logIn(userName, password, policy, deviceInfo, error, &closed))
        return nullptr;
    // The device sent its ticket right after the handshake, so it has been read by now.
    SessionTickets::keep(device, session->m_tls.ticket());
    return session;
}

int DeviceSession::checkIdentity(const Endpoint &device, const QString &expectedMac)
{
    // The device must be the one expected, holding the key pinned for the MAC it names, before it
    // sees any proof. Nothing is pinned for a device that is not the one expected.
    DeviceIdentity identity;
    identity.mac = canonicalMac(m_tls.peerName());
    identity.fingerprint = keyFingerprint(m_tls.peerPublicKey());
    if (identity.mac.isEmpty())
        return SDK_NETWORK_ERROR;   // a certificate that names no MAC: no device of ours
    m_mac = identity.mac;
    const QString address = QString::fromStdString(device.addressText());
    identity.problem = KnownDevices::problem();
    if (!identity.problem.isEmpty()) {
        t_refused = identity;
        return SDK_LOGIN_KEYS_UNREADABLE;
    }
    const QString expected = expectedMac.isEmpty() ? KnownDevices::macPinnedAt(address) : macKey(expectedMac);
    if (!expected.isEmpty() && expected != identity.mac) {
        identity.pinned = KnownDevices::pinnedFingerprint(identity.mac);
        identity.expectedMac = expected;
        identity.expectedFingerprint = KnownDevices::pinnedFingerprint(expected);
        t_refused = identity;
        return SDK_LOGIN_KEY_CHANGED;
    }
    switch (KnownDevices::check(identity.mac, identity.fingerprint, &identity.pinned, address)) {
    case KnownDevices::Verdict::Changed:
        t_refused = identity;
        return SDK_LOGIN_KEY_CHANGED;
    case KnownDevices::Verdict::Unreadable:
        identity.problem = KnownDevices::problem();
        t_refused = identity;
        return SDK_LOGIN_KEYS_UNREADABLE;
    default:
        return 0;
    }
}

bool DeviceSession::logIn(const char *userName, const char *password, const ConnectPolicy &policy,
                          DEVICE_INFO_BLOCK *deviceInfo, int *error, bool *closed)
{
    const QByteArray user = nameField(userName);
    Reply challenge = request(MSG_LOGIN_CHALLENGE, user, Deadline(policy.waitMs));
    if (challenge.transport != Reply::Ok) {
        *closed = challenge.transport == Reply::Broken;
        *error = loginTransportError(challenge);
        return false;
    }
    if (challenge.result < 0) {
        *error = challenge.result;
        return false;
    }
    // A cost below the protocol's floor, or below what this device announced before, would make
    // a captured proof cheap to attack: refused before anything is derived.
    KdfParams kdf;
    if (challenge.body.size() < kNonceSize + kKdfFieldsSize
        || !KdfParams::decode(challenge.body.mid(kNonceSize), &kdf) || !kdf.acceptable()
        || !KdfMemory::atLeastKnown(m_mac, kdf)) {
        *error = SDK_NETWORK_ERROR;
        return false;
    }
    const PasswordKeys keys = PasswordDerivation::keysFor(QByteArray(password ? password : ""), kdf);
    if (!keys.valid()) {
        *error = SDK_NETWORK_ERROR;
        return false;
    }
    const QByteArray message = loginMessage(challenge.body.left(kNonceSize), userName, m_tls.binding());
    Reply login = request(MSG_LOGIN, user + clientProof(keys, message), Deadline(policy.waitMs));
    if (login.transport != Reply::Ok) {
        *error = loginTransportError(login);
        return false;
    }
    // Success, and only success, carries the device's signature and its information block.
    if (login.result > 0 && login.body.size() >= kSignatureSize + int(sizeof(DEVICE_INFO_BLOCK))) {
        // The device proves it holds the user's keys, not just a copy of our proof.
        if (!proofsEqual(login.body.left(kSignatureSize), serverSignature(keys.serverKey, message))) {
            breakOff();
            *error = SDK_DEVICE_UNPROVEN;
            return false;
        }
        KdfMemory::remember(m_mac, kdf);
        if (deviceInfo)
            memcpy(deviceInfo, login.body.constData() + kSignatureSize, sizeof(DEVICE_INFO_BLOCK));
        std::lock_guard<TimedMutex> lock(m_io);
        m_sessionId = uint32_t(login.result);
        return true;
    }
    *error = login.result == SDK_SYSTEM_BUSY || login.result < 0 ? login.result : SDK_NETWORK_ERROR;
    return false;
}

DeviceSession::Lock DeviceSession::acquire(const Deadline &deadline)
{
    Lock lock(m_io, std::defer_lock);
    const int ms = deadline.remainingMs();
    if (ms < 0)
        lock.lock();
    else
        (void)lock.try_lock_for(std::chrono::milliseconds(ms));
    return lock;
}

Reply DeviceSession::request(uint16_t messageId, const QByteArray &payload, const Deadline &deadline)
{
    Lock lock = acquire(deadline);
    if (!lock.owns_lock())
        return Reply{Reply::Timeout, 0, {}};
    return exchangeLocked(messageId, payload, deadline);
}

Reply DeviceSession::exchange(Lock &lock, uint16_t messageId, const QByteArray &payload,
                              const Deadline &deadline)
{
    if (!lock.owns_lock())
        return Reply{Reply::Broken, 0, {}};
    return exchangeLocked(messageId, payload, deadline);
}

Reply DeviceSession::exchangeLocked(uint16_t messageId, const QByteArray &payload,
                                    const Deadline &deadline)
{
    if (m_broken)
        return Reply{Reply::Broken, 0, {}};
    const uint32_t sequence = ++m_sequence;
    const IoStatus sent = writeFrame(m_tls, messageId, m_sessionId, sequence, payload, deadline);
    if (sent != IoStatus::Ok) {
        breakOff();   // a frame cut short leaves the stream unusable
        return Reply{sent == IoStatus::Timeout ? Reply::Timeout : Reply::Broken, 0, {}};
    }
    for (;;) {
        Frame frame;
        const ReadStatus status = readFrame(m_tls, &frame, deadline);
        if (status == ReadStatus::Timeout)
            return Reply{Reply::Timeout, 0, {}};   // a late reply is skipped by its sequence
        if (status == ReadStatus::Stalled) {
            breakOff();
            return Reply{Reply::Timeout, 0, {}};
        }
        if (status != ReadStatus::Ok) {
            breakOff();
            return Reply{Reply::Broken, 0, {}};
        }
        // Late replies to earlier requests and unrequested frames are passed over.
        if (frame.header.messageId != messageId + 1 || frame.header.sequence != sequence)
            continue;
        if (frame.payload.size() < 4) {
            breakOff();
            return Reply{Reply::Broken, 0, {}};
        }
        Reply reply;
        reply.transport = Reply::Ok;
        reply.result = getI32(reinterpret_cast<const uint8_t *>(frame.payload.constData()));
        reply.body = frame.payload.mid(4);
        return reply;
    }
}

IoStatus DeviceSession::send(Lock &lock, uint16_t messageId, const QByteArray &payload,
                             const Deadline &deadline)
{
    if (!lock.owns_lock() || m_broken)
        return IoStatus::Closed;
    const IoStatus sent = writeFrame(m_tls, messageId, m_sessionId, ++m_sequence, payload, deadline);
    if (sent != IoStatus::Ok)
        breakOff();
    return sent;
}

bool DeviceSession::waitForData(Lock &lock, const Deadline &deadline)
{
    return lock.owns_lock() && !m_broken && m_tls.waitReadable(deadline);
}

ReadStatus DeviceSession::receive(Lock &lock, Frame *frame, const Deadline &deadline)
{
    if (!lock.owns_lock() || m_broken)
        return ReadStatus::Closed;
    const ReadStatus status = readFrame(m_tls, frame, deadline);
    if (status != ReadStatus::Ok && status != ReadStatus::Timeout)
        breakOff();
    return status;
}

void DeviceSession::logout(const Deadline &deadline, KeptConnections *keepIn)
{
    m_loggedOut = true;
    if (!m_broken) {
        Lock lock = acquire(deadline);
        if (lock.owns_lock()) {
            const Reply reply = exchangeLocked(MSG_LOGOUT, QByteArray(), deadline);
            // Answered, the connection is as good as a fresh one that has not logged in yet.
            if (keepIn && reply.transport == Reply::Ok && reply.result >= 0 && !m_broken) {
                m_broken = true;   // this session is over; its connection lives on
                keepIn->keep(m_device, KeptConnections::Connection{std::move(m_tls), m_sequence});
                return;
            }
        }
    }
    breakOff();
}

void DeviceSession::breakOff()
{
    m_broken = true;
    m_tls.shutdown();
}
