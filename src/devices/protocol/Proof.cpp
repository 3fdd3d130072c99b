/*
 * Implements the SCRAM-style password proof, with Argon2id from libsodium and HMAC and SHA-256
 * from Qt. A password and a device's KdfParams give the salted password, from which passwordKeys
 * derives the three keys. The message builders join a nonce, a label, a 32-byte name field and a
 * binding or record. clientProof, clientProofValid and serverSignature work over those messages.
 * Failures show up as empty byte arrays that flow on: an empty salted password gives empty keys,
 * and invalid keys give an empty proof.
 */
#include "devices/protocol/Proof.h"

#include "devices/protocol/Bytes.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <sodium.h>

#include <cstring>

namespace proto {

namespace {

bool sodiumReady()
{
    // Initialised once, on first use; sodium_init returns 1 when libsodium is already initialised,
    // and that also counts as ready.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QByteArray exclusiveOr(const QByteArray &a, const QByteArray &b)
{
    // An empty result on a length mismatch keeps the loop from indexing past the shorter array;
    // the callers pass two 32-byte values.
    if (a.size() != b.size())
        return QByteArray();
    QByteArray out(a.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < a.size(); ++i)
        out[i] = char(a[i] ^ b[i]);
    return out;
}

}   // namespace

bool KdfParams::acceptable() const
{
    // The salt must be exactly 16 bytes. For example, opsLimit 3 with 65536 KiB passes, while
    // opsLimit 1 or 16384 KiB fails.
    return salt.size() == kSaltSize && opsLimit >= kMinOps && opsLimit <= kMaxOps
        && memoryKiB >= kMinMemoryKiB && memoryKiB <= kMaxMemoryKiB;
}

bool KdfParams::atLeast(const KdfParams &other) const
{
    return opsLimit >= other.opsLimit && memoryKiB >= other.memoryKiB;
}

QByteArray KdfParams::encode() const
{
    QByteArray out;
    ByteWriter(out).bytes(salt).u32(opsLimit).u32(memoryKiB);
    return out;
}

bool KdfParams::decode(const QByteArray &bytes, KdfParams *out)
{
    // The length is checked first, so the salt and both u32 fields have their 24 bytes; bytes past
    // the first 24 are not read.
    if (bytes.size() < kKdfFieldsSize)
        return false;
    ByteReader in(bytes);
    out->salt = bytes.left(kSaltSize);
    in.take(kSaltSize);
    return in.u32(&out->opsLimit) && in.u32(&out->memoryKiB);
}

QByteArray saltedPassword(const QByteArray &password, const KdfParams &params)
{
    if (!params.acceptable() || !sodiumReady())
        return QByteArray();
    QByteArray salted(kKeySize, Qt::Uninitialized);
    // Memory is given in KiB and passed to crypto_pwhash in bytes, so the floor of 19456 KiB asks
    // for 19,922,944 bytes.
    if (crypto_pwhash(reinterpret_cast<unsigned char *>(salted.data()), size_t(salted.size()),
                      password.constData(), size_t(password.size()),
                      reinterpret_cast<const unsigned char *>(params.salt.constData()),
                      params.opsLimit, size_t(params.memoryKiB) * 1024,
                      crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return QByteArray();
    return salted;
}

PasswordKeys passwordKeys(const QByteArray &saltedPassword)
{
    // Empty in gives empty out: valid() then reports false, and clientProof returns an empty
    // array.
    if (saltedPassword.isEmpty())
        return PasswordKeys{};
    PasswordKeys keys;
    keys.clientKey = hmacSha256(saltedPassword, QByteArrayLiteral("Client Key"));
    keys.storedKey = sha256(keys.clientKey);
    keys.serverKey = hmacSha256(saltedPassword, QByteArrayLiteral("Server Key"));
    return keys;
}

PasswordKeys derivePasswordKeys(const QByteArray &password, const KdfParams &params)
{
    return passwordKeys(saltedPassword(password, params));
}

QByteArray loginMessage(const QByteArray &nonce, const char *userName, const QByteArray &binding)
{
    return nonce + QByteArrayLiteral("login") + nameField(userName) + binding;
}

QByteArray noLoginMessage(const QByteArray &nonce, const char *mac, const QByteArray &record)
{
    return nonce + QByteArrayLiteral("nologin") + nameField(mac) + record;
}

QByteArray noLoginReplyMessage(const QByteArray &writeMessage, int32_t result)
{
    QByteArray message = writeMessage;
    ByteWriter(message).i32(result);
    return message;
}

QByteArray clientProof(const PasswordKeys &keys, const QByteArray &message)
{
    if (!keys.valid())
        return QByteArray();
    // Both operands are 32 bytes, so the proof is 32 bytes, and it changes with every message
    // because the HMAC does.
    return exclusiveOr(keys.clientKey, hmacSha256(keys.storedKey, message));
}

bool clientProofValid(const QByteArray &storedKey, const QByteArray &message, const QByteArray &proof)
{
    if (storedKey.size() != kKeySize || proof.size() != kProofSize)
        return false;
    // XORing the proof with the same HMAC undoes the client's XOR. This gives back a key whose
    // SHA-256 equals StoredKey only if the client used the matching ClientKey over the same
    // message.
    const QByteArray clientKey = exclusiveOr(proof, hmacSha256(storedKey, message));
    return proofsEqual(sha256(clientKey), storedKey);
}

QByteArray serverSignature(const QByteArray &serverKey, const QByteArray &message)
{
    return hmacSha256(serverKey, message);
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

QByteArray sha256(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

QByteArray nameField(const char *text)
{
    QByteArray field(kNameFieldSize, '\0');
    if (text)
        memcpy(field.data(), text, strnlen(text, kNameFieldSize - 1));
    return field;
}

bool proofsEqual(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // There is no early exit: every byte is visited, so the time taken does not depend on where a
    // mismatch lies. Only a length difference returns early.
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}   // namespace proto
