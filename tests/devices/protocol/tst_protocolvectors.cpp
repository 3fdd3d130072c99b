// The known answers of the device protocol (vectors/protocol-vectors.json, made outside C++ by
// vectors/make_vectors.py from docs/device-protocol.md), reproduced by both ends: the product's
// side (the SDK's key derivation, the client's proof, the check of the device's signature) and the
// simulator's (its users' stored keys, its check of a proof, its signature). Both build on the
// protocol library; these answers are what keeps one mistake on both sides from passing.
#include "EventLoop.h"
#include "KeyStore.h"
#include "devices/protocol/Frame.h"
#include "devices/protocol/Proof.h"
#include "devices/sdk/PasswordDerivation.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace proto;

namespace {

// Reads the JSON file under the source directory named by QUILLMARK_SOURCE_DIR. A file that cannot
// be opened, or text that does not parse, gives an empty object, and initTestCase then fails
// because every required array is empty.
QJsonObject vectors()
{
    QFile file(qEnvironmentVariable("QUILLMARK_SOURCE_DIR") + "/tests/devices/protocol/vectors/protocol-vectors.json");
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Reads a string field as Latin-1 and decodes it from hex. A missing field gives an empty byte
// array, not a failure.
QByteArray hex(const QJsonObject &o, const char *name)
{
    return QByteArray::fromHex(o.value(QLatin1String(name)).toString().toLatin1());
}

// Builds the KDF parameters from one password entry of the vectors, using its salt, opsLimit and
// memoryKiB. A missing number reads as 0.
KdfParams kdfOf(const QJsonObject &password)
{
    KdfParams kdf;
    kdf.salt = hex(password, "salt");
    kdf.opsLimit = uint32_t(password.value("opsLimit").toInt());
    kdf.memoryKiB = uint32_t(password.value("memoryKiB").toInt());
    return kdf;
}

// The simulator's stored keys of a password, derived as it derives them (off its event loop).
StoredKeys simulatorKeys(const QByteArray &password, const KdfParams &kdf)
{
    // The loop and the store live on this frame, and the callback writes into keys by reference,
    // so the keys must arrive before this function returns.
    EventLoop loop;
    KeyStore store(loop);
    StoredKeys keys;
    store.whenReady(password.toStdString(), kdf, [&](const StoredKeys &k) {
        keys = k;
        loop.stop();
    });
    // The loop is run only while keys are still invalid. This covers a callback that already fired
    // inside whenReady itself, before there was a loop to stop.
    if (!keys.valid())
        loop.run();
    return keys;
}

// Toggles the lowest bit of the last byte, so 0x41 becomes 0x40, and leaves the other bytes alone.
// It expects a non-empty array.
QByteArray flipped(QByteArray bytes)
{
    bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 1);
    return bytes;
}

}   // namespace

class TestProtocolVectors : public QObject {
    Q_OBJECT
private slots:
    // All five arrays must be non-empty, so a missing file or variable fails here, naming the
    // part. Without this, the later loops would pass by running zero times.
    void initTestCase()
    {
        const QJsonObject all = vectors();
        for (const char *part : {"frames", "badDatagrams", "passwords", "logins", "noLogins"})
            QVERIFY2(!all.value(QLatin1String(part)).toArray().isEmpty(), part);
        m_vectors = all;
    }

    // Each frame vector is checked both ways: encoding must give the documented bytes, and
    // decoding those bytes must give back every field.
    void framesAreLaidOutAsDocumented()
    {
        for (const QJsonValue &value : m_vectors.value("frames").toArray()) {
            const QJsonObject v = value.toObject();
            const QByteArray expected = hex(v, "frame");
            QCOMPARE(encodeFrame(uint16_t(v.value("messageId").toInt()), uint32_t(v.value("session").toDouble()),
                                 uint32_t(v.value("sequence").toDouble()), hex(v, "payload")),
                     expected);
            Frame f;
            QVERIFY2(decodeDatagram(expected.constData(), size_t(expected.size()), &f), qPrintable(v.value("name").toString()));
            QCOMPARE(int(f.header.messageId), v.value("messageId").toInt());
            QCOMPARE(f.header.session, uint32_t(v.value("session").toDouble()));
            QCOMPARE(f.header.sequence, uint32_t(v.value("sequence").toDouble()));
            QCOMPARE(f.payload, hex(v, "payload"));
        }
        // Each malformed datagram must be refused by decodeDatagram, and the failure message names
        // the vector.
        for (const QJsonValue &value : m_vectors.value("badDatagrams").toArray()) {
            const QByteArray datagram = hex(value.toObject(), "datagram");
            Frame f;
            QVERIFY2(!decodeDatagram(datagram.constData(), size_t(datagram.size()), &f),
                     qPrintable(value.toObject().value("name").toString()));
        }
    }

    // Each stage is checked against the vectors in turn: the KDF field encoding, its decoding and
    // acceptance, the salted password, and then both ends' keys. The simulator keeps only
    // storedKey and serverKey, so clientKey is compared on the SDK side alone.
    void bothEndsDeriveThePasswordKeys()
    {
        for (const QJsonValue &value : m_vectors.value("passwords").toArray()) {
            const QJsonObject v = value.toObject();
            const QByteArray password = hex(v, "password");
            const KdfParams kdf = kdfOf(v);
            QCOMPARE(kdf.encode(), hex(v, "kdfFields"));
            KdfParams decoded;
            QVERIFY(KdfParams::decode(hex(v, "kdfFields"), &decoded) && decoded.acceptable());
            QCOMPARE(saltedPassword(password, kdf), hex(v, "saltedPassword"));
            const PasswordKeys client = PasswordDerivation::keysFor(password, kdf);
            QCOMPARE(client.clientKey, hex(v, "clientKey"));
            QCOMPARE(client.storedKey, hex(v, "storedKey"));
            QCOMPARE(client.serverKey, hex(v, "serverKey"));
            const StoredKeys device = simulatorKeys(password, kdf);
            QCOMPARE(device.storedKey, hex(v, "storedKey"));
            QCOMPARE(device.serverKey, hex(v, "serverKey"));
        }
    }

    void logInProofsAndSignatures()
    {
        const QJsonArray passwords = m_vectors.value("passwords").toArray();
        for (const QJsonValue &value : m_vectors.value("logins").toArray()) {
            const QJsonObject v = value.toObject();
            // The login's "password" value is an index into the passwords array, not the password
            // itself.
            const QJsonObject user = passwords.at(v.value("password").toInt()).toObject();
            const QByteArray name = v.value("userName").toString().toLatin1();
            const QByteArray message = loginMessage(hex(v, "nonce"), name.constData(), hex(v, "binding"));
            QCOMPARE(message, hex(v, "message"));
            // A login's server signature covers the same message the proof covers.
            checkProof(user, message, hex(v, "clientProof"), hex(v, "serverSignature"), message);
        }
    }

    void writeWithoutLogInProofsAndSignatures()
    {
        const QJsonArray passwords = m_vectors.value("passwords").toArray();
        for (const QJsonValue &value : m_vectors.value("noLogins").toArray()) {
            const QJsonObject v = value.toObject();
            const QJsonObject user = passwords.at(v.value("password").toInt()).toObject();
            const QByteArray mac = v.value("mac").toString().toLatin1();
            const QByteArray message = noLoginMessage(hex(v, "nonce"), mac.constData(), hex(v, "record"));
            QCOMPARE(message, hex(v, "message"));
            // Here the signature covers the reply message built from the proof's message and the
            // result code, not the message itself.
            checkProof(user, message, hex(v, "clientProof"), hex(v, "replySignature"),
                       noLoginReplyMessage(message, v.value("result").toInt()));
        }
    }

private:
    // The client makes the proof and expects the signature; the device (from what it stores)
    // takes the proof, refuses it changed, and makes the signature.
    void checkProof(const QJsonObject &user, const QByteArray &message, const QByteArray &proof,
                    const QByteArray &signature, const QByteArray &signed_)
    {
        // Both the client's keys and the device's keys are derived again from the raw password for
        // every call, so each check starts from the vectors alone.
        const PasswordKeys client = PasswordDerivation::keysFor(hex(user, "password"), kdfOf(user));
        QCOMPARE(clientProof(client, message), proof);
        QCOMPARE(serverSignature(client.serverKey, signed_), signature);
        const StoredKeys device = simulatorKeys(hex(user, "password"), kdfOf(user));
        QVERIFY(clientProofValid(device.storedKey, message, proof));
        // A one-bit change to the proof, and separately to the message, must each make the device
        // refuse.
        QVERIFY(!clientProofValid(device.storedKey, message, flipped(proof)));
        QVERIFY(!clientProofValid(device.storedKey, flipped(message), proof));
        QCOMPARE(serverSignature(device.serverKey, signed_), signature);
    }

    // Set only after initTestCase has found every required array non-empty.
    QJsonObject m_vectors;
};

QTEST_GUILESS_MAIN(TestProtocolVectors)
#include "tst_protocolvectors.moc"
