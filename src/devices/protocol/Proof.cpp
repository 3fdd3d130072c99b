#include "devices/protocol/Proof.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <cstring>

namespace proto {

QByteArray randomNonce()
{
    QByteArray nonce(kNonceSize, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(nonce.data()),
                                          kNonceSize / int(sizeof(quint32)));
    return nonce;
}

QByteArray hmacSha256(const QByteArray &key, const QByteArray &message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

QByteArray nameField(const char *text)
{
    QByteArray field(kNameFieldSize, '\0');
    if (text)
        memcpy(field.data(), text, strnlen(text, kNameFieldSize - 1));
    return field;
}

QByteArray loginProof(const QByteArray &password, const QByteArray &nonce, const char *userName)
{
    return hmacSha256(password, nonce + QByteArrayLiteral("login") + nameField(userName));
}

QByteArray noLoginProof(const QByteArray &password, const QByteArray &nonce, const char *mac,
                        const QByteArray &record)
{
    return hmacSha256(password, nonce + QByteArrayLiteral("nologin") + nameField(mac) + record);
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
