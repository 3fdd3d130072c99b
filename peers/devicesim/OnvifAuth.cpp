/*
 * Checks two kinds of ONVIF credentials and keeps enough state to refuse replays. Token nonces are
 * kept in a map for lookup and in an arrival-ordered deque for pruning, and are trimmed on each
 * token that reaches the nonce check. A Digest nonce is accepted only after digestChallenge issued
 * it, and each one keeps the set of nonce counts already accepted. A nonce or count is recorded
 * only after the proof matched, so failed attempts consume nothing.
 */
#include "OnvifAuth.h"

#include "devices/protocol/Proof.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace {

QByteArray md5Hex(const QByteArray &data)
{
    // Lower-case hex, the form in which Digest hashes are combined and compared.
    return QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
}

// The parameters of a Digest Authorization header: name=value or name="value", comma separated.
std::map<std::string, std::string> digestParameters(const std::string &header)
{
    std::map<std::string, std::string> params;
    size_t i = 0;
    // Example: username="a b", nc=00000001 gives username "a b" and nc "00000001". A repeated name
    // keeps its last value, and an unterminated quote ends the parse with the pairs read so far.
    while (i < header.size()) {
        while (i < header.size() && (header[i] == ' ' || header[i] == ','))
            ++i;
        const size_t eq = header.find('=', i);
        if (eq == std::string::npos)
            break;
        std::string name = header.substr(i, eq - i);
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        i = eq + 1;
        std::string value;
        if (i < header.size() && header[i] == '"') {
            const size_t close = header.find('"', i + 1);
            if (close == std::string::npos)
                break;
            value = header.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const size_t comma = header.find(',', i);
            value = header.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
            i = comma == std::string::npos ? header.size() : comma;
        }
        params[name] = value;
    }
    return params;
}

}   // namespace

const char *OnvifAuth::describe(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Ok: return "ok";
    case Verdict::NoCredentials: return "no credentials";
    case Verdict::NoUser: return "unknown user";
    case Verdict::WrongPassword: return "wrong password";
    case Verdict::Replayed: return "nonce used before";
    case Verdict::Stale: return "Created outside the window";
    case Verdict::Malformed: return "malformed credentials";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

void OnvifAuth::forgetOldTokenNonces(Clock::time_point now)
{
    // 360 s, the span of Created values this class accepts. The deque is in arrival order, so
    // pruning stops at the first entry that is young enough once the count is within the limit.
    const auto keep = std::chrono::seconds(kCreatedPastSeconds + kCreatedFutureSeconds);
    while (!m_tokenNonceOrder.empty()
           && (now - m_tokenNonceOrder.front().first > keep || m_tokenNonceOrder.size() > kMaxRememberedNonces)) {
        m_tokenNonces.erase(m_tokenNonceOrder.front().second);
        m_tokenNonceOrder.pop_front();
    }
}

OnvifAuth::Verdict OnvifAuth::checkToken(const QString &user, const QString &passwordDigest, bool isDigest,
                                         const QByteArray &nonce, const QString &created, qint64 deviceNowMs,
                                         const PasswordOf &passwordOf, bool wrongDigest, bool allowReuse)
{
    if (!isDigest || nonce.isEmpty() || created.isEmpty())
        return Verdict::Malformed;
    const QDateTime createdTime = QDateTime::fromString(created, Qt::ISODateWithMs);
    if (!createdTime.isValid())
        return Verdict::Malformed;
    std::string password;
    // The user is looked up only after the format checks, so a malformed token never reaches
    // passwordOf.
    if (!passwordOf(user, &password))
        return Verdict::NoUser;
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    // The nonce goes in as raw bytes and Created as the exact string sent, not as a reformatted
    // time.
    sha1.addData(nonce);
    sha1.addData(created.toUtf8());
    sha1.addData(QByteArray::fromStdString(password));
    // The extra byte makes the computed digest differ from what a correct client sends.
    if (wrongDigest)
        sha1.addData("x");
    if (!proto::proofsEqual(sha1.result().toBase64(), passwordDigest.toLatin1()))
        return Verdict::WrongPassword;
    // Example: device clock 12:00:00 and Created 11:54:00 give 360000 ms, above 300000, so Stale;
    // Created 12:01:30 gives -90000, below -60000, so Stale too.
    const qint64 ageMs = deviceNowMs - createdTime.toMSecsSinceEpoch();
    if (ageMs > qint64(kCreatedPastSeconds) * 1000 || ageMs < -qint64(kCreatedFutureSeconds) * 1000)
        return Verdict::Stale;
    const Clock::time_point now = Clock::now();
    forgetOldTokenNonces(now);
    if (m_tokenNonces.count(nonce) && !allowReuse)
        return Verdict::Replayed;
    // With allowReuse, an existing entry gets its time overwritten and a second entry is appended
    // to the order.
    m_tokenNonces[nonce] = now;
    m_tokenNonceOrder.emplace_back(now, nonce);
    return Verdict::Ok;
}

std::string OnvifAuth::digestChallenge(bool stale)
{
    const Clock::time_point now = Clock::now();
    // Nonces older than 300 s are dropped first, since checkDigest would call them Stale anyway.
    for (auto it = m_digestNonces.begin(); it != m_digestNonces.end();)
        it = now - it->second.issued > std::chrono::seconds(kCreatedPastSeconds) ? m_digestNonces.erase(it) : std::next(it);
    // If the map is still full, the oldest issued nonce is evicted, so at most kMaxDigestNonces
    // are outstanding; a client still holding that nonce then gets Stale.
    if (m_digestNonces.size() >= kMaxDigestNonces) {
        auto oldest = m_digestNonces.begin();
        for (auto it = m_digestNonces.begin(); it != m_digestNonces.end(); ++it)
            if (it->second.issued < oldest->second.issued)
                oldest = it;
        m_digestNonces.erase(oldest);
    }
    // 16 random bytes, 32 hex characters.
    const std::string nonce = proto::randomBytes(16).toHex().toStdString();
    m_digestNonces[nonce] = DigestNonce{now, {}};
    return std::string("Digest realm=\"") + kRealm + "\", qop=\"auth\", algorithm=MD5, nonce=\"" + nonce + "\""
         + (stale ? ", stale=true" : "");
}

OnvifAuth::Verdict OnvifAuth::checkDigest(const std::string &authorization, const std::string &method,
                                          const PasswordOf &passwordOf, bool wrongDigest, QString *user)
{
    if (authorization.empty())
        return Verdict::NoCredentials;
    // The scheme name is matched case-sensitively, including the space.
    if (authorization.compare(0, 7, "Digest ") != 0)
        return Verdict::Malformed;   // Basic and the rest: never a password in clear
    auto p = digestParameters(authorization.substr(7));
    *user = QString::fromStdString(p["username"]);
    const std::string nonce = p["nonce"], nc = p["nc"], cnonce = p["cnonce"], qop = p["qop"], uri = p["uri"];
    // nc must be exactly eight characters, as in 00000001; the algorithm may be absent, and if
    // present it must be MD5.
    if (p["realm"] != kRealm || nonce.empty() || qop != "auth" || nc.size() != 8 || cnonce.empty() || uri.empty()
        || (!p["algorithm"].empty() && p["algorithm"] != "MD5"))
        return Verdict::Malformed;
    auto issued = m_digestNonces.find(nonce);
    // A nonce that was never issued, or was evicted or pruned, is reported as Stale rather than
    // Malformed.
    if (issued == m_digestNonces.end() || Clock::now() - issued->second.issued > std::chrono::seconds(kCreatedPastSeconds))
        return Verdict::Stale;
    bool ok = false;
    const uint32_t count = QByteArray::fromStdString(nc).toUInt(&ok, 16);
    if (!ok)
        return Verdict::Malformed;
    std::string password;
    if (!passwordOf(*user, &password))
        return Verdict::NoUser;
    const QByteArray ha1 = md5Hex(QByteArray::fromStdString(p["username"] + ":" + kRealm + ":" + password));
    const QByteArray ha2 = md5Hex(QByteArray::fromStdString(method + ":" + uri));
    // response = MD5(HA1:nonce:nc:cnonce:qop:HA2), where HA1 covers username, realm and password,
    // and HA2 covers the method and the uri as sent.
    QByteArray expected = md5Hex(ha1 + ":" + QByteArray::fromStdString(nonce + ":" + nc + ":" + cnonce + ":" + qop + ":") + ha2);
    if (wrongDigest)
        expected = md5Hex(expected);
    if (!proto::proofsEqual(expected, QByteArray::fromStdString(p["response"])))
        return Verdict::WrongPassword;
    // Counts need only be distinct, not rising: 00000003 after 00000001 passes, and a second
    // 00000001 is Replayed.
    if (!issued->second.counts.insert(count).second)
        return Verdict::Replayed;
    return Verdict::Ok;
}
