#pragma once
// How a simulated ONVIF device checks who asks: WS-Security UsernameToken with PasswordDigest
// (Base64(SHA-1(nonce + created + password))), every nonce taken once and Created within a window
// of the device's clock; and HTTP Digest (RFC 7616, MD5, qop=auth) with nonces the device issued,
// each nonce count taken once.
#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>

class OnvifAuth {
public:
    using Clock = std::chrono::steady_clock;
    // A user's password by name; false for no such user.
    using PasswordOf = std::function<bool(const QString &user, std::string *password)>;

    enum class Verdict { Ok,
                         NoCredentials,
                         NoUser,
                         WrongPassword,
                         Replayed,
                         Stale,
                         Malformed };
    static const char *describe(Verdict verdict);

    static constexpr int kCreatedPastSeconds = 300;    // how old a Created may be
    static constexpr int kCreatedFutureSeconds = 60;   // how far ahead of the device's clock
    static constexpr size_t kMaxRememberedNonces = 8192;
    static constexpr size_t kMaxDigestNonces = 256;

    // deviceNowMs: the device's clock (ms since the epoch, UTC). wrongDigest: the fault that
    // makes the device compute the digest wrongly (every token is refused). allowReuse: a nonce
    // seen before is taken again (see OnvifSpec::allowNonceReuse).
    Verdict checkToken(const QString &user, const QString &passwordDigest, bool isDigest,
                       const QByteArray &nonce, const QString &created, qint64 deviceNowMs,
                       const PasswordOf &passwordOf, bool wrongDigest, bool allowReuse = false);

    // The WWW-Authenticate value of a Digest challenge with a fresh nonce.
    std::string digestChallenge(bool stale);
    // Checks an Authorization header for method; *user gets the user it names.
    Verdict checkDigest(const std::string &authorization, const std::string &method,
                        const PasswordOf &passwordOf, bool wrongDigest, QString *user);

    static constexpr const char *kRealm = "devicesim";

private:
    struct DigestNonce {
        Clock::time_point issued;
        std::set<uint32_t> counts;   // nonce counts used
    };
    void forgetOldTokenNonces(Clock::time_point now);

    std::map<QByteArray, Clock::time_point> m_tokenNonces;
    std::deque<std::pair<Clock::time_point, QByteArray>> m_tokenNonceOrder;
    std::map<std::string, DigestNonce> m_digestNonces;
};
