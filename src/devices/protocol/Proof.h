#pragma once
// Password proofs of the device protocol: the password never crosses the wire; the device
// sends a single-use nonce and the client answers with HMAC-SHA256 keyed by the password.
#include <QByteArray>

namespace proto {

constexpr int kNonceSize = 16;
constexpr int kProofSize = 32;
constexpr int kNameFieldSize = 32;   // UserName and Mac fields of the protocol

QByteArray randomNonce();
QByteArray hmacSha256(const QByteArray &key, const QByteArray &message);

// nonce ‖ "login" ‖ UserName[32]
QByteArray loginProof(const QByteArray &password, const QByteArray &nonce, const char *userName);
// nonce ‖ "nologin" ‖ Mac[32] ‖ record
QByteArray noLoginProof(const QByteArray &password, const QByteArray &nonce, const char *mac,
                        const QByteArray &record);
// Compares two proofs in time independent of where they differ.
bool proofsEqual(const QByteArray &a, const QByteArray &b);

// A text as a fixed 32-byte protocol field: cut to 31 bytes, NUL-filled.
QByteArray nameField(const char *text);

} // namespace proto
