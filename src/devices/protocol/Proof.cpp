#include "devices/protocol/Proof.h"

#include "devices/protocol/Bytes.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <sodium.h>

#include <cstring>
#include <map>
#include <mutex>

namespace proto {

namespace {

constexpr size_t kMaxCachedVerifiers = 4096;

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

bool KdfParams::acceptable() const
{
    return salt.size() == kSaltSize && opsLimit >= kMinOps && opsLimit <= kMaxOps
        && memoryKiB >= kMinMemoryKiB && memoryKiB <= kMaxMemoryKiB;
}

QByteArray KdfParams::encode() const
{
    QByteArray out;
    ByteWriter(out).bytes(salt).u32(opsLimit).u32(memoryKiB);
    return out;
}

bool KdfParams::decode(const QByteArray &bytes, KdfParams *out)
{
    if (bytes.size() < kKdfFieldsSize)
        return false;
    ByteReader in(bytes);
    out->salt = bytes.left(kSaltSize);
    in.take(kSaltSize);
    return in.u32(&out->opsLimit) && in.u32(&out->memoryKiB);
}

QByteArray randomBytes(int size)
{
    if (sodiumReady()) {
        QByteArray bytes(size, Qt::Uninitialized);
        randombytes_buf(bytes.data(), size_t(size));
        return bytes;
    }
    // The system's generator then, never a buffer's leftovers.
    QByteArray words((size + 3) / 4 * 4, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(words.data()), words.size() / 4);
    return words.left(size);
}

QByteArray randomNonce()
{
    return randomBytes(kNonceSize);
}

QByteArray hmacSha256(const QByteArray &key, const QByteArray &message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

QByteArray deriveVerifier(const QByteArray &password, const KdfParams &params)
{
    if (!params.acceptable() || !sodiumReady())
        return QByteArray();
    QByteArray verifier(kVerifierSize, Qt::Uninitialized);
    if (crypto_pwhash(reinterpret_cast<unsigned char *>(verifier.data()), size_t(verifier.size()),
                      password.constData(), size_t(password.size()),
                      reinterpret_cast<const unsigned char *>(params.salt.constData()),
                      params.opsLimit, size_t(params.memoryKiB) * 1024,
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
        return QByteArray();
    return verifier;
}

QByteArray cachedVerifier(const QByteArray &password, const KdfParams &params)
{
    static std::mutex mutex;
    static std::map<QByteArray, QByteArray> cache;
    // The key holds no password: a keyed hash of it under the salt and cost.
    const QByteArray key = hmacSha256(params.encode(), password);
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = cache.find(key);
        if (it != cache.end())
            return it->second;
    }
    const QByteArray verifier = deriveVerifier(password, params);
    if (verifier.isEmpty())
        return verifier;
    std::lock_guard<std::mutex> lock(mutex);
    if (cache.size() >= kMaxCachedVerifiers)
        cache.clear();
    cache[key] = verifier;
    return verifier;
}

QByteArray nameField(const char *text)
{
    QByteArray field(kNameFieldSize, '\0');
    if (text)
        memcpy(field.data(), text, strnlen(text, kNameFieldSize - 1));
    return field;
}

QByteArray loginProof(const QByteArray &verifier, const QByteArray &nonce, const char *userName,
                      const QByteArray &binding)
{
    return hmacSha256(verifier, nonce + QByteArrayLiteral("login") + nameField(userName) + binding);
}

QByteArray noLoginProof(const QByteArray &verifier, const QByteArray &nonce, const char *mac,
                        const QByteArray &record)
{
    return hmacSha256(verifier, nonce + QByteArrayLiteral("nologin") + nameField(mac) + record);
}

bool proofsEqual(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace proto
