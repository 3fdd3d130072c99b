#pragma once
// Password proofs of the device protocol. The password never crosses the wire and the device
// never stores it: both sides derive a verifier from it with Argon2id (the device's salt and cost
// come in its challenge), and the client answers a single-use nonce with HMAC-SHA256 keyed by the
// verifier.
#include <QByteArray>

#include <cstdint>

namespace proto {

constexpr int kNonceSize = 16;
constexpr int kProofSize = 32;
constexpr int kSaltSize = 16;
constexpr int kVerifierSize = 32;
constexpr int kBindingSize = 32;
constexpr int kNameFieldSize = 32;   // UserName and Mac fields of the protocol
constexpr int kKdfFieldsSize = kSaltSize + 8;   // salt, opsLimit uint32, memory KiB uint32

// Argon2id cost. A client refuses costs outside the bounds: too high would let a device make
// it work or allocate without end.
struct KdfParams {
    QByteArray salt;           // kSaltSize bytes
    uint32_t opsLimit = 2;
    uint32_t memoryKiB = 19456;

    static constexpr uint32_t kMinOps = 1, kMaxOps = 16;
    static constexpr uint32_t kMinMemoryKiB = 8, kMaxMemoryKiB = 1024 * 1024;
    bool acceptable() const;
    QByteArray encode() const;   // salt ‖ opsLimit ‖ memoryKiB
    static bool decode(const QByteArray &bytes, KdfParams *out);
};

QByteArray randomNonce();
QByteArray randomBytes(int size);
QByteArray hmacSha256(const QByteArray &key, const QByteArray &message);

// The Argon2id verifier of a password (kVerifierSize bytes); empty when the derivation fails
// (bad parameters, out of memory).
QByteArray deriveVerifier(const QByteArray &password, const KdfParams &params);
// The same, remembered per password and parameters for this process, so logging in again to a
// device costs no second derivation.
QByteArray cachedVerifier(const QByteArray &password, const KdfParams &params);

// nonce ‖ "login" ‖ UserName[32] ‖ binding (the TLS session's exported key, so a proof made
// for one session is worth nothing in another)
QByteArray loginProof(const QByteArray &verifier, const QByteArray &nonce, const char *userName,
                      const QByteArray &binding);
// nonce ‖ "nologin" ‖ Mac[32] ‖ record
QByteArray noLoginProof(const QByteArray &verifier, const QByteArray &nonce, const char *mac,
                        const QByteArray &record);
// Compares two proofs in time independent of where they differ.
bool proofsEqual(const QByteArray &a, const QByteArray &b);

// A text as a fixed 32-byte protocol field: cut to 31 bytes, NUL-filled.
QByteArray nameField(const char *text);

} // namespace proto
