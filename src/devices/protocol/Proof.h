#pragma once
// Password proofs of the device protocol (docs/device-protocol.md, "Passwords"): SCRAM (RFC 5802,
// RFC 7677) with Argon2id in place of PBKDF2. The password never crosses the wire and the device
// never stores it, nor anything that would let a reader of its storage log in: it keeps StoredKey
// and ServerKey. The client proves it knows ClientKey, the device proves back that it holds
// ServerKey, each over a message bound to a single-use nonce (and, for a log-in, to the TLS
// session).
#include <QByteArray>

#include <cstdint>

namespace proto {

constexpr int kNonceSize = 16;
constexpr int kProofSize = 32;
constexpr int kSignatureSize = 32;
constexpr int kSaltSize = 16;
constexpr int kKeySize = 32;
constexpr int kBindingSize = 32;
constexpr int kNameFieldSize = 32;              // UserName and Mac fields of the protocol
constexpr int kKdfFieldsSize = kSaltSize + 8;   // salt, opsLimit uint32, memory KiB uint32
// The TLS exporter label of a log-in's binding (RFC 8446, section 7.5, no context).
constexpr char kBindingLabel[] = "EXPORTER-device-login";

// A user's salt and Argon2id cost, as a device's challenge announces them. A client refuses
// costs outside the bounds: below the floor (Argon2id's common default, 2 passes over 19 MiB)
// a captured proof would be cheap to attack offline; above the ceiling a device could make it
// work or allocate without end.
struct KdfParams {
    static constexpr uint32_t kMinOps = 2, kMaxOps = 16;
    static constexpr uint32_t kMinMemoryKiB = 19456, kMaxMemoryKiB = 1024 * 1024;

    QByteArray salt;   // kSaltSize bytes
    uint32_t opsLimit = kMinOps;
    uint32_t memoryKiB = kMinMemoryKiB;

    bool acceptable() const;
    // Neither fewer passes nor less memory than other.
    bool atLeast(const KdfParams &other) const;
    QByteArray encode() const;   // salt ‖ opsLimit ‖ memoryKiB
    static bool decode(const QByteArray &bytes, KdfParams *out);
};

// The keys of a password under one salt and cost:
//   SaltedPassword = Argon2id(password, salt, opsLimit, memoryKiB), 32 bytes
//   ClientKey = HMAC-SHA256(SaltedPassword, "Client Key"), StoredKey = SHA-256(ClientKey)
//   ServerKey = HMAC-SHA256(SaltedPassword, "Server Key")
// A device keeps StoredKey and ServerKey; a client needs ClientKey, and ServerKey to check the
// device's signature.
struct PasswordKeys {
    QByteArray clientKey;
    QByteArray storedKey;
    QByteArray serverKey;
    bool valid() const { return clientKey.size() == kKeySize; }
};

// Argon2id (libsodium's crypto_pwhash, version 1.3, one lane); empty when the parameters are not
// acceptable or the derivation fails (out of memory).
QByteArray saltedPassword(const QByteArray &password, const KdfParams &params);
// The three keys of a salted password; all empty when it is.
PasswordKeys passwordKeys(const QByteArray &saltedPassword);
PasswordKeys derivePasswordKeys(const QByteArray &password, const KdfParams &params);

// The messages a proof and a signature are made over (SCRAM's AuthMessage).
// A log-in: nonce ‖ "login" ‖ UserName[32] ‖ binding (the TLS session's exported key, so a
// proof made for one session is worth nothing in another).
QByteArray loginMessage(const QByteArray &nonce, const char *userName, const QByteArray &binding);
// A write without log-in: nonce ‖ "nologin" ‖ Mac[32] ‖ record.
QByteArray noLoginMessage(const QByteArray &nonce, const char *mac, const QByteArray &record);
// The device's reply to a write without log-in: the write's message ‖ result (int32), so the
// signature covers the outcome it vouches for.
QByteArray noLoginReplyMessage(const QByteArray &writeMessage, int32_t result);

// The client's proof: ClientKey XOR HMAC-SHA256(StoredKey, message).
QByteArray clientProof(const PasswordKeys &keys, const QByteArray &message);
// The device's check: SHA-256(proof XOR HMAC-SHA256(StoredKey, message)) equals StoredKey.
bool clientProofValid(const QByteArray &storedKey, const QByteArray &message, const QByteArray &proof);
// The device's signature, HMAC-SHA256(ServerKey, message); the client compares it with its own.
QByteArray serverSignature(const QByteArray &serverKey, const QByteArray &message);

QByteArray randomNonce();
QByteArray randomBytes(int size);
QByteArray hmacSha256(const QByteArray &key, const QByteArray &message);
QByteArray sha256(const QByteArray &data);
// Compares two byte strings in time independent of where they differ.
bool proofsEqual(const QByteArray &a, const QByteArray &b);

// A text as a fixed 32-byte protocol field: cut to 31 bytes, NUL-filled.
QByteArray nameField(const char *text);

}   // namespace proto
